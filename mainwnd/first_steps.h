// What leads a new user from an empty window to quotes: the text of an
// empty portfolio's grid, the status text of a refresh with nothing to ask
// for, and the offer made once on the first start.
#pragma once

#include "platform/ui/dialog.h"

#include <string>
#include <string_view>

// A refresh found no symbol to ask for. The command line says the same.
inline constexpr std::u16string_view kNoSymbolsText =
    u"No symbols in this portfolio: add some with Edit";

// What the grid of a portfolio without rows says, in two lines: where
// symbols come from, where the key goes while the chosen service has none,
// and the demo.
std::u16string EmptyPortfolioText(bool keyMissing);

// The first-start offer (template 160). Ends with IDC_ENTER_API_KEY,
// IDC_ADD_SYMBOLS, or IDCANCEL for "Not now", Escape and the close box.
class CFirstStepsDlg : public platform::CDialogEx
{
public:
    explicit CFirstStepsDlg(platform::HWND ownerWindow = {});
};
