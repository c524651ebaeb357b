/*
 * Never opens a screen: it always returns null with a reason.
 */
#include "app/main/screen.h"

std::shared_ptr<void> OpenScreen(char** /*argv*/, std::string& whyNot)
{
    whyNot = "built without Qt";
    return nullptr;
}
