/*
 * Builds the text of an empty portfolio's grid, naming the Setup key only while the selected
 * service's key is blank after trimming, and runs the first-start offer, which records the offer
 * as done whatever the answer before acting on the chosen button.
 */
#include "mainwnd/first_steps.h"

#include "mainwnd/brindle_dlg.h"
#include "platform/profile/profile_store.h"
#include "res/resource.h"

using namespace platform;

// The key hint appears only while the chosen service's key is missing, so a user with a key sees
// two lines.
std::u16string EmptyPortfolioText(bool keyMissing)
{
    std::u16string text = u"No symbols in this portfolio yet: add some with \"Edit\"";
    text += keyMissing ? u", and your free API key in \"Setup\".\n" : u".\n";
    text += u"Or see the program at work first with:  brindle --demo";
    return text;
}

CFirstStepsDlg::CFirstStepsDlg(HWND ownerWindow) : CDialogEx(IDD_FIRST_STEPS, ownerWindow)
{
    OnClicked(IDC_ENTER_API_KEY, [this] { EndDialog(IDC_ENTER_API_KEY); });
    OnClicked(IDC_ADD_SYMBOLS, [this] { EndDialog(IDC_ADD_SYMBOLS); });
}

void CBrindleDlg::UpdateEmptyGridText()
{
    // Selection 1 reads the second key; any other value, none included, reads the first.
    const std::u16string& key =
        dataSourceCombo.GetCurSel() == 1 ? settings.avApiKey : settings.fhApiKey;
    quoteGrid.SetEmptyText(EmptyPortfolioText(TrimmedKey(key).empty()));
}

void CBrindleDlg::OfferFirstSteps()
{
    // Skipping the offer while closing leaves the first-run flag unwritten, so it is offered again
    // at the next start.
    if (closing)
        return;
    CFirstStepsDlg offer(Handle());
    const INT_PTR answer = offer.DoModal();
    // Any answer, "Not now" and the close box included, ends the offer.
    AppProfile().WriteProfileInt(settings_names::kSection, settings_names::kFirstRunDone, 1);
    if (answer == IDC_ENTER_API_KEY)
        OnSetup(dataSourceCombo.GetCurSel() == 1 ? IDC_AV_APIKEY : IDC_FH_APIKEY);
    else if (answer == IDC_ADD_SYMBOLS)
        OnEditPortfolios();
}
