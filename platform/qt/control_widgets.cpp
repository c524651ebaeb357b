// Widgets of the standard controls: static text, buttons, check boxes,
// group boxes, edits, combo boxes and list boxes. Each shows the layer's
// state; the user's input goes back through the control's input entry point
// (Click, ChooseItem, ...) or its text, posted to the layer's loop.
#include "platform/qt/accessibility.h"
#include "platform/qt/control_adapters.h"
#include "platform/qt/conversions.h"
#include "platform/qt/text.h"
#include "platform/qt/window_mirror.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/input.h"
#include "platform/ui/list_box.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/ui_task.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QValidator>

#include <algorithm>

namespace platform::qt
{

namespace
{

// A control text without its mnemonic marks: "&&" is a literal "&", a
// single "&" only marks the next letter.
QString WithoutMnemonic(std::u16string_view text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    // Walks the text once and copies every character but the marks: "Save && E&xit" becomes "Save
    // & Exit", and a lone "&" at the very end is dropped.
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'&')
        {
            if (i + 1 < text.size() && text[i + 1] == u'&')
            {
                result.append(QLatin1Char('&'));
                ++i;
            }
            // A single mark is skipped; the letter after it is copied on the next pass like any
            // other.
            continue;
        }
        result.append(QChar(text[i]));
    }
    return result;
}

// Runs `work` on the control of `hwnd`, as a T, from the layer's loop.
template <class T> void PostToControl(HWND hwnd, std::function<void(T&)> work)
{
    PostTask(
        [hwnd, work = std::move(work)]
        {
            // The control is looked up by handle when the task runs, not when it is posted: if the
            // handle no longer names a T by then, the work is dropped.
            if (auto* control = dynamic_cast<T*>(FromHandle(hwnd)))
                work(*control);
        });
}

// ---- static text -------------------------------------------------------------

class StaticWidget final : public QFrame
{
public:
    StaticWidget(HWND handle, QWidget* parent) : QFrame(parent), hwnd(handle) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The frame is drawn first; the fills and text then stay inside contentsRect, so they
        // never cover it.
        QFrame::paintEvent(event);
        auto* control = dynamic_cast<CStatic*>(FromHandle(hwnd));
        if (!control)
            return;
        // When the query is answered its fill colour covers the contents; otherwise Qt's own
        // background shows and the palette's text colour is used.
        const ControlColours colours = QueryControlColours(*control);
        QPainter painter(this);
        const QRect area = contentsRect();
        if (colours.answered)
            painter.fillRect(area, ToQColor(colours.fill));
        const DWORD style = control->GetStyle();
        // With SS_NOPREFIX every "&" shows literally; otherwise the marks are removed and no
        // letter is underlined.
        const QString text = (style & SS_NOPREFIX) ? ToQString(control->GetWindowText())
                                                   : WithoutMnemonic(control->GetWindowText());
        int flags = Qt::TextWordWrap;
        // Only the alignment part of the style counts: every type other than centred or
        // right-aligned text is drawn left-aligned, with words wrapped.
        switch (style & SS_TYPEMASK)
        {
        case SS_CENTER:
            flags |= Qt::AlignHCenter;
            break;
        case SS_RIGHT:
            flags |= Qt::AlignRight;
            break;
        default:
            flags |= Qt::AlignLeft;
            break;
        }
        // SS_CENTERIMAGE centres the block of text vertically; without it the text starts at the
        // top.
        flags |= (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
        // An opaque background mode fills only the box the wrapped text takes, not the whole area.
        if (colours.answered && colours.backMode == OPAQUE)
            painter.fillRect(painter.boundingRect(area, flags, text), ToQColor(colours.textBack));
        // A disabled control always uses the palette's disabled text colour, even when the query
        // gave a colour.
        painter.setPen(
            control->IsWindowEnabled()
                ? (colours.answered ? ToQColor(colours.text) : palette().windowText().color())
                : palette().color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(area, flags, text);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Only the left button counts; the click goes to the layer's control, which decides what
        // follows.
        if (event->button() == Qt::LeftButton)
            PostToControl<CStatic>(hwnd, [](CStatic& control) { control.Click(); });
    }

private:
    HWND hwnd;
};

class StaticAdapter final : public ControlAdapter
{
public:
    QWidget* Make(Window& window, QWidget* parent, WindowMirror&) override
    {
        auto* widget = new StaticWidget(window.Handle(), parent);
        MarkAsLabel(*widget);
        // Either the extended static edge or SS_SUNKEN gives the same one-pixel sunken panel.
        if ((window.GetExStyle() & WS_EX_STATICEDGE) || (window.GetStyle() & SS_SUNKEN))
        {
            widget->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            widget->setLineWidth(1);
        }
        return widget;
    }
    void SyncText(Window& window, QWidget& widget) override
    {
        // The accessible name follows every text change; the repaint then shows the new text.
        widget.setAccessibleName(ReadableText(window.GetWindowText()));
        widget.update();
    }
    void SyncContent(Window&, QWidget& widget) override { widget.update(); }
};

// ---- buttons -------------------------------------------------------------------

// Check boxes and radio buttons whose state only the layer changes.
template <class Base> class LayerCheckedButton final : public Base
{
public:
    using Base::Base;

protected:
    // Clicking does not toggle the button: the click reaches the layer through the clicked signal,
    // and the new state comes back through ButtonAdapter::SyncContent.
    void nextCheckState() override {}
};

// A check box whose text wraps onto more lines within its size
// (BS_MULTILINE), as a plain QCheckBox keeps it on one line and cuts it.
class MultiLineCheckBox final : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        option.rect = QRect(0, 0, width, height());
        const QRect area = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        const QRect needed = fontMetrics().boundingRect(
            QRect(0, 0, std::max(area.width(), 1), 0x3FFF), kTextFlags, text());
        const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
        return std::max(indicator, needed.height());
    }

