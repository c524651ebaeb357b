/*
 * Checks that the layer's message loop and Qt's event loop run as one. A message posted from
 * another thread must wake a waiting loop, and layer timers and Qt timers must both fire while it
 * waits. A modal message box must keep timers running and return the id of the button that was
 * pressed. Each call under test blocks until it is answered, so the UI is driven from inside the
 * loop, through a timer handler or a posted task.
 */
#include "qt_test_support.h"

#include "platform/ui/clock.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_task.h"
#include "platform/ui/window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

using namespace platform;
using qt_testing::QtTest;

namespace
{

using qt_testing::ScriptedWindow;

using EventLoopTest = QtTest;

// A worker thread sleeps 20 ms, then posts WM_APP + 5. The test requires the loop to end well
// inside 30 seconds, so only a prompt wake passes.
TEST_F(EventLoopTest, PostFromWorkerThreadWakesTheQtLoop)
{
    ScriptedWindow window;
    window.Create(CreateParams{.parent = HWND_MESSAGE});
    bool arrived = false;
    window.onMessage = [&](UINT message, WPARAM, LPARAM)
    {
        if (message == WM_APP + 5)
            arrived = true;
    };
    std::thread worker(
        [hwnd = window.Handle()]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            PostMessage(hwnd, WM_APP + 5, 0, 0);
        });
    // Without a wake the Qt loop would sleep through the whole minute.
    const std::uint64_t start = CurrentClock().NowMs();
    // The one-minute cap stops a lost post from hanging the run: the loop ends and the checks
    // below fail instead.
    RunMessageLoopUntil([&] { return arrived || CurrentClock().NowMs() - start > 60'000; });
    // Joined after the loop so the worker has finished posting before the window and its handle go
    // out of scope.
    worker.join();
    EXPECT_TRUE(arrived);
    EXPECT_LT(CurrentClock().NowMs() - start, 30'000u);
}

TEST_F(EventLoopTest, LayerTimersAndQtEventsBothRunWhileTheLoopWaits)
{
    ScriptedWindow window;
    window.Create(CreateParams{.parent = HWND_MESSAGE});
    int ticks = 0;
    window.onMessage = [&](UINT message, WPARAM wParam, LPARAM)
    {
        if (message == WM_TIMER && wParam == 9)
            ++ticks;
    };
    bool qtRan = false;
    // A zero-delay Qt single-shot and a 5 ms layer timer with id 9 are started together. The loop
    // ends on the third tick, and by then the Qt callback must also have run.
    QTimer::singleShot(0, [&] { qtRan = true; });
    SetTimer(window.Handle(), 9, 5);
    RunMessageLoopUntil([&] { return ticks >= 3; });
    EXPECT_TRUE(qtRan);
    EXPECT_GE(ticks, 3);
}

TEST_F(EventLoopTest, MessageBoxLetsTimersFireAndReturnsTheButtonClicked)
{
    struct Case
    {
        UINT type;
        QMessageBox::StandardButton click;
        int expected;
        const char* picture;
    };
    // Each case pairs a box style with the button the timer handler clicks and the id MessageBox
    // must return; for example, MB_YESNO with No clicked gives IDNO. The picture name also labels
    // the failure trace.
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, IDOK, "message_box_ok"},
        {MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Cancel, IDCANCEL, "message_box_ok_cancel"},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO, "message_box_yes_no"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.picture);
        ScriptedWindow window;
        window.Create(CreateParams{.parent = HWND_MESSAGE});
        int ticks = 0;
        window.onMessage = [&](UINT message, WPARAM, LPARAM)
        {
            // Only the third tick answers the box, so two ticks have already fired while
            // MessageBox was blocking. Later ticks only count.
            if (message != WM_TIMER || ++ticks != 3)
                return;
            // The box is open and the timer still fires: answer it now.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // The ampersand must come through as plain text in the box.
            EXPECT_EQ(box->text(), QString("Something & more happened."));
            qt_testing::SaveScreenshot(*box, c.picture);
            QTest::mouseClick(box->button(c.click), Qt::LeftButton);
        };
        SetTimer(window.Handle(), 1, 5);
        // HWND{} gives the box no owner window. The call blocks until the timer handler clicks a
        // button.
        const int answer = MessageBox(HWND{}, u"Something & more happened.", u"Brindle", c.type);
        EXPECT_EQ(answer, c.expected);
        EXPECT_GE(ticks, 3);
    }
}

TEST_F(EventLoopTest, EscapeAnswersOkOrCancelAndNeverAYesNoBox)
{
    const std::pair<UINT, int> cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}};
    for (auto [type, expected] : cases)
    {
        // The task is posted before MessageBox is called, so it runs inside the box's own loop and
        // presses Escape on it: OK gives IDOK and OK/Cancel gives IDCANCEL.
        PostTask(
            []
            {
                QWidget* box = QApplication::activeModalWidget();
                ASSERT_NE(box, nullptr);
                QTest::keyClick(box, Qt::Key_Escape);
            });
        EXPECT_EQ(MessageBox(HWND{}, u"text", u"caption", type), expected);
    }
    // Yes/No: Escape does nothing; the box waits for a button.
    PostTask(
        []
        {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Escape);
            // The check is posted as a second task so it runs after the Escape press has been
            // handled. The same box must still be modal; the Yes click then closes it, giving
            // IDYES.
            PostTask(
                [box]
                {
                    EXPECT_EQ(QApplication::activeModalWidget(), box);
                    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
                });
        });
    EXPECT_EQ(MessageBox(HWND{}, u"Delete it?", u"caption", MB_YESNO | MB_ICONQUESTION), IDYES);
}

} // namespace
