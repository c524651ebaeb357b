/*
 * Keeps the process-wide dialog resources (templates and strings by id, control factories by class
 * name) in one lazily built object guarded by a single mutex, and builds ControlTemplate values
 * with each control kind's usual styles. Template rectangles are in dialog units, which
 * MapDialogRect turns into pixels through the base units set by SetDialogBaseUnits. CDialogEx
 * looks its template up with FindDialogTemplate and makes each unbound control through
 * MakeControl, which falls back to GenericControl.
 */
#include "platform/ui/dialog_template.h"

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/window.h"

#include <atomic>
#include <map>
#include <mutex>

namespace platform
{

namespace
{

RECT Box(int x, int y, int cx, int cy)
{
    // From origin and size: Box(10, 20, 30, 40) is {10, 20, 40, 60}.
    return RECT{x, y, x + cx, y + cy};
}

// A window of a class nobody registered: it keeps the template's state and
// names its class, so a backend can still show something.
class GenericControl final : public Window
{
public:
    // Keeps the template's class name for ClassName.
    explicit GenericControl(std::string className) : name(std::move(className)) {}
    std::string_view ClassName() const override { return name; }

private:
    std::string name;
};

struct Resources
{
    std::mutex mutex;
    std::map<UINT, std::unique_ptr<DialogTemplate>> templates;
    std::map<UINT, std::u16string> strings;
    // std::less<> lets MakeControl look up a string_view without building a string.
    std::map<std::string, ControlFactory, std::less<>> factories;