protected:
    void nextCheckState() override {}
    // Any point in the widget counts as a hit, including lines of wrapped text.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override
    {
        // The style draws the box with its text cleared; the label is then drawn separately into
        // the contents area with kTextFlags, so it wraps.
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString label = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_CheckBox, option);
        const QRect area = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        painter.drawItemText(area, kTextFlags, palette(), isEnabled(), label, QPalette::WindowText);
    }

private:
    // TextShowMnemonic removes the "&" marks and underlines the marked letter.
    static constexpr int kTextFlags =
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
};

class ButtonAdapter final : public ControlAdapter
{
public:
    QWidget* Make(Window& window, QWidget* parent, WindowMirror&) override
    {
        const HWND hwnd = window.Handle();
        // One click handler serves every clickable kind: it asks the layer's button to Click
        // rather than changing the widget.
        const auto click = [hwnd]
        { PostToControl<CButton>(hwnd, [](CButton& button) { button.Click(); }); };
        switch (window.GetStyle() & BS_TYPEMASK)
        {
        case BS_GROUPBOX:
        {
            // A group box is only a frame and a title: mouse events pass through to what lies
            // under it, it takes no focus, and it has no click handler.
            auto* box = new QGroupBox(parent);
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->setFocusPolicy(Qt::NoFocus);
            return box;
        }
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        {
            // BS_MULTILINE picks the wrapping box; both kinds leave the check state to the layer.
            QCheckBox* box = (window.GetStyle() & BS_MULTILINE)
                                 ? static_cast<QCheckBox*>(new MultiLineCheckBox(parent))
                                 : new LayerCheckedButton<QCheckBox>(parent);
            const DWORD type = window.GetStyle() & BS_TYPEMASK;
            // Only the three-state types get Qt's partial state, to which SyncContent maps
            // BST_INDETERMINATE.
            box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
            QObject::connect(box, &QAbstractButton::clicked, click);
            return box;
        }
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        {
            auto* radio = new LayerCheckedButton<QRadioButton>(parent);
            // Qt would otherwise uncheck the other radio buttons of the same parent by itself;
            // here the layer decides, and SyncContent shows the result.
            radio->setAutoExclusive(false);
            QObject::connect(radio, &QAbstractButton::clicked, click);
            return radio;
        }
        // Every other button type becomes a push button.
        default:
        {
            auto* button = new QPushButton(parent);
            button->setAutoDefault(false); // Enter is the dialog's
            QObject::connect(button, &QAbstractButton::clicked, click);
            return button;
        }
        }
    }

    void SyncText(Window& window, QWidget& widget) override
    {
        // A group box title has its marks removed; other buttons get the raw text, so Qt
        // underlines the marked letter.
        if (auto* box = qobject_cast<QGroupBox*>(&widget))
            box->setTitle(WithoutMnemonic(window.GetWindowText()));
        else if (auto* button = qobject_cast<QAbstractButton*>(&widget))
        {
            button->setText(ToQString(window.GetWindowText()));
            // The dialog handles Alt and the marked letter, as without a screen.
            button->setShortcut(QKeySequence());
        }
    }

