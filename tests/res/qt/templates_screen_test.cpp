// The program's own dialog templates on screen: every control gets a
// widget inside the dialog, and a picture of each is written.
#include "qt_test_support.h"

#include "platform/ui/dialog.h"
#include "res/brindle_resources.h"
#include "res/resource.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <string>

using namespace platform;

namespace
{

using ProgramTemplatesTest = qt_testing::QtTest;

// Each dialog template id is paired with the name used for its trace label and screenshot.
constexpr std::pair<UINT, const char*> kTemplates[] = {{IDD_BRINDLE_DIALOG, "template_main"},
                                                       {IDD_SETUP, "template_setup"},
                                                       {IDD_FOLIO_EDIT, "template_folio_edit"},
                                                       {IDD_ABOUTBOX, "template_about"},
                                                       {IDD_FIRST_STEPS, "template_first_steps"}};

// The text of a control as shown: "&&" is one "&", a single "&" marks the
// next letter and is not drawn.
QString ShownText(const Window& control)
{
    const std::u16string raw = control.GetWindowText();
    if (control.ClassName() == kStaticClass && (control.GetStyle() & SS_NOPREFIX))
        return QString::fromStdU16String(raw);
    // Example: "Save && &Quit" becomes "Save & Quit". A lone "&" at the very end has no next
    // letter and is kept.
    std::u16string shown;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] == u'&' && i + 1 < raw.size())
            ++i;
        shown.push_back(raw[i]);
    }
    return QString::fromStdU16String(shown);
}

// The room a control's widget leaves for its text.
QRect TextArea(QWidget& widget)
{
    // For check boxes and radio buttons, the style's contents rectangle leaves out the indicator
    // box or circle.
    if (auto* box = qobject_cast<QCheckBox*>(&widget))
    {
        QStyleOptionButton option;
        option.initFrom(box);
        option.rect = box->rect();
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    }
    if (auto* radio = qobject_cast<QRadioButton*>(&widget))
    {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.rect = radio->rect();
        return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    }
    if (auto* button = qobject_cast<QPushButton*>(&widget))
    {
        // Half the style's button margin is taken off each side.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin);
        return button->rect().adjusted(margin / 2, 0, -margin / 2, 0);
    }
    if (auto* group = qobject_cast<QGroupBox*>(&widget))
        return QRect(0, 0, group->width() - 16, group->fontMetrics().height());
    return widget.contentsRect();
}

// Every text of every template fits the control that shows it under the
// screen's own font: a clipped label or button is a defect users see.
TEST_F(ProgramTemplatesTest, EveryTextFitsItsControl)
{
    LoadBrindleResources();
    for (auto [id, picture] : kTemplates)
    {
        SCOPED_TRACE(picture);
        CDialogEx dialog(id);
        ASSERT_TRUE(dialog.CreateFromTemplate());
        for (HWND child : dialog.Children())
        {
            Window* control = FromHandle(child);
            QWidget* widget = WidgetOf(child);
            ASSERT_NE(widget, nullptr);
            const QString text = ShownText(*control);
            // Only static and button controls draw their own text; other controls, and texts that
            // are blank after trimming, are not checked.
            const bool showsOwnText =
                control->ClassName() == kStaticClass || control->ClassName() == kButtonClass;
            if (!showsOwnText || text.trimmed().isEmpty())
                continue;
            // Left, centered and right static texts (type values up to SS_RIGHT under SS_TYPEMASK)
            // wrap, while other static types do not; a button wraps only with BS_MULTILINE.
            const bool wraps = (control->ClassName() == kStaticClass &&
                                (control->GetStyle() & SS_TYPEMASK) <= SS_RIGHT) ||
                               (control->GetStyle() & BS_MULTILINE);
            // An empty string means the text fits; anything else describes how it overflows.
            const std::string misfit = qt_testing::Misfit(*widget, TextArea(*widget), text, wraps);
            EXPECT_EQ(misfit, "") << "control " << control->GetDlgCtrlID() << " \""
                                  << text.toStdString() << "\"";
        }
        // Each dialog is destroyed before the next template is created.
        dialog.Destroy();
    }
}

TEST_F(ProgramTemplatesTest, EveryTemplateShowsAllItsControlsInsideTheWindow)
{
    LoadBrindleResources();
    for (auto [id, picture] : kTemplates)
    {
        SCOPED_TRACE(picture);
        CDialogEx dialog(id);
        ASSERT_TRUE(dialog.CreateFromTemplate());
        QWidget* top = WidgetOf(dialog.Handle());
        ASSERT_NE(top, nullptr);
        // The dialog's caption must reach the top widget unchanged.
        EXPECT_EQ(top->windowTitle().toStdU16String(), dialog.GetWindowText());
        for (HWND child : dialog.Children())
        {
            QWidget* widget = WidgetOf(child);
            ASSERT_NE(widget, nullptr);
            // Every control's widget must sit inside the dialog's own window.
            EXPECT_EQ(widget->window(), top);
            // Hidden controls are only checked for having a widget, not for their placement.
            if (widget->isVisible())
            {
                EXPECT_TRUE(top->rect().contains(widget->geometry()))
                    << "control " << FromHandle(child)->GetDlgCtrlID();
            }
        }
        // The picture is taken after every control has been checked.
        qt_testing::SaveScreenshot(*top, picture);
        dialog.Destroy();
    }
}

} // namespace
