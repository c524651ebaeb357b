// The program's own dialog templates on screen: every control gets a
// widget inside the dialog, and a picture of each is written.
#include "qt_test_support.h"

#include "platform/ui/dialog.h"
#include "res/brindle_resources.h"
#include "res/resource.h"

#include <QWidget>

#include <string>

using namespace platform;

namespace
{

using ProgramTemplatesTest = qt_testing::QtTest;

TEST_F(ProgramTemplatesTest, EveryTemplateShowsAllItsControlsInsideTheWindow)
{
    // Loaded before any dialog is made from the ids below.
    LoadBrindleResources();
    const std::pair<UINT, const char*> templates[] = {{IDD_BRINDLE_DIALOG, "template_main"},
                                                      {IDD_SETUP, "template_setup"},
                                                      {IDD_FOLIO_EDIT, "template_folio_edit"},
                                                      {IDD_ABOUTBOX, "template_about"}};
    for (auto [id, picture] : templates)
    {
        // Failures name the picture of the template being checked.
        SCOPED_TRACE(picture);
        CDialogEx dialog(id);
        ASSERT_TRUE(dialog.CreateFromTemplate());
        QWidget* top = WidgetOf(dialog.Handle());
        ASSERT_NE(top, nullptr);
        // The window's Qt title is the layer's dialog caption.
        EXPECT_EQ(top->windowTitle().toStdU16String(), dialog.GetWindowText());
        for (HWND child : dialog.Children())
        {
            QWidget* widget = WidgetOf(child);
            ASSERT_NE(widget, nullptr);
            // Each control's widget sits in the dialog's own window, not in a window of its own.
            EXPECT_EQ(widget->window(), top);
            // Hidden controls are left out of the bounds check; visible ones must lie wholly
            // inside the dialog's rectangle, and a failure names the control's id.
            if (widget->isVisible())
            {
                EXPECT_TRUE(top->rect().contains(widget->geometry()))
                    << "control " << FromHandle(child)->GetDlgCtrlID();
            }
        }
        qt_testing::SaveScreenshot(*top, picture);
        // Destroyed before the next template is made.
        dialog.Destroy();
    }
}

} // namespace
