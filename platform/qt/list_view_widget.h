// The report list view on screen: the layer's list paints itself through
// its custom-draw stages into a QPainter (cell colours, fonts, grid lines,
// focus rectangle, header, group headers, empty text); mouse, wheel and
// context-menu input goes back to the list as its messages, in client
// coordinates, through the message loop.
#pragma once

#include "platform/ui/win_types.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QStaticText>
#include <QWidget>

#include <vector>

class QFontMetrics;
class QStyleOptionHeader;
class QScrollBar;

namespace platform
{
class CListCtrl;
}

namespace platform::qt
{

class WindowMirror;

// A text shaped in the list's font, and drawn over the few backgrounds it
// appeared on: a grid cell's text sits on a plain background, so a ready
// picture of it is copied instead of blending its glyphs in every paint.
struct ShapedText
{
    struct Picture
    {
        QRgb text = 0;
        QRgb back = 0;
        QImage image;
    };
    QStaticText text;
    int width = 0;
    std::vector<Picture> pictures;
    std::size_t nextPicture = 0;
};

// Texts shaped in the list's font and header items drawn in it, kept
// between paints (bounded).
class TextCache
{
public:
    // Empties the cache when the font differs from the last one used.
    void UseFont(const QFont& font);
    ShapedText* Find(const QString& text, const QFontMetrics& metrics);
    // The text drawn in `text` over `back`, one pixel of background on each
    // side; as tall as a line of the font.
    const QImage& Picture(ShapedText& shaped, QRgb text, QRgb back, const QFontMetrics& metrics,
                          qreal pixelRatio);
    // A header item as the widget's style draws it for `option` (its rect
    // gives the size; a title too wide is fitted), drawn once per look.
    const QPixmap& HeaderPicture(const QStyleOptionHeader& option, QWidget& widget);

private:
    static constexpr int kMaxEntries = 2048;
    static constexpr int kMaxHeaderPictures = 256;
    static constexpr std::size_t kPicturesPerText = 3;
    QFont font;
    QHash<QString, ShapedText> entries;
    QHash<QString, QPixmap> headerPictures;
};

class ListViewWidget final : public QWidget
{
public:
    ListViewWidget(HWND hwnd, WindowMirror& mirror, QWidget* parent);

    // Repaints, and brings the scroll bar in line with the list (and screen
    // readers with its rows and focus) soon after.
    void Refresh();

    CListCtrl* List() const;

    // What screen readers were last told of the list.
    struct AccessibleSnapshot
    {
        int rows = -1;
        int columns = -1;
        int focusRow = -1;
        int focusColumn = -1;
        int selectedRow = -1;
    };
    AccessibleSnapshot accessibleSnapshot;

    // The list without its scroll bars: what a change of its rows repaints.
    // The scroll bars repaint themselves when they move.
    QRegion RowsArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void PostMouse(UINT message, const QMouseEvent& event);
    void UpdateCursor(const QPoint& point);
    void SyncScrollBar();

    HWND hwnd;
    WindowMirror& mirror;
    QScrollBar* vertical;
    QScrollBar* horizontal;
    TextCache textCache;
    bool syncing = false;
    bool scrollBarDue = false;
    int dragX = 0; // the mouse while a header item is dragged
};

} // namespace platform::qt
