// The names by which a desktop matches the program's windows with its
// desktop entry and icon: the window class (X11's WM_CLASS is the
// application's name) and the desktop file name (the Wayland app id).
#include "qt_test_support.h"

#include <QGuiApplication>

namespace
{

TEST(DesktopNames, WindowClassAndDesktopEntryComeFromTheBackend)
{
    // The process's application was made by the tests (argv[0] "test_qt"):
    // the names are the backend's all the same.
    qt_testing::EnsureApplication();
    struct Case
    {
        const char* programName;
        const char* desktopEntry;
        const char* desktopFileName;
    };
    for (const Case& c :
         {Case{"brindle", "io.example.Viewer", "io.example.Viewer"}, Case{"viewer", "", "viewer"}})
    {
        SCOPED_TRACE(c.programName);
        platform::qt::QtBackend backend(c.programName, c.desktopEntry);
        EXPECT_EQ(QGuiApplication::applicationName().toStdString(), c.programName);
        EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), c.desktopFileName);
    }
}

} // namespace