    void SyncContent(Window& window, QWidget& widget) override
    {
        auto* control = dynamic_cast<CButton*>(&window);
        if (!control)
            return;
        // A push button shows whether it is the dialog's default. A check box takes the layer's
        // three states, and any value other than checked or indeterminate shows unchecked. A radio
        // button is checked only for BST_CHECKED.
        if (auto* push = qobject_cast<QPushButton*>(&widget))
            push->setDefault(control->IsDefaultButton());
        else if (auto* check = qobject_cast<QCheckBox*>(&widget))
            check->setCheckState(control->GetCheck() == BST_CHECKED         ? Qt::Checked
                                 : control->GetCheck() == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                            : Qt::Unchecked);
        else if (auto* radio = qobject_cast<QRadioButton*>(&widget))
            radio->setChecked(control->GetCheck() == BST_CHECKED);
    }

    bool HandlesKeys() const override { return true; }
};

// ---- edit fields -----------------------------------------------------------------

// Applies the field's style to what the user types or pastes, as it comes
// in: digits only, upper or lower case. The caret stays after what was
// typed.
class TypedTextValidator final : public QValidator
{
public:
    explicit TypedTextValidator(QObject* parent) : QValidator(parent) {}

    void SetStyle(DWORD newStyle) { style = newStyle; }

    // Filters the text on each side of the caret separately, so the caret lands just after the
    // kept part of what preceded it. If FilterTyped keeps only digits, "12a3" with the caret after
    // "a" (pos 3) splits into "12a" and "3", becomes "12" and "3", and leaves "123" with pos 2.
    // Input is repaired, never refused.
    State validate(QString& input, int& pos) const override
    {
        const std::u16string text = FromQString(input);
        // A negative caret counts as 0, and one past the end counts as the end.
        const size_t caret = std::min(static_cast<size_t>(std::max(pos, 0)), text.size());
        const std::u16string before =
            CEdit::FilterTyped(style, std::u16string_view(text).substr(0, caret));
        const std::u16string after =
            CEdit::FilterTyped(style, std::u16string_view(text).substr(caret));
        input = ToQString(before + after);
        pos = static_cast<int>(before.size());
        return Acceptable;
    }

private:
    DWORD style = 0;
};

// While the user's edits are on their way to the layer, the layer's (older)
// text is not pushed back into the widget.
class EditWidget final : public QLineEdit
{
public:
    EditWidget(HWND handle, WindowMirror& windowMirror, QWidget* parent)
        : QLineEdit(parent), hwnd(handle), mirror(windowMirror)
    {
        setFrame(true);
        // The validator is a child of the widget and is destroyed with it; its style is set on
        // each sync from the layer.
        typedText = new TypedTextValidator(this);
        setValidator(typedText);
        // textEdited comes only from the user's editing, not from setText, so SyncFromLayer's own
        // changes are not sent back.
        QObject::connect(this, &QLineEdit::textEdited,
                         [this](const QString& text) { SendText(text); });
        // Both signals fire for caret moves and for selections; SendSelection filters out the ones
        // the mirror causes.
        QObject::connect(this, &QLineEdit::selectionChanged, [this] { SendSelection(); });
        QObject::connect(this, &QLineEdit::cursorPositionChanged,
                         [this](int, int) { SendSelection(); });
    }

