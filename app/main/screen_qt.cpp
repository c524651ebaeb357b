/*
 * Opens the Qt backend when a display is found; the returned pointer keeps it alive, and null with
 * a reason means no screen.
 */
#include "app/main/screen.h"

#include "app/brindle_app.h"

#include "platform/qt/qt_backend.h"

std::shared_ptr<void> OpenScreen(char** /*argv*/, std::string& whyNot)
{
    if (!platform::qt::QtBackend::DisplayAvailable())
    {
        whyNot = "no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set)";
        return nullptr;
    }
    return std::make_shared<platform::qt::QtBackend>(std::string(kProgramName), BRINDLE_APP_ID);
}
