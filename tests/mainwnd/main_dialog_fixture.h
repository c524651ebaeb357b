// What the main dialog's tests share: a working folder with the data files,
// a settings store of its own, scripted message boxes, the settings and data
// store the application object would own, and the real dialog on the
// headless backend.
#pragma once

#include "mainwnd/brindle_dlg.h"
#include "platform/profile/profile_store.h"
#include "platform/text/code_page.h"
#include "platform/ui/button.h"
#include "platform/ui/clock.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/scripted_prompter.h"
#include "quotes/quote_grid.h"
#include "res/resource.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace mainwnd_testing
{

inline constexpr platform::COLORREF kGreen = platform::RGB(0, 127, 0);
inline constexpr platform::COLORREF kRed = platform::RGB(255, 0, 0);
inline constexpr platform::COLORREF kBlack = platform::RGB(0, 0, 0);
inline constexpr platform::COLORREF kWhite = platform::RGB(255, 255, 255);

// A time of day as the status and the header show it: `prefix` followed by
// "%H:%M:%S".
inline bool IsClockText(std::u16string_view text, std::u16string_view prefix = {})
{
    static const std::regex clock("^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$");
    return text.starts_with(prefix) &&
           std::regex_match(platform::EncodeAnsi(text.substr(prefix.size())), clock);
}

// A clock that runs `factor` times faster than real time, so that batch
// time-outs of whole seconds pass in a fraction of one while the sockets
// stay real. Wall time is the real one.
class FastClock final : public platform::Clock
{
public:
    explicit FastClock(unsigned speed) : factor(speed) {}

    std::uint64_t NowMs() override
    {
        const auto real = std::chrono::steady_clock::now() - start;
        return 1'000'000 +
               static_cast<std::uint64_t>(
                   std::chrono::duration_cast<std::chrono::microseconds>(real).count()) *
                   factor / 1000;
    }
    std::time_t WallTime() override { return std::time(nullptr); }
    void WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 std::uint32_t ms) override
    {
        cv.wait_for(lock, std::chrono::microseconds(std::uint64_t{ms} * 1000 / factor));
    }

private:
    const unsigned factor;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// Settings that reach quotesim with its keys, pace FinnHub by 1 ms and
// arm no time-outs.
inline AppSettings TestSettings()
{
    AppSettings settings;
    settings.fhApiKey = u"fh-test-key";
    settings.avApiKey = u"av-test-key";
    settings.fhPacingMs = 1;
    settings.avPacingMs = 0;
    settings.topSymbols = {u"^DJI", u"^NDX", u"^GSPC"};
    return settings;
}

class MainDialogHarness
{
public:
    MainDialogHarness()
    {
        platform::SetAppProfile(std::make_unique<platform::ProfileStore>(
            dir / "Brindle.reg", u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle"));
    }
    ~MainDialogHarness()
    {
        dialog.reset();
        platform::PumpWaitingMessages();
        platform::SetAppProfile(nullptr);
    }

    // portfolios.txt with portfolio 0 "Main" holding `rows` ("AAPL|100|note"
    // or just a symbol), and more portfolios after it.
    void WritePortfolios(const std::vector<std::vector<std::string>>& portfolios)
    {
        std::string text;
        for (size_t n = 0; n < portfolios.size(); ++n)
        {
            const std::string number = std::to_string(n);
            text += number + "|FOLIO|" + (n == 0 ? "Main" : "Other" + number) + "||\n";
            for (const std::string& row : portfolios[n])
                text += number + "|SEC|" + row + (row.find('|') == std::string::npos ? "||" : "") +
                        "\n";
        }
        dir.Write("portfolios.txt", text);
    }

    void Open()
    {
        dialog = std::make_unique<CBrindleDlg>(store, settings);
        ASSERT_TRUE(dialog->CreateFromTemplate());
    }

    platform::Window& Item(int id) const { return *dialog->GetDlgItem(id); }
    std::u16string Text(int id) const { return Item(id).GetWindowText(); }
    void Click(int id) { ASSERT_TRUE(dialog->GetControl<platform::CButton>(id)->Click()); }

    // Dispatches messages until `done` holds; false after `limitMs` of
    // real time.
    static bool RunUntil(const std::function<bool()>& done, int limitMs = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            platform::PumpWaitingMessages();
            platform::MsgWaitForInput(5);
        }
        return true;
    }

    // Lets messages run for `ms` of real time.
    static void RunFor(int ms)
    {
        RunUntil([] { return false; }, ms);
    }

    // The close command (Escape) as the user gives it.
    void Close()
    {
        platform::SendMessage(dialog->Handle(), platform::WM_COMMAND,
                              platform::MAKEWPARAM(platform::IDCANCEL, platform::BN_CLICKED), 0);
    }

    std::vector<std::u16string> GridColumn(int column) const
    {
        std::vector<std::u16string> texts;
        const myGridCtrl& grid = dialog->QuoteGrid();
        for (int row = 0; row < grid.GetItemCount(); ++row)
            texts.push_back(grid.GetItemText(row, column));
        return texts;
    }

    testing_support::TempDir dir;
    testing_support::ScopedWorkingDir cwd{dir.Path()};
    platform::ScriptedPrompter prompter;
    DataStore store;
    AppSettings settings = TestSettings();
    std::unique_ptr<CBrindleDlg> dialog;
};

class MainDialogTest : public ::testing::Test, public MainDialogHarness
{
};

} // namespace mainwnd_testing
