// Data exchange between a dialog's controls and the values it edits:
// DoDataExchange calls the DDX_ and DDV_ functions below, which show the
// values (loading) or read and check them (saving).
#pragma once

#include "platform/ui/window.h"

#include <string>

namespace platform
{

class CDialogEx;

// The state of one data exchange: its direction and the control that was
// last prepared (the one that takes the focus when a check fails).
class CDataExchange
{
public:
    CDataExchange(CDialogEx& owner, bool save) : dialog(owner), saveAndValidate(save) {}

    CDialogEx& Dialog() const { return dialog; }
    bool IsSaving() const { return saveAndValidate; }
    bool Failed() const { return failed; }

    // The control `id`, remembered as the one a failure points at.
    Window* PrepareCtrl(int id);
    Window* PrepareEditCtrl(int id);
    // Ends the exchange as failed: the last prepared control takes the
    // focus (an edit's text is selected). Later exchange steps do nothing.
    void Fail();

private:
    CDialogEx& dialog;
    bool saveAndValidate;
    bool failed = false;
    int lastControl = 0;
    bool lastIsEdit = false;
};

// Text of a control, as it is.
void DDX_Text(CDataExchange& dx, int id, std::u16string& value);
// An integer in an edit: shown in plain decimal; read as a "%d" conversion
// of at most the first 63 characters (leading blanks, a sign, digits; text
// after them ignored). No integer: "Enter an integer.", and the exchange
// fails. A number beyond the range of int reads as the nearest end of it.
void DDX_Text(CDataExchange& dx, int id, int& value);
// After an integer's DDX_Text: outside minValue..maxValue shows "Enter an
// integer between %1 and %2." with the bounds, and the exchange fails.
void DDV_MinMaxInt(CDataExchange& dx, int value, int minValue, int maxValue);
// A check box state: shown as is when 0, 1 or 2, otherwise unchecked (and
// the value becomes 0); read back as the box's state.
void DDX_Check(CDataExchange& dx, int id, int& value);
// The index of the selected item of a combo box or list box, -1 for none.
void DDX_CBIndex(CDataExchange& dx, int id, int& index);
void DDX_LBIndex(CDataExchange& dx, int id, int& index);

} // namespace platform
