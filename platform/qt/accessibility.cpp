/*
 * Gives Qt's accessibility layer a table view of list-view widgets and names for form controls. A
 * factory installed once makes a TableAccessible for each ListViewWidget; it serves header and
 * data cells as CellAccessible objects, built on demand and cached by row and column. Both classes
 * read the list's rows, shown columns, selection and focus at the moment they are asked.
 * ListViewChanged compares a snapshot kept on the widget with the list's current state and sends
 * reset, selection and focus events. NameControlsByTheirLabels names unnamed fields after a nearby
 * static text or their group box.
 */
#include "platform/qt/accessibility.h"

#include "platform/qt/list_view_widget.h"
#include "platform/qt/text.h"
#include "platform/qt/window_mirror.h"
#include "platform/ui/control_codes.h"
#include "platform/ui/list_view.h"
#include "platform/ui/notify.h"
#include "platform/ui/window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace platform::qt
{

namespace
{

constexpr const char* kLabelProperty = "brindleLabel";

} // namespace

// An & followed by another character other than & is dropped as a mnemonic, and && gives one &.
// Blanks are then collapsed and trailing colons removed: "&File name:" gives "File name", and
// "R&&D" gives "R&D".
QString ReadableText(std::u16string_view text)
{
    QString plain;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] != u'&')
            continue;
        if (text[i] == u'&')
            ++i;
        plain.append(QChar(text[i]));
    }
    plain = plain.simplified();
    while (plain.endsWith(QLatin1Char(':')))
        plain.chop(1);
    return plain.trimmed();
}

namespace
{

// The columns a reader meets, in the order they are shown: hidden columns
// (no width) are left out.
std::vector<int> ShownColumns(const CListCtrl& list)
{
    // GetOrderArray gives display order, so table column n is the n-th shown column. For order
    // 2,0,1 with column 0 of zero width, the result is 2,1, and table column 0 means list column
    // 2.
    std::vector<int> shown;
    const CHeaderCtrl& header = *list.GetHeaderCtrl();
    for (const int column : header.GetOrderArray())
        if (header.ItemWidth(column) > 0)
            shown.push_back(column);
    return shown;
}

class TableAccessible;

// One cell of the list, or one column header (row -1). Cells are made on
// demand and kept by the table until its rows or columns change.
class CellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    CellAccessible(ListViewWidget* widget, int tableRow, int tableColumn)
        : view(widget), row(tableRow), column(tableColumn)
    {
    }

