// What a screen reader (AT-SPI on Linux) learns of the windows through Qt's
// accessibility interfaces: the report list view as a table (rows, columns,
// column headers, each cell's text, the selected rows and the focus cell,
// with events when they change), static texts as labels, and edits, combo
// boxes and list boxes named after the label beside or above them.
#pragma once

#include <QString>

#include <string_view>

class QWidget;

namespace platform
{
class Window;
}

namespace platform::qt
{

class ListViewWidget;
class WindowMirror;

// Puts the interfaces in place; once per process, any number of calls.
void InstallAccessibility();

// Tells screen readers what changed in the list since the last call: its
// rows or columns, the focus cell.
void ListViewChanged(ListViewWidget& widget);

// A caption as a screen reader reads it: without its mnemonic marks, blanks
// run together, and without a trailing colon.
QString ReadableText(std::u16string_view text);

// Marks a static text's widget as a label for screen readers.
void MarkAsLabel(QWidget& widget);

// Gives every edit, combo box and list box of the dialog `top` the text of
// its label as its accessible name, where it has none of its own.
void NameControlsByTheirLabels(const Window& top, const WindowMirror& mirror);

} // namespace platform::qt
