// The pacing wait on screen: Qt's events and the layer's messages both run
// while a batch pauses between requests.
#include "qt_test_support.h"

#include "http/request_manager.h"
#include "platform/ui/message_queue.h"

#include <QTimer>

#include <thread>

using namespace platform;
using qt_testing::ScriptedWindow;

namespace
{

using EventLoopTest = qt_testing::QtTest;

TEST_F(EventLoopTest, PacingWaitKeepsQtAndTheLayerRunning)
{
    ScriptedWindow window;
    window.Create(CreateParams{.parent = HWND_MESSAGE});
    int posted = 0;
    window.onMessage = [&](UINT message, WPARAM, LPARAM)
    {
        if (message == WM_APP + 7)
            ++posted;
    };
    bool qtRan = false;
    QTimer::singleShot(5, [&] { qtRan = true; });
    std::thread worker([hwnd = window.Handle()] { PostMessage(hwnd, WM_APP + 7, 0, 0); });
    WaitWithMessagePump(60);
    worker.join();
    PumpWaitingMessages();
    EXPECT_TRUE(qtRan);
    EXPECT_EQ(posted, 1);
}

} // namespace