    void SyncFromLayer(CEdit& edit)
    {
        if (pending > 0)
            return;
        const QString text = ToQString(edit.GetWindowText());
        // The text is set only when it differs, as setText would move the caret and drop the
        // selection and undo history.
        if (this->text() != text)
            setText(text);
        setMaxLength(edit.GetLimitText());
        setReadOnly(edit.IsReadOnly());
        setEchoMode((edit.GetStyle() & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        typedText->SetStyle(edit.GetStyle());
        switch (edit.GetAlignment())
        {
        case ES_CENTER:
            setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            break;
        case ES_RIGHT:
            setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            break;
        default:
            setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            break;
        }
        setTextMargins(edit.GetLeftMargin(), 0, edit.GetRightMargin(), 0);
        // The layer gives a start and an end, while Qt wants a start and a length; start equal to
        // end is a bare caret. These calls fire SendSelection, whose posted task skips a selection
        // the layer already has.
        const auto [start, end] = edit.GetSel();
        if (start != end)
            setSelection(start, end - start);
        else
            setCursorPosition(start);
    }

private:
    void SendText(const QString& text)
    {
        // Counted up before posting and down in the task, so SyncFromLayer ignores the layer until
        // every edit has landed.
        ++pending;
        // The task may run after the widget is gone; the QPointer then reads null and only the
        // layer is updated.
        QPointer<EditWidget> self(this);
        const std::u16string newText = FromQString(text);
        // The caret or selection is read now, as it stands after the typed change.
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
        PostToControl<CEdit>(hwnd,
                             [self, newText, start, end](CEdit& edit)
                             {
                                 edit.SetWindowText(newText);
                                 edit.SetSel(start, end, true);
                                 // Only the last outstanding edit syncs the widget back. Typing
                                 // "a" then "b" quickly posts two tasks with pending at 2: the
                                 // first sets "a" and leaves 1, the second sets "ab", reaches 0
                                 // and refreshes the widget from the layer.
                                 if (self && --self->pending == 0)
                                     self->SyncFromLayer(edit);
                             });
    }

    void SendSelection()
    {
        // A selection that changes while the mirror applies the layer's state, or while typed text
        // is still on its way, is not sent.
        if (mirror.Applying() || pending > 0)
            return;
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
        PostToControl<CEdit>(hwnd,
                             [start, end](CEdit& edit)
                             {
                                 // Only a selection that differs from the layer's is set, so
                                 // echoes of the layer's own selection end here.
                                 if (edit.GetSel() != std::pair{start, end})
                                     edit.SetSel(start, end, true);
                             });
    }

    HWND hwnd;
    WindowMirror& mirror;
    TypedTextValidator* typedText = nullptr;
    // The number of edits posted but not yet applied by the layer.
    int pending = 0;
};

class EditAdapter final : public ControlAdapter
{
public:
    QWidget* Make(Window& window, QWidget* parent, WindowMirror& mirror) override
    {
        return new EditWidget(window.Handle(), mirror, parent);
    }
    // A text change refreshes the whole field, keeping text, limit, style and selection together.
    void SyncText(Window& window, QWidget& widget) override { SyncContent(window, widget); }
    void SyncContent(Window& window, QWidget& widget) override
    {
        if (auto* edit = dynamic_cast<CEdit*>(&window))
            static_cast<EditWidget&>(widget).SyncFromLayer(*edit);
    }
    bool HandlesKeys() const override { return true; }
};

// ---- combo boxes ---------------------------------------------------------------

class ComboWidget final : public QComboBox
{
public:
    ComboWidget(HWND handle, bool editable, QWidget* parent) : QComboBox(parent), hwnd(handle)
    {
        setEditable(editable);
        // Entering text never adds an item; the items always come from the layer.
        setInsertPolicy(QComboBox::NoInsert);
        // activated fires only for the user's choice, not for setCurrentIndex in SyncFromLayer, so
        // the layer's own selection is not chosen again.
        QObject::connect(this, &QComboBox::activated,
                         [handle](int index) {
                             PostToControl<CComboBox>(handle, [index](CComboBox& combo)
                                                      { combo.ChooseItem(index); });
                         });
        // Only an editable box sends typed text; a plain drop-down list changes only by choosing
        // an item.
        if (editable)
            QObject::connect(lineEdit(), &QLineEdit::textEdited,
                             [this](const QString& text) { SendText(text); });
    }

    void SyncFromLayer(CComboBox& combo)
    {
        // The items are compared one by one and rebuilt only when they differ, since clear() would
        // lose the current index and the edit text.
        bool same = count() == combo.GetCount();
        for (int i = 0; same && i < count(); ++i)
            same = itemText(i) == ToQString(combo.GetLBText(i));
        if (!same)
        {
            clear();
            for (int i = 0; i < combo.GetCount(); ++i)
                addItem(ToQString(combo.GetLBText(i)));
        }
        // Items follow the layer even while typed text is pending; the selection and the text wait
        // until it has landed.
        if (pending > 0)
            return;
        setCurrentIndex(combo.GetCurSel());
        const QString text = ToQString(combo.GetWindowText());
        if (isEditable() && currentText() != text)
            setEditText(text);
        // The layer's limit is capped at 32767, QLineEdit's default maximum length.
        if (isEditable())
            lineEdit()->setMaxLength(std::min(combo.GetLimitText(), 32767));
    }

private:
    void SendText(const QString& text)
    {
        ++pending;
        QPointer<ComboWidget> self(this);
        const std::u16string typed = FromQString(text);
        PostToControl<CComboBox>(hwnd,
                                 [self, typed](CComboBox& combo)
                                 {
                                     // The user's whole text replaces the field's.
                                     combo.SetEditSel(0, -1);
                                     // The whole field is selected first so the typed text
                                     // replaces it; an empty text is sent as a Delete key press,
                                     // which removes the selection instead.
                                     if (typed.empty())
                                         PressKey(VK_DELETE, 0, combo.Handle());
                                     else
                                         combo.TypeText(typed);
                                     // As in EditWidget, only the last pending edit syncs the
                                     // widget back, and only if the widget still exists.
                                     if (self && --self->pending == 0)
                                         self->SyncFromLayer(combo);
                                 });
    }

    HWND hwnd;
    int pending = 0;
};

class ComboAdapter final : public ControlAdapter
{
public:
    QWidget* Make(Window& window, QWidget* parent, WindowMirror&) override
    {
        const auto* combo = dynamic_cast<CComboBox*>(&window);
        // The box is editable only when the window is a CComboBox with an edit field; otherwise it
        // is a plain drop-down list.
        return new ComboWidget(window.Handle(), combo && combo->HasEditField(), parent);
    }
    void SyncText(Window& window, QWidget& widget) override { SyncContent(window, widget); }
    void SyncContent(Window& window, QWidget& widget) override
    {
        if (auto* combo = dynamic_cast<CComboBox*>(&window))
            static_cast<ComboWidget&>(widget).SyncFromLayer(*combo);
    }
    // A template gives a combo box the height of its open list; the closed
    // box is as tall as Qt draws it.
    QRect Geometry(const RECT& rect, QWidget& widget) override
    {
        return QRect(rect.left, rect.top, rect.Width(), widget.sizeHint().height());
    }
    bool HandlesKeys() const override { return true; }
};

// ---- list boxes ------------------------------------------------------------------

class ListBoxAdapter final : public ControlAdapter
{
public:
    QWidget* Make(Window& window, QWidget* parent, WindowMirror& mirror) override
    {
        auto* list = new QListWidget(parent);
        const HWND hwnd = window.Handle();
        // currentRowChanged also fires for setCurrentRow in SyncContent, and with -1 when the list
        // is cleared; the check below drops both while the mirror applies, and always drops -1.
        QObject::connect(list, &QListWidget::currentRowChanged,
                         [hwnd, &mirror](int row)
                         {
                             if (mirror.Applying() || row < 0)
                                 return;
                             PostToControl<CListBox>(hwnd,
                                                     [row](CListBox& box)
                                                     {
                                                         // A row the layer already has selected is not chosen
                                                         // again.
                                                         if (box.GetCurSel() != row)
                                                             box.ChooseItem(row);
                                                     });
                         });
        QObject::connect(list, &QListWidget::itemDoubleClicked,
                         [hwnd, list](QListWidgetItem* item)
                         {
                             // The row is read when the double click happens and is sent to the
                             // layer by index.
                             const int row = list->row(item);
                             PostToControl<CListBox>(hwnd, [row](CListBox& box)
                                                     { box.DoubleClickItem(row); });
                         });
        return list;
    }
    void SyncContent(Window& window, QWidget& widget) override
    {
        auto* box = dynamic_cast<CListBox*>(&window);
        auto& list = static_cast<QListWidget&>(widget);
        if (!box)
            return;
        // The list is rebuilt only when the texts differ, so an unchanged list keeps its scroll
        // position and current item.
        bool same = list.count() == box->GetCount();
        for (int i = 0; same && i < list.count(); ++i)
            same = list.item(i)->text() == ToQString(box->GetText(i));
        if (!same)
        {
            list.clear();
            for (int i = 0; i < box->GetCount(); ++i)
                list.addItem(ToQString(box->GetText(i)));
        }
        // The layer's selection is shown even when it did not change; any task this posts finds
        // the layer already on that row and does nothing.
        list.setCurrentRow(box->GetCurSel());
    }
    bool HandlesKeys() const override { return true; }
};

} // namespace

void RegisterControlAdapters(WindowMirror& mirror)
{
    // Adapters are looked up by the window's class name; the list view and header adapters come
    // from list_view_widget.cpp.
    mirror.Register("Static", std::make_unique<StaticAdapter>());
    mirror.Register("Button", std::make_unique<ButtonAdapter>());
    mirror.Register("Edit", std::make_unique<EditAdapter>());
    mirror.Register("ComboBox", std::make_unique<ComboAdapter>());
    mirror.Register("ListBox", std::make_unique<ListBoxAdapter>());
    mirror.Register("SysListView32", MakeListViewAdapter());
    mirror.Register("SysHeader32", MakeHeaderAdapter());
}

} // namespace platform::qt
