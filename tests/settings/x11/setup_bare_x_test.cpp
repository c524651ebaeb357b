// The Setup dialog on a bare X server (a private Xvfb with no window
// manager, as in a kiosk or a remote session): what the server shows of it
// is what the dialog draws, it opens centred on its owner, it cannot be
// maximised or resized, and the keyboard focus is where the template puts
// it. A program of its own: its Qt runs on X, not offscreen.
#include "qt_test_support.h"

#include "platform/profile/profile_store.h"
#include "platform/qt/qt_backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_task.h"
#include "res/brindle_resources.h"
#include "res/resource.h"
#include "settings/setup_dlg.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

using namespace platform;

namespace
{

// Runs what Qt posted to the layer, and what the layer answered.
void Settle()
{
    for (int i = 0; i < 3; ++i)
    {
        QApplication::processEvents();
        platform::PumpWaitingMessages();
    }
}

// The share of pixels two pictures of the same size have alike.
double Alike(const QImage& first, const QImage& second)
{
    if (first.size() != second.size() || first.isNull())
        return 0;
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    qint64 same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            same += (a.pixel(x, y) & 0xFFFFFF) == (b.pixel(x, y) & 0xFFFFFF);
    return static_cast<double>(same) / (static_cast<double>(a.width()) * a.height());
}

class SetupOnBareXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server lives as long as the process's QApplication on it.
        static testing_support::XvfbServer server;
        if (!QCoreApplication::instance())
        {
            if (server.Display().empty())
                GTEST_SKIP() << "Xvfb is not installed or did not start";
            setenv("DISPLAY", server.Display().c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            unsetenv("WAYLAND_DISPLAY");
            static int argc = 1;
            static char name[] = "test_settings_x11";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "Qt runs on " << QGuiApplication::platformName().toStdString();
        LoadBrindleResources();
        backend = std::make_unique<platform::qt::QtBackend>("brindle");
        store = std::make_unique<ProfileStore>(dir / "Brindle.reg",
                                               u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle");
        settings = ReadAppSettings(*store);
    }
    void TearDown() override
    {
        setup.reset();
        owner.reset();
        Settle();
        backend.reset();
    }

    // Runs both loops until `done` holds or 10 s have passed.
    static bool RunUntil(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done())
        {
            if (timer.elapsed() > 10000)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            PumpWaitingMessages();
        }
        return true;
    }

    testing_support::TempDir dir;
    std::unique_ptr<platform::qt::QtBackend> backend;
    std::unique_ptr<ProfileStore> store;
    AppSettings settings;
    std::unique_ptr<CDialogEx> owner;
    std::unique_ptr<CSetUp> setup;
};

// The checks while the dialog runs modally over its owner, as the main
// window's "Setup" button runs it.
TEST_F(SetupOnBareXTest, ShowsWhatItDrawsCentredOnItsOwnerWithTheFocusInPlace)
{
    owner = std::make_unique<CDialogEx>(IDD_BRINDLE_DIALOG);
    ASSERT_TRUE(owner->CreateFromTemplate());
    owner->MoveWindow(RECT{60, 40, 60 + 900, 40 + 600});
    setup = std::make_unique<CSetUp>(settings, *store, owner->Handle());
    bool checked = false;
    PostTask(
        [&]
        {
            const struct EndAfter
            {
                CSetUp& dialog;
                ~EndAfter() { dialog.EndDialog(IDCANCEL); }
            } end{*setup};
            QWidget* widget = backend->WidgetOf(setup->Handle());
            ASSERT_NE(widget, nullptr);
            ASSERT_TRUE(RunUntil(
                [&] { return widget->windowHandle() && widget->windowHandle()->isExposed(); }));

            // Centred on its owner, at the place the layer gave it.
            const QRect placed = widget->geometry();
            EXPECT_NEAR(placed.center().x(), 60 + 450, 2);
            EXPECT_NEAR(placed.center().y(), 40 + 300, 2);

            // No maximise button, no resizing.
            EXPECT_FALSE(widget->windowFlags() & Qt::WindowMaximizeButtonHint);
            EXPECT_EQ(widget->minimumSize(), widget->maximumSize());

            // The first control of the template has the focus.
            QWidget* firstEdit = backend->WidgetOf(setup->GetDlgItem(IDC_FH_APIKEY)->Handle());
            ASSERT_NE(firstEdit, nullptr);
            EXPECT_TRUE(RunUntil([&] { return widget->focusWidget() == firstEdit; }));

            // What the X server shows is the dialog as it draws itself:
            // never a black or empty window.
            const QImage drawn = widget->grab().toImage();
            QImage shown;
            const bool alike = RunUntil(
                [&]
                {
                    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
                    shown = QGuiApplication::primaryScreen()
                                ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
                                .toImage();
                    return Alike(drawn, shown) > 0.99;
                });
            qt_testing::SaveImage(drawn, "setup_bare_x_drawn");
            qt_testing::SaveImage(shown, "setup_bare_x_shown");
            EXPECT_TRUE(alike) << "alike: " << Alike(drawn, shown);
            checked = true;
        });
    EXPECT_EQ(setup->DoModal(), IDCANCEL);
    EXPECT_TRUE(checked);
}

} // namespace