    Resources()
    {
        // RegisterControlClass may later replace any of these built-in classes by name.
        factories.emplace(kStaticClass, [] { return std::make_unique<CStatic>(); });
        factories.emplace(kButtonClass, [] { return std::make_unique<CButton>(); });
        factories.emplace(kEditClass, [] { return std::make_unique<CEdit>(); });
        factories.emplace(kComboBoxClass, [] { return std::make_unique<CComboBox>(); });
        factories.emplace(kListBoxClass, [] { return std::make_unique<CListBox>(); });
        factories.emplace(kListViewClass, [] { return std::make_unique<CListCtrl>(); });
    }
};

Resources& TheResources()
{
    // Constructed on first use; C++ makes that initialisation thread-safe.
    static Resources resources;
    return resources;
}

int MulDivRound(int value, int numerator, int denominator)
{
    // The 64-bit product cannot overflow for int inputs, and halves round away from zero: (3, 13,
    // 8) gives (39 + 4) / 8 = 5 and (-3, 13, 8) gives -5. Callers here pass positive denominators.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : -((-product + half) / denominator));
}

} // namespace

ControlTemplate LText(int id, std::u16string text, int x, int y, int cx, int cy, DWORD style,
                      DWORD exStyle)
{
    // Labels get WS_GROUP but no WS_TABSTOP, so Tab skips them; `style` can only add bits.
    return ControlTemplate{id,
                           std::string(kStaticClass),
                           std::move(text),
                           Box(x, y, cx, cy),
                           SS_LEFT | WS_VISIBLE | WS_GROUP | style,
                           exStyle};
}

ControlTemplate RText(int id, std::u16string text, int x, int y, int cx, int cy, DWORD style,
                      DWORD exStyle)
{
    return ControlTemplate{id,
                           std::string(kStaticClass),
                           std::move(text),
                           Box(x, y, cx, cy),
                           SS_RIGHT | WS_VISIBLE | WS_GROUP | style,
                           exStyle};
}

ControlTemplate PushButton(int id, std::u16string text, int x, int y, int cx, int cy, DWORD style)
{
    return ControlTemplate{id, std::string(kButtonClass), std::move(text), Box(x, y, cx, cy),
                           BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP | style};
}

ControlTemplate DefPushButton(int id, std::u16string text, int x, int y, int cx, int cy,
                              DWORD style)
{
    return ControlTemplate{id, std::string(kButtonClass), std::move(text), Box(x, y, cx, cy),
                           BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP | style};
}

ControlTemplate CheckBox(int id, std::u16string text, int x, int y, int cx, int cy, DWORD style)
{
    return ControlTemplate{id, std::string(kButtonClass), std::move(text), Box(x, y, cx, cy),
                           BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP | style};
}

ControlTemplate GroupBox(std::u16string text, int x, int y, int cx, int cy, int id)
{
    // No WS_TABSTOP: a group box is never a Tab stop.
    return ControlTemplate{id, std::string(kButtonClass), std::move(text), Box(x, y, cx, cy),
                           BS_GROUPBOX | WS_VISIBLE};
}

ControlTemplate EditText(int id, int x, int y, int cx, int cy, DWORD style)
{
    return ControlTemplate{id,
                           std::string(kEditClass),
                           {},
                           Box(x, y, cx, cy),
                           ES_LEFT | WS_BORDER | WS_VISIBLE | WS_TABSTOP | style};
}

ControlTemplate ComboBox(int id, int x, int y, int cx, int cy, DWORD style,
                         std::vector<std::u16string> items)
{
    ControlTemplate control{
        id, std::string(kComboBoxClass), {}, Box(x, y, cx, cy), WS_VISIBLE | style};
    // Loaded into the control by the dialog after it is created.
    control.items = std::move(items);
    return control;
}

ControlTemplate ListBox(int id, int x, int y, int cx, int cy, DWORD style)
{
    return ControlTemplate{
        id, std::string(kListBoxClass), {}, Box(x, y, cx, cy), WS_BORDER | WS_VISIBLE | style};
}

ControlTemplate Control(int id, std::string className, std::u16string text, int x, int y, int cx,
                        int cy, DWORD style, DWORD exStyle)
{
    // No defaults: the style is exactly what the caller passes.
    return ControlTemplate{id,     std::move(className), std::move(text), Box(x, y, cx, cy), style,
                           exStyle};
}

namespace
{
// Dialog base units: one of the user-interface thread's settings. The
// width is kept in 1/256 pixel, as rounding a font's average character
// width to whole pixels would take up to half a pixel from every four
// dialog units, and texts laid out for the template's font would no longer
// fit under a wider one.
constexpr int kWidthScale = 256;
std::atomic<int> baseUnitX{6 * kWidthScale};
std::atomic<int> baseUnitY{13};
} // namespace

void SetDialogBaseUnits(double cx, int cy)
{
    // Non-positive values restore the defaults; cx = 7.25 stores 1856.
    baseUnitX = cx > 0 ? static_cast<int>(cx * kWidthScale + 0.5) : 6 * kWidthScale;
    baseUnitY = cy > 0 ? cy : 13;
}

int DialogUnitsToPixelsX(int x)
{
    // Four dialog units per base width: with the default 6 pixels, x = 10 gives 10 * 1536 / 1024 =
    // 15.
    return MulDivRound(x, baseUnitX, 4 * kWidthScale);
}

int DialogUnitsToPixelsY(int y)
{
    // Eight dialog units per base height: y = 10 gives 130 / 8 = 16.25, rounded to 16.
    return MulDivRound(y, baseUnitY, 8);
}

int PixelsForDialogFont(int pixels)
{
    const int unit = baseUnitX;
    // Only scales up: at or below the default width, or for non-positive pixels, the value is
    // returned unchanged; at 7.5 pixels (1920), 12 pixels become 15.
    if (unit <= 6 * kWidthScale || pixels <= 0)
        return pixels;
    return MulDivRound(pixels, unit, 6 * kWidthScale);
}

RECT MapDialogRect(const RECT& r)
{
    // Each edge is rounded on its own, so a width can differ by one from the mapped template
    // width.
    return RECT{DialogUnitsToPixelsX(r.left), DialogUnitsToPixelsY(r.top),
                DialogUnitsToPixelsX(r.right), DialogUnitsToPixelsY(r.bottom)};
}

void RegisterDialogTemplate(DialogTemplate dialogTemplate)
{
    Resources& resources = TheResources();
    std::lock_guard lock(resources.mutex);
    const UINT id = dialogTemplate.id;
    // Replaced in place, so that pointers handed out earlier stay valid.
    auto& slot = resources.templates[id];
    if (slot)
        *slot = std::move(dialogTemplate);
    else
        slot = std::make_unique<DialogTemplate>(std::move(dialogTemplate));
}

const DialogTemplate* FindDialogTemplate(UINT id)
{
    Resources& resources = TheResources();
    std::lock_guard lock(resources.mutex);
    auto it = resources.templates.find(id);
    // The pointer is to the slot's heap object, which a later registration overwrites but does not
    // move.
    return it == resources.templates.end() ? nullptr : it->second.get();
}

void RegisterString(UINT id, std::u16string text)
{
    Resources& resources = TheResources();
    std::lock_guard lock(resources.mutex);
    resources.strings[id] = std::move(text);
}

std::u16string LoadString(UINT id)
{
    Resources& resources = TheResources();
    std::lock_guard lock(resources.mutex);
    auto it = resources.strings.find(id);
    // Unknown ids give an empty string.
    return it == resources.strings.end() ? std::u16string() : it->second;
}

void RegisterControlClass(std::string_view className, ControlFactory factory)
{
    Resources& resources = TheResources();
    std::lock_guard lock(resources.mutex);
    // Replaces a built-in or earlier factory of that name.
    resources.factories.insert_or_assign(std::string(className), std::move(factory));
}

std::unique_ptr<Window> MakeControl(std::string_view className)
{
    // Copied under the lock and called after it is released, so a factory may itself use these
    // resources without locking the mutex twice.
    ControlFactory factory;
    {
        Resources& resources = TheResources();
        std::lock_guard lock(resources.mutex);
        auto it = resources.factories.find(className);
        if (it != resources.factories.end())
            factory = it->second;
    }
    // A missing factory, an empty one, or one returning null all yield a GenericControl of that
    // class name.
    if (factory)
        if (std::unique_ptr<Window> control = factory())
            return control;
    return std::make_unique<GenericControl>(std::string(className));
}

} // namespace platform
