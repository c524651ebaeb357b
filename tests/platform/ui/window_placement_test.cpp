/*
 * Tests the platform's window-placement calls against a popup window that records the size type of
 * each WM_SIZE it receives. Each test builds a SizedWindow at a known rectangle. It then reads the
 * placement with GetWindowPlacement, changes the state with ShowWindow or SetWindowPlacement, and
 * checks the rectangle, show command and flags that result. The maximise test narrows the screen
 * work area first and sets it back to 1920 by 1080 at its end, so later tests see the wider area.
 */
#include "platform/ui/control_codes.h"
#include "platform/ui/window.h"
#include "platform/ui/window_placement.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace
{

// A resizable popup created at 100,50 to 762,307, which is 662 by 257 pixels, so its rectangle and
// placement are known before any test changes them.
class SizedWindow : public Window
{
public:
    SizedWindow()
    {
        Create(CreateParams{.style = WS_POPUP | WS_VISIBLE | WS_THICKFRAME,
                            .rect = RECT{100, 50, 762, 307}});
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only WM_SIZE is recorded, since its wParam is the size type such as SIZE_RESTORED. The
        // message still goes to the base handler, so the window behaves as usual.
        if (message == WM_SIZE)
            sizes.push_back(static_cast<UINT>(wParam));
        return Window::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> sizes;
};

TEST(WindowPlacementTest, NormalWindowGivesItsRectangle)
{
    SizedWindow window;
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(GetWindowPlacement(window.Handle(), wp));
    // 44 bytes is three 4-byte fields (length, flags, showCmd), plus two 8-byte points, plus one
    // 16-byte rectangle: 12 + 16 + 16.
    EXPECT_EQ(wp.length, 44u);
    EXPECT_EQ(wp.flags, 0u);
    EXPECT_EQ(wp.showCmd, SW_SHOWNORMAL);
    EXPECT_EQ(wp.ptMinPosition, (POINT{-1, -1}));
    EXPECT_EQ(wp.rcNormalPosition, (RECT{100, 50, 762, 307}));
    EXPECT_EQ(wp.ToBytes().size(), 44u);
    EXPECT_EQ(WINDOWPLACEMENT::FromBytes(wp.ToBytes()), wp);
}

TEST(WindowPlacementTest, MaximisedAndMinimisedStatesKeepTheNormalRectangle)
{
    // A known work area gives the maximised rectangle a known value.
    SetScreenWorkArea(RECT{0, 0, 1280, 1000});
    SizedWindow window;
    const RECT normal = window.GetWindowRect();

    ShowWindow(window.Handle(), SW_SHOWMAXIMIZED);
    EXPECT_TRUE(window.IsZoomed());
    EXPECT_EQ(window.GetWindowRect(), (RECT{0, 0, 1280, 1000}));
    WINDOWPLACEMENT wp;
    GetWindowPlacement(window.Handle(), wp);
    EXPECT_EQ(wp.flags, WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(wp.showCmd, SW_SHOWMAXIMIZED);
    EXPECT_EQ(wp.rcNormalPosition, normal);

    // Minimised from maximised: restoring goes back to maximised.
    ShowWindow(window.Handle(), SW_MINIMIZE);
    EXPECT_TRUE(window.IsIconic());
    GetWindowPlacement(window.Handle(), wp);
    EXPECT_EQ(wp.showCmd, SW_SHOWMINIMIZED);
    EXPECT_EQ(wp.flags, WPF_RESTORETOMAXIMIZED);
    // The first restore from minimised goes back to maximised because WPF_RESTORETOMAXIMIZED is
    // set. Only the second restore returns to the normal rectangle.
    ShowWindow(window.Handle(), SW_RESTORE);
    EXPECT_TRUE(window.IsZoomed());
    ShowWindow(window.Handle(), SW_RESTORE);
    EXPECT_FALSE(window.IsZoomed());
    EXPECT_EQ(window.GetWindowRect(), normal);
    EXPECT_EQ(window.sizes.back(), SIZE_RESTORED);
    SetScreenWorkArea(RECT{0, 0, 1920, 1080});
}

TEST(WindowPlacementTest, SetPlacementMovesToTheNormalRectangleAndTakesTheState)
{
    SizedWindow window;
    WINDOWPLACEMENT wp;
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = RECT{10, 20, 410, 320};
    ASSERT_TRUE(SetWindowPlacement(window.Handle(), wp));
    EXPECT_EQ(window.GetWindowRect(), (RECT{10, 20, 410, 320}));

    // A maximised placement zooms the window and makes the given rectangle the one that a later
    // restore moves it to.
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.rcNormalPosition = RECT{30, 40, 330, 240};
    SetWindowPlacement(window.Handle(), wp);
    EXPECT_TRUE(window.IsZoomed());
    ShowWindow(window.Handle(), SW_RESTORE);
    EXPECT_EQ(window.GetWindowRect(), (RECT{30, 40, 330, 240}));

    // A null handle makes both calls fail.
    EXPECT_FALSE(SetWindowPlacement(HWND{}, wp));
    EXPECT_FALSE(GetWindowPlacement(HWND{}, wp));
}

} // namespace