    // A header cell (row -1) stays valid while its column is shown; any cell is invalid once the
    // rows or shown columns no longer reach its position.
    bool isValid() const override
    {
        const CListCtrl* list = List();
        return list && row < list->GetItemCount() &&
               column < static_cast<int>(ShownColumns(*list).size());
    }
    // A cell is not a QObject, so it has no object.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        // The table is the interface Qt holds for the widget, made by this file's factory.
        return view ? QAccessible::queryAccessibleInterface(view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // Only the Name text is given: a header cell reads the header item, and a data cell reads its
    // row's text in the mapped list column.
    QString text(QAccessible::Text kind) const override
    {
        const CListCtrl* list = List();
        const std::optional<int> index = ListColumn();
        if (!list || !index || kind != QAccessible::Name)
            return {};
        if (row < 0)
            return ToQString(list->GetHeaderCtrl()->ItemText(*index));
        return ToQString(list->GetItemText(row, *index));
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const CListCtrl* list = List();
        const std::optional<int> index = ListColumn();
        if (!list || !index)
            return {};
        RECT r{};
        if (row < 0)
            list->GetHeaderCtrl()->GetItemRect(*index, r);
        else if (!list->GetSubItemRect(row, *index, r))
            return {};
        // The list's rectangle is taken in widget coordinates and mapped to screen coordinates, as
        // Qt expects of rect().
        return QRect(view->mapToGlobal(QPoint(r.left, r.top)), QSize(r.Width(), r.Height()));
    }

    QAccessible::Role role() const override
    {
        return row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const CListCtrl* list = List();
        // Header cells report no state flags.
        if (!list || row < 0)
            return state;
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        // A cell counts as focused only while the widget itself has keyboard focus.
        state.focused = view->hasFocus() && IsFocusCell(*list);
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only data cells expose the table-cell interface; indexOfChild finds header cells by
        // their role instead.
        if (type == QAccessible::TableCellInterface && row >= 0)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override
    {
        const CListCtrl* list = List();
        return list && row >= 0 && (list->GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return column; }
    int rowIndex() const override { return row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    CListCtrl* List() const { return view ? view->List() : nullptr; }

    // The list's own column index of this table column.
    std::optional<int> ListColumn() const
    {
        const CListCtrl* list = List();
        if (!list)
            return std::nullopt;
        const std::vector<int> shown = ShownColumns(*list);
        if (column < 0 || column >= static_cast<int>(shown.size()))
            return std::nullopt;
        return shown[static_cast<std::size_t>(column)];
    }

    // When the focused list column is hidden or not found, the first shown column counts as
    // focused, as it does in focusChild.
    bool IsFocusCell(const CListCtrl& list) const
    {
        if (list.GetNextItem(-1, LVNI_FOCUSED) != row)
            return false;
        const std::vector<int> shown = ShownColumns(list);
        const int focused = list.FocusedColumn();
        const auto at = std::find(shown.begin(), shown.end(), focused);
        const int focusColumn = at == shown.end() ? 0 : static_cast<int>(at - shown.begin());
        return column == focusColumn;
    }

    // QPointer turns null when the widget is destroyed, which List() checks before any use.
    QPointer<ListViewWidget> view;
    int row;
    int column;
};

// The list view as a table: one header row of column headers, then the
// rows; each child made when first asked for.
class TableAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TableAccessible(ListViewWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Table), view(widget)
    {
    }
    // Unregisters every cached cell, so none outlives the table.
    ~TableAccessible() override { ForgetCells(); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The header row comes first, then the data rows, each with columnCount children numbered row
    // by row. With 3 columns, index 4 is row 0, column 1.
    int childCount() const override { return (rowCount() + 1) * columnCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const int columns = columnCount();
        if (index < 0 || columns == 0 || index >= childCount())
            return nullptr;
        return Cell(index / columns - 1, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* childInterface) const override
    {
        // Header cells have no table-cell interface, so their index is found by comparing them
        // with the cached header cells.
        if (!childInterface || childInterface->parent() != this)
            return -1;
        if (childInterface->role() == QAccessible::ColumnHeader)
        {
            for (int column = 0; column < columnCount(); ++column)
                if (Cell(-1, column) == childInterface)
                    return column;
            return -1;
        }
        auto* cell = const_cast<QAccessibleInterface*>(childInterface)->tableCellInterface();
        return cell ? (cell->rowIndex() + 1) * columnCount() + cell->columnIndex() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const CListCtrl* list = List();
        if (!list)
            return nullptr;
        // The hit test gives a list column index, which is mapped back to its shown position; a
        // point in a hidden column gives null.
        const QPoint local = view->mapFromGlobal(QPoint(x, y));
        LVHITTESTINFO hit{.pt = POINT{local.x(), local.y()}};
        if (list->SubItemHitTest(hit) < 0)
            return nullptr;
        const std::vector<int> shown = ShownColumns(*list);
        const auto at = std::find(shown.begin(), shown.end(), hit.iSubItem);
        return at == shown.end() ? nullptr : Cell(hit.iItem, static_cast<int>(at - shown.begin()));
    }
    QAccessibleInterface* focusChild() const override
    {
        const CListCtrl* list = List();
        if (!list)
            return nullptr;
        const int row = list->GetNextItem(-1, LVNI_FOCUSED);
        if (row < 0)
            return nullptr;
        const std::vector<int> shown = ShownColumns(*list);
        const auto at = std::find(shown.begin(), shown.end(), list->FocusedColumn());
        return Cell(row, at == shown.end() ? 0 : static_cast<int>(at - shown.begin()));
    }

    // The table interface.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return Cell(row, column);
    }
    // Selection is by whole rows, so each selected row counts once for every shown column.
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> selected;
        for (const int row : selectedRows())
            for (int column = 0; column < columnCount(); ++column)
                selected.append(Cell(row, column));
        return selected;
    }
    QString columnDescription(int column) const override
    {
        QAccessibleInterface* header =
            column >= 0 && column < columnCount() ? Cell(-1, column) : nullptr;
        return header ? header->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override
    {
        const CListCtrl* list = List();
        return list ? static_cast<int>(ShownColumns(*list).size()) : 0;
    }
    int rowCount() const override
    {
        const CListCtrl* list = List();
        return list ? list->GetItemCount() : 0;
    }
    QList<int> selectedColumns() const override { return {}; }
    // GetNextItem from -1 walks the selected rows in order until it returns a negative value.
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (const CListCtrl* list = List())
            for (int row = list->GetNextItem(-1, LVNI_SELECTED); row >= 0;
                 row = list->GetNextItem(row, LVNI_SELECTED))
                rows.append(row);
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        const CListCtrl* list = List();
        return list && row >= 0 && row < list->GetItemCount() &&
               (list->GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED);
    }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Any change of rows or columns drops every cached cell, since a position may now refer to
    // other content.
    void modelChange(QAccessibleTableModelChangeEvent*) override { ForgetCells(); }

    // The cell at a table row (-1: the column headers) and column.
    QAccessibleInterface* Cell(int row, int column) const
    {
        // The key packs row + 1 (the header row becomes 0) and the column in units of 65536: row
        // 2, column 3 gives 3 * 65536 + 3. Keys stay distinct while columns are below 65536.
        const qint64 key = (static_cast<qint64>(row) + 1) * kKeyColumns + column;
        // If Qt has already deleted a cached interface, its id yields null and a new cell is made.
        if (const auto it = cells.constFind(key); it != cells.constEnd())
            if (QAccessibleInterface* cell = QAccessible::accessibleInterface(it.value()))
                return cell;
        auto* cell = new CellAccessible(view.data(), row, column);
        // Registering hands the cell to Qt; the cache keeps only its id.
        cells.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

private:
    static constexpr qint64 kKeyColumns = 1 << 16;

    CListCtrl* List() const { return view ? view->List() : nullptr; }

    // Called from the destructor and on a model change, so no stale cell keeps answering for an
    // old position.
    void ForgetCells()
    {
        for (const QAccessible::Id id : std::as_const(cells))
            QAccessible::deleteAccessibleInterface(id);
        cells.clear();
    }

    QPointer<ListViewWidget> view;
    // Mutable because const query methods fill the cache.
    mutable QHash<qint64, QAccessible::Id> cells;
};

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const
{
    // The table is reached through the widget's interface, so a cell whose widget is gone has no
    // header cells.
    auto* tableInterface = dynamic_cast<TableAccessible*>(parent());
    if (!tableInterface || row < 0)
        return {};
    return {tableInterface->Cell(-1, column)};
}

// The first column (the row's name, as a symbol is) heads every row.
QList<QAccessibleInterface*> CellAccessible::rowHeaderCells() const
{
    auto* tableInterface = dynamic_cast<TableAccessible*>(parent());
    if (!tableInterface || row < 0 || column == 0)
        return {};
    return {tableInterface->Cell(row, 0)};
}

// Qt calls this for each object that needs an interface. List views become tables, widgets marked
// by MarkAsLabel become static text, and null leaves every other object to Qt's other factories.
QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (auto* list = dynamic_cast<ListViewWidget*>(object))
        return new TableAccessible(list);
    if (auto* widget = qobject_cast<QWidget*>(object);
        widget && widget->property(kLabelProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::StaticText);
    return nullptr;
}

bool Overlaps(int firstLow, int firstHigh, int secondLow, int secondHigh)
{
    // Open intervals: ranges that only touch, such as 0-10 and 10-20, do not overlap.
    return firstLow < secondHigh && secondLow < firstHigh;
}

// The label of a control: the static text just left of it on its line,
// else just right of it, else the nearest just above it and starting where
// it starts, else any further
// left on its line (a label for a row of fields); else the caption of the
// group box around it. Only labels in the control's own group box count.
const Window* LabelOf(const Window& control, const std::vector<const Window*>& statics,
                      const std::vector<const Window*>& groups)
{
    const RECT c = control.GetWindowRect();
    // The part of a drop-down combo box that is always seen.
    const int bottom = std::min(c.bottom, c.top + 2 * 14);
    // near, twice the line's height, bounds how far away a label may stand: 42 pixels for a field
    // 21 pixels tall, and at most 56.
    const int near = 2 * (bottom - c.top);
    const Window* left = nullptr;
    const Window* right = nullptr;
    const Window* above = nullptr;
    // A label in another group box names a control of its own group, however
    // close it stands (a hint under a field beside the next group's field).
    const auto groupOf = [&](const RECT& r) -> const Window*
    {
        for (const Window* group : groups)
        {
            const RECT g = group->GetWindowRect();
            // A rectangle belongs to the first group box in the list that wholly contains it;
            // rectangles outside every group box all share null.
            if (g.left <= r.left && g.top <= r.top && r.right <= g.right && r.bottom <= g.bottom)
                return group;
        }
        return nullptr;
    };
    const Window* controlGroup = groupOf(c);
    for (const Window* label : statics)
    {
        const RECT r = label->GetWindowRect();
        if (groupOf(r) != controlGroup)
            continue;
        if (Overlaps(r.top, r.bottom, c.top, bottom))
        {
            // Left and right labels may overlap the control by 2 pixels; among several, the one
            // nearest the control wins.
            if (r.right <= c.left + 2 && (!left || r.right > left->GetWindowRect().right))
                left = label;
            else if (r.left >= c.right - 2 && (!right || r.left < right->GetWindowRect().left))
                right = label;
        }
        else if (r.bottom <= c.top && c.top - r.bottom <= near &&
                 std::abs(r.left - c.left) <= near &&
                 (!above || r.bottom > above->GetWindowRect().bottom))
        {
            // A label qualifies as above when it lies wholly above the control, within near of its
            // top, with its left edge within near of the control's; the lowest one wins.
            above = label;
        }
    }
    // A left label farther away than near is still used, but only after right and above labels.
    if (left && c.left - left->GetWindowRect().right <= near)
        return left;
    if (right && right->GetWindowRect().left - c.right <= near)
        return right;
    if (above)
        return above;
    if (left)
        return left;
    // With no label, the group box's caption names the control; outside any group box the result
    // is null.
    return controlGroup;
}

} // namespace

void InstallAccessibility()
{
    // A function-local static is initialised once, so the factory is installed a single time
    // however often this is called.
    static const bool installed = []
    {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

void ListViewChanged(ListViewWidget& widget)
{
    // While no assistive client is active, the snapshot is not updated either, so the next active
    // call compares against an older state.
    if (!QAccessible::isActive())
        return;
    CListCtrl* list = widget.List();
    if (!list)
        return;
    // selectedRow holds only the first selected item.
    ListViewWidget::AccessibleSnapshot now{
        list->GetItemCount(), list->GetColumnCount(), list->GetNextItem(-1, LVNI_FOCUSED),
        list->FocusedColumn(), list->GetNextItem(-1, LVNI_SELECTED)};
    const ListViewWidget::AccessibleSnapshot before = widget.accessibleSnapshot;
    widget.accessibleSnapshot = now;
    // Sent before the focus event: Qt passes a model-change event to the table's modelChange,
    // which drops the cached cells, so focusChild below builds a fresh cell.
    if (now.rows != before.rows || now.columns != before.columns)
    {
        QAccessibleTableModelChangeEvent reset(&widget,
                                               QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    }
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&widget);
    if (!table)
        return;
    // Only the first selected row is compared.
    if (now.selectedRow != before.selectedRow)
    {
        QAccessibleEvent selection(table, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&selection);
    }
    // Focus moves are reported only while the widget has focus; a change in the row count also
    // counts, since the focused cell may now be a new object.
    if (widget.hasFocus() && (now.focusRow != before.focusRow ||
                              now.focusColumn != before.focusColumn || now.rows != before.rows))
        if (QAccessibleInterface* cell = table->focusChild())
        {
            QAccessibleEvent focus(cell, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
}

void MarkAsLabel(QWidget& widget)
{
    widget.setProperty(kLabelProperty, true);
}

void NameControlsByTheirLabels(const Window& top, const WindowMirror& mirror)
{
    std::vector<const Window*> statics;
    std::vector<const Window*> groups;
    std::vector<const Window*> named;
    // Static texts with no text cannot name anything and are left out; group boxes are Buttons
    // whose style type is BS_GROUPBOX.
    for (const HWND hwnd : top.Children())
    {
        const Window* child = FromHandle(hwnd);
        if (!child)
            continue;
        const std::string_view kind = child->ClassName();
        if (kind == "Static" && !child->GetWindowText().empty())
            statics.push_back(child);
        else if (kind == "Button" && (child->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX)
            groups.push_back(child);
        else if (kind == "Edit" || kind == "ComboBox" || kind == "ListBox")
            named.push_back(child);
    }
    for (const Window* control : named)
    {
        QWidget* widget = mirror.WidgetOf(control->Handle());
        // A name already set is kept, so calling this again does not overwrite it.
        if (!widget || !widget->accessibleName().isEmpty())
            continue;
        if (const Window* label = LabelOf(*control, statics, groups))
            widget->setAccessibleName(ReadableText(label->GetWindowText()));
    }
}

} // namespace platform::qt
