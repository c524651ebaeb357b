/*
 * Shows a report list view control and its header as one Qt widget: the layer's CListCtrl paints
 * itself through a PainterTarget, which draws cells, header items and group headers with QPainter
 * and the widget's style. Texts in the list's own font and rendered header items are kept in the
 * widget's TextCache, so a repeated paint draws cached pictures instead of shaping text again.
 * Changes from the layer arrive through Refresh, which repaints at once and brings the overlaid
 * scroll bars up to date once per batch from Qt's loop. Mouse, wheel and context-menu input goes
 * back as posted window messages, and scroll bar moves and sideways wheel turns as posted Scroll
 * calls. The header's own widget is an inert placeholder whose changes repaint the list.
 */
#include "platform/qt/list_view_widget.h"

#include "platform/qt/accessibility.h"
#include "platform/qt/control_adapters.h"
#include "platform/qt/conversions.h"
#include "platform/qt/text.h"
#include "platform/qt/window_mirror.h"
#include "platform/ui/gdi.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_queue.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <vector>

namespace platform::qt
{

namespace
{

// Pixels kept clear on each side of a cell's text.
constexpr int kCellPadding = 6;

// Grid lines, group headers and their rules: light colours for a light
// scheme, their counterparts for a dark one.
struct ListLook
{
    QColor gridLine;
    QColor groupText;
    QColor groupRule;
};

// Chosen anew for each PainterTarget, so a change of scheme shows from the next paint on.
ListLook LookOfScheme()
{
    if (SysColorsDark())
        return {QColor(0x50, 0x50, 0x50), QColor(0x9c, 0xc4, 0xff), QColor(0x3c, 0x50, 0x70)};
    return {QColor(0xd8, 0xd8, 0xd8), QColor(0x1e, 0x39, 0x87), QColor(0xc0, 0xd0, 0xe8)};
}

// A null cell font means the list's own font. An empty face keeps the family and a height of zero
// or less keeps the size; weight 600 or more is bold.
QFont FontOf(const CellFont* cell, const QFont& base)
{
    if (!cell)
        return base;
    QFont font = base;
    if (!cell->face.empty())
        font.setFamily(ToQString(cell->face));
    if (cell->height > 0)
        font.setPixelSize(cell->height);
    font.setBold(cell->weight >= 600);
    font.setItalic(cell->italic);
    font.setUnderline(cell->underline);
    return font;
}

// Every alignment is centred vertically; any format other than right or centre is left-aligned.
Qt::Alignment AlignmentOf(int format)
{
    switch (format & LVCFMT_JUSTIFYMASK)
    {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// A header caption wider than its item starts at the item's left edge and
// ends in "...", as a column header does on the desktop, rather than losing
// its first letters under right or centred alignment.
void FitHeaderText(QStyleOptionHeader& option, const QWidget& widget)
{
    // The room is the style's label rectangle less the header margin. With a label 80 wide and a
    // margin of 4, a 90-pixel caption is elided to fit 76 and left-aligned; a caption that fits
    // keeps its alignment. Negative room is treated as 0.
    const QStyle& style = *widget.style();
    const int margin = style.pixelMetric(QStyle::PM_HeaderMargin, &option, &widget);
    const int available =
        style.subElementRect(QStyle::SE_HeaderLabel, &option, &widget).width() - margin;
    const QFontMetrics metrics(widget.font());
    if (metrics.horizontalAdvance(option.text) <= available)
        return;
    option.text = metrics.elidedText(option.text, Qt::ElideRight, std::max(available, 0));
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
}

// Draws what the list's paint pass hands over.
class PainterTarget final : public PaintTarget
{
public:
    // The base font's metrics are measured once per paint; UseFont empties the cache only when the
    // widget's font has changed.
    PainterTarget(QPainter& target, QWidget& surface, TextCache& textCache, bool withGridLines)
        : painter(target), widget(surface), cache(textCache), gridLines(withGridLines),
          look(LookOfScheme()), baseFont(surface.font()), baseMetrics(baseFont)
    {
        textCache.UseFont(baseFont);
    }

    void Cell(const PaintedCell& cell) override
    {
        // The background is filled at once, but grid lines are only gathered here and drawn in
        // Finish, after every cell.
        const QRect rect = ToQRect(cell.rect);
        painter.fillRect(rect, ToQColor(cell.backColour));
        if (gridLines && !rect.isEmpty())
            AddGridLines(rect);
        int textLeft = rect.left();
        if (cell.checkState >= 0)
        {
            const QRect box = ToQRect(CheckBoxRect(cell.rect));
            if (box.right() < rect.right())
            {
                QStyleOptionButton option;
                option.initFrom(&widget);
                option.rect = box;
                option.state = QStyle::State_Enabled |
                               (cell.checkState ? QStyle::State_On : QStyle::State_Off);
                widget.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter,
                                              &widget);
            }
            // The text starts after the check box even when the box does not fit and was not
            // drawn.
            textLeft = box.right() + 1;
        }
        if (cell.text.empty())
            return;
        // The width left for text: a cell from x 0 to 99 with no check box has 100 - 2 * 6 = 88
        // pixels.
        const int available = rect.right() + 1 - textLeft - 2 * kCellPadding;
        if (available <= 0)
            return;
        const QFont* font = &baseFont;
        const QFontMetrics* metrics = &baseMetrics;
        std::optional<QFont> cellFont;
        std::optional<QFontMetrics> cellMetrics;
        if (cell.font)
        {
            cellFont.emplace(FontOf(cell.font, baseFont));
            cellMetrics.emplace(*cellFont);
            font = &*cellFont;
            metrics = &*cellMetrics;
        }
        // Texts of the list's own font are shaped once and kept: a grid
        // repeats the same few texts in every paint.
        QString text = ToQString(cell.text);
        // Only cells in the base font use the cache, whose texts are all shaped with that font.
        ShapedText* shaped = cell.font ? nullptr : cache.Find(text, *metrics);
        int width = shaped ? shaped->width : metrics->horizontalAdvance(text);
        if (width > available)
        {
            // An elided text is a different string, so its width and cache entry are looked up
            // again.
            text = metrics->elidedText(text, Qt::ElideRight, available);
            shaped = cell.font ? nullptr : cache.Find(text, *metrics);
            width = shaped ? shaped->width : metrics->horizontalAdvance(text);
        }
        int x = textLeft + kCellPadding;
        // Right-aligned text ends one padding short of the cell's edge; centred text is centred
        // between textLeft and the edge with no padding. For a cell from 0 to 99 and text 40 wide,
        // right gives x = 100 - 6 - 40 = 54 and centre gives (100 - 40) / 2 = 30.
        switch (cell.format & LVCFMT_JUSTIFYMASK)
        {
        case LVCFMT_RIGHT:
            x = rect.right() + 1 - kCellPadding - width;
            break;
        case LVCFMT_CENTER:
            x = textLeft + (rect.right() + 1 - textLeft - width) / 2;
            break;
        default:
            break;
        }
        // The line of text is centred vertically in the cell.
        const int top = rect.top() + (rect.height() - metrics->height()) / 2;
        // The cached picture has one pixel to spare on its left, so it is placed one pixel left of
        // x to put the text where drawText would.
        if (shaped)
            painter.drawImage(QPoint(x - 1, top),
                              cache.Picture(*shaped, ToQColor(cell.textColour).rgb(),
                                            ToQColor(cell.backColour).rgb(), *metrics,
                                            widget.devicePixelRatioF()));
        else
        {
            // currentFont spares a setFont for runs of base-font cells; a cell's own font is
            // always set and clears currentFont, so the next base-font cell sets its font again.
            if (font != currentFont || cell.font)
            {
                painter.setFont(*font);
                currentFont = cell.font ? nullptr : font;
            }
            painter.setPen(ToQColor(cell.textColour));
            // drawText at a point places the baseline there, hence top plus the ascent.
            painter.drawText(QPoint(x, top + metrics->ascent()), text);
        }
    }

    // Focus rectangles go over the grid lines: both are drawn once the
    // cells are.
    void FocusRect(const RECT& r) override { focusRects.push_back(ToQRect(r)); }

    // Draws the grid lines and focus rectangles gathered from the cells.
    void Finish()
    {
        // One-pixel fills, one per run of touching cells: much cheaper than
        // stroked lines or two fills per cell.
        for (const QRect& line : verticalLines)
            painter.fillRect(line, look.gridLine);
        // Cleared after drawing so the gathered lines are drawn once.
        for (const QRect& line : horizontalLines)
            painter.fillRect(line, look.gridLine);
        verticalLines.clear();
        horizontalLines.clear();
        // The focus rectangle is a dotted line in the window text colour, drawn one pixel in from
        // the right and bottom so it stays inside the rectangle.
        QPen pen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (const QRect& rect : focusRects)
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        focusRects.clear();
    }

    void EmptyText(std::u16string_view text, const RECT& r) override
    {
        // The painter's font changes here, so currentFont is reset for the cells that follow.
        painter.setFont(widget.font());
        currentFont = nullptr;
        painter.setPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
        // Line breaks in the markup start new lines, each centred.
        painter.drawText(ToQRect(r), Qt::AlignCenter, ToQString(text));
    }

    void HeaderItem(int, const RECT& r, std::u16string_view text, int format) override
    {
        QStyleOptionHeader option;
        option.initFrom(&widget);
        option.rect = ToQRect(r);
        option.textAlignment = AlignmentOf(format);
        option.state |= QStyle::State_Raised | QStyle::State_Horizontal;
        option.orientation = Qt::Horizontal;
        // HDF_SORTUP is checked before HDF_SORTDOWN, so a format with both shows an upward arrow.
        option.sortIndicator = (format & HDF_SORTUP)     ? QStyleOptionHeader::SortUp
                               : (format & HDF_SORTDOWN) ? QStyleOptionHeader::SortDown
                                                         : QStyleOptionHeader::None;
        option.text = ToQString(text);
        // The item comes from the cache, keyed on everything in the option that changes its look.
        painter.drawPixmap(option.rect.topLeft(), cache.HeaderPicture(option, widget));
    }

    void GroupHeader(int, const RECT& r, std::u16string_view header, UINT state) override
    {
        const QRect rect = ToQRect(r);
        const QColor blue = look.groupText;
        int textLeft = rect.left() + kCellPadding;
        if (state & LVGS_COLLAPSIBLE)
        {
            // The collapse button: pointing right while the group is
            // collapsed, down while it is open.
            const QRect button = ToQRect(GroupButtonRect(r));
            QStyleOption option;
            option.initFrom(&widget);
            option.rect = button.adjusted(1, 1, -1, -1);
            option.palette.setColor(QPalette::ButtonText, blue);
            option.palette.setColor(QPalette::WindowText, blue);
            widget.style()->drawPrimitive((state & LVGS_COLLAPSED) ? QStyle::PE_IndicatorArrowRight
                                                                   : QStyle::PE_IndicatorArrowDown,
                                          &option, &painter, &widget);
            // The text then starts after the button plus kPartMargin.
            textLeft = button.right() + 1 + kPartMargin;
        }
        QFont font = widget.font();
        font.setBold(true);
        painter.setFont(font);
        currentFont = nullptr;
        const QFontMetrics metrics(font);
        painter.setPen(blue);
        // The text is cut off one padding short of the row's right edge; a row too narrow gives a
        // width of 0.
        const QRect textRect(textLeft, rect.top(),
                             std::max(0, rect.right() - kCellPadding - textLeft), rect.height());
        const QString text =
            metrics.elidedText(ToQString(header), Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        // A rule from the text to the right end, through its middle.
        const int textWidth = metrics.horizontalAdvance(text);
        const int lineY = rect.top() + rect.height() / 2;
        const int lineLeft = textLeft + textWidth + kCellPadding;
        // The rule is drawn only when there is room between the text and 4 pixels short of the
        // right edge.
        if (lineLeft < rect.right() - 4)
        {
            painter.setPen(look.groupRule);
            painter.drawLine(lineLeft, lineY, rect.right() - 4, lineY);
        }
    }

private:
    // The right and bottom edges of a cell join the line of the cell
    // before it in the same column or row when they touch.
    void AddGridLines(const QRect& rect)
    {
        // The nearest earlier vertical line at the same x is extended when it ends just above this
        // cell. Cells at x 0 to 99 with rows 0 to 19 and 20 to 39 give one line at x 99 from 0 to
        // 39.
        const QRect right(rect.right(), rect.top(), 1, rect.height());
        auto column = std::find_if(verticalLines.rbegin(), verticalLines.rend(),
                                   [&](const QRect& line) { return line.x() == right.x(); });
        if (column != verticalLines.rend() && column->bottom() + 1 == right.top())
            column->setBottom(right.bottom());
        else
            verticalLines.push_back(right);
        const QRect bottom(rect.left(), rect.bottom(), rect.width(), 1);
        // Only the last horizontal line is tried, so cells painted left to right along a row merge
        // into one line across it.
        if (!horizontalLines.empty() && horizontalLines.back().y() == bottom.y() &&
            horizontalLines.back().right() + 1 == bottom.left())
            horizontalLines.back().setRight(bottom.right());
        else
            horizontalLines.push_back(bottom);
    }

    QPainter& painter;
    QWidget& widget;
    TextCache& cache;
    bool gridLines;
    ListLook look;
    std::vector<QRect> verticalLines;
    std::vector<QRect> horizontalLines;
    std::vector<QRect> focusRects;
    const QFont baseFont;
    const QFontMetrics baseMetrics;
    const QFont* currentFont = nullptr;
};

WPARAM KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

} // namespace

// Both caches were drawn with the old font, so both are emptied when it changes.
void TextCache::UseFont(const QFont& newFont)
{
    if (newFont == font)
        return;
    font = newFont;
    entries.clear();
    headerPictures.clear();
}

const QPixmap& TextCache::HeaderPicture(const QStyleOptionHeader& option, QWidget& widget)
{
    const qreal ratio = widget.devicePixelRatioF();
    // The key joins the caption with the item's size, alignment, sort arrow, state and pixel ratio
    // (times 100), each after a "|".
    QString key = option.text;
    for (const qint64 part :
         {qint64(option.rect.width()), qint64(option.rect.height()), qint64(option.textAlignment),
          qint64(option.sortIndicator), qint64(option.state), qint64(ratio * 100)})
        key += QLatin1Char('|') + QString::number(part);
    if (auto it = headerPictures.constFind(key); it != headerPictures.constEnd())
        return it.value();
    // A full cache is emptied at once rather than losing entries one at a time.
    if (headerPictures.size() >= kMaxHeaderPictures)
        headerPictures.clear();
    // The pixmap is sized in device pixels and starts transparent, so only what the style draws
    // shows over the list.
    QPixmap picture(option.rect.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        QStyleOptionHeader placed = option;
        // The item is drawn at the pixmap's origin and fitted to its own width, so the eliding is
        // part of the cached picture.
        placed.rect = QRect(QPoint(0, 0), option.rect.size());
        FitHeaderText(placed, widget);
        widget.style()->drawControl(QStyle::CE_Header, &placed, &painter, &widget);
    }
    return headerPictures.insert(key, std::move(picture)).value();
}

ShapedText* TextCache::Find(const QString& text, const QFontMetrics& metrics)
{
    // Entries are keyed by text alone; the metrics only measure the width of a new entry, and the
    // single font is kept the same by UseFont.
    auto it = entries.find(text);
    if (it != entries.end())
        return &it.value();
    // As with header pictures, a full cache is emptied whole.
    if (entries.size() >= kMaxEntries)
        entries.clear();
    ShapedText shaped;
    shaped.text.setText(text);
    shaped.text.setTextFormat(Qt::PlainText);
    // Shaped once with the cache's font, with no transform, for drawing as static text.
    shaped.text.prepare(QTransform(), font);
    shaped.width = metrics.horizontalAdvance(text);
    return &entries.insert(text, std::move(shaped)).value();
}

const QImage& TextCache::Picture(ShapedText& shaped, QRgb text, QRgb back,
                                 const QFontMetrics& metrics, qreal pixelRatio)
{
    // A picture is reused only for the same text colour, background and pixel ratio.
    for (const ShapedText::Picture& picture : shaped.pictures)
        if (picture.text == text && picture.back == back &&
            picture.image.devicePixelRatio() == pixelRatio)
            return picture.image;
    // Two pixels wider than the text, one on each side, and one line high.
    const QSize size(shaped.width + 2, metrics.height());
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // Filled with the opaque background colour, so the picture covers the cell exactly as the
    // cell's own fill does.
    image.fill(back);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(text));
        painter.drawStaticText(QPoint(1, 0), shaped.text);
    }
    ShapedText::Picture picture{text, back, std::move(image)};
    // A text seen over more backgrounds than kept replaces its oldest.
    if (shaped.pictures.size() < kPicturesPerText)
    {
        shaped.pictures.push_back(std::move(picture));
        return shaped.pictures.back().image;
    }
    // nextPicture cycles through the slots, so the picture replaced is always the oldest.
    ShapedText::Picture& replaced = shaped.pictures[shaped.nextPicture];
    shaped.nextPicture = (shaped.nextPicture + 1) % kPicturesPerText;
    replaced = std::move(picture);
    return replaced.image;
}

ListViewWidget::ListViewWidget(HWND handle, WindowMirror& windowMirror, QWidget* parent)
    : QWidget(parent), hwnd(handle), mirror(windowMirror),
      vertical(new QScrollBar(Qt::Vertical, this)), horizontal(new QScrollBar(Qt::Horizontal, this))
{
    // Both bars stay hidden until SyncScrollBar finds content that does not fit.
    horizontal->hide();
    vertical->hide();
    // A scroll bar moved by the user scrolls the layer's list, which then
    // tells this widget what to show.
    for (QScrollBar* bar : {horizontal, vertical})
        QObject::connect(bar, &QScrollBar::valueChanged,
                         [this, across = bar == horizontal](int value)
                         {
                             // While SyncScrollBar sets the bars to the layer's position, their
                             // own signals must not post a scroll back.
                             if (syncing)
                                 return;
                             this->mirror.PostToWindow(
                                 this->hwnd,
                                 [value, across](Window& window)
                                 {
                                     auto& list = static_cast<CListCtrl&>(window);
                                     // Scroll takes a distance, so the bar's value is turned into
                                     // a move from the current position: ScrollY 40 with the bar
                                     // at 100 gives Scroll(0, 60).
                                     if (across)
                                         list.Scroll(value - list.ScrollX(), 0);
                                     else
                                         list.Scroll(0, value - list.ScrollY());
                                 });
                         });
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Every paint fills the whole widget first, so Qt need not erase it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CListCtrl* ListViewWidget::List() const
{
    return dynamic_cast<CListCtrl*>(FromHandle(hwnd));
}

// The visible bars are left out, so repainting the rows does not paint over them.
QRegion ListViewWidget::RowsArea() const
{
    QRegion area(rect());
    for (const QScrollBar* bar : {vertical, horizontal})
        if (bar->isVisible())
            area -= bar->geometry();
    return area;
}

void ListViewWidget::Refresh()
{
    // Filling a list changes it once per cell: the scroll bar follows once
    // per batch, from Qt's loop.
    update(RowsArea());
    // Only one sync is queued at a time; later changes before it runs are covered by it.
    if (scrollBarDue)
        return;
    scrollBarDue = true;
    QMetaObject::invokeMethod(
        this,
        [this]
        {
            scrollBarDue = false;
            SyncScrollBar();
            ListViewChanged(*this);
        },
        Qt::QueuedConnection);
}

void ListViewWidget::SyncScrollBar()
{
    CListCtrl* list = List();
    if (!list)
        return;
    // The bars lie over the edges of the list's area, as the list knows
    // nothing of them.
    const int barWidth = vertical->sizeHint().width();
    const int barHeight = horizontal->sizeHint().height();
    const int header = list->HeaderHeight();
    // Width is checked against the full widget, and the height left for rows then allows for a
    // horizontal bar.
    const bool wide = list->ContentWidth() > width();
    const int body = height() - header - (wide ? barHeight : 0);
    // With height 300, a 24-pixel header and a 16-pixel bar, a wide list has body 260; content 500
    // high then gives a range of 0 to 240 with a page of 260.
    const bool tall = list->ContentHeight() > body && body > 0;
    // Setting range and value below fires valueChanged; this flag keeps those from being posted
    // back to the layer.
    syncing = true;
    if (tall)
    {
        vertical->setGeometry(width() - barWidth, header, barWidth, body);
        vertical->setRange(0, list->ContentHeight() - body);
        vertical->setPageStep(body);
        vertical->setSingleStep(list->RowHeight());
        vertical->setValue(list->ScrollY());
        vertical->show();
    }
    else
    {
        vertical->hide();
    }
    // The horizontal bar stops short of a vertical bar; with no room left across, it is hidden.
    const int across = width() - (tall ? barWidth : 0);
    if (wide && across > 0)
    {
        horizontal->setGeometry(0, height() - barHeight, across, barHeight);
        horizontal->setRange(0, std::max(0, list->ContentWidth() - across));
        horizontal->setPageStep(across);
        horizontal->setSingleStep(20);
        horizontal->setValue(list->ScrollX());
        horizontal->show();
    }
    else
    {
        horizontal->hide();
    }
    syncing = false;
}

void ListViewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CListCtrl* list = List();
    if (!list)
        return;
    // The list's background colour is the base for rows, header and empty space alike.
    painter.fillRect(rect(), ToQColor(list->GetBkColor()));
    if (list->HeaderHeight() > 0)
    {
        // The part of the header right of the last column.
        QStyleOptionHeader filler;
        filler.initFrom(this);
        // The end of the last column on screen: content 500 wide scrolled by 100 in a widget 600
        // wide leaves a filler from 400 that is 200 wide.
        const int right = list->ContentWidth() - list->ScrollX();
        filler.rect = QRect(right, 0, std::max(0, width() - right), list->HeaderHeight());
        filler.position = QStyleOptionHeader::End;
        // Saved and restored around the style's drawing, so the painter reaches the list's own
        // paint pass unchanged.
        painter.save();
        style()->drawControl(QStyle::CE_HeaderEmptyArea, &filler, &painter, this);
        painter.restore();
    }
    {
        // The target lives only for the list's paint pass and Finish, which draws its gathered
        // grid lines and focus rectangles over the cells.
        PainterTarget target(painter, *this, textCache,
                             (list->GetExtendedStyle() & LVS_EX_GRIDLINES) != 0);
        list->Paint(&target);
        target.Finish();
    }
    // A header item being dragged to a new place follows the mouse.
    if (const int dragged = list->GetHeaderCtrl()->DraggingItem(); dragged >= 0)
    {
        // The dragged item is drawn sunken and 70% opaque, centred on the last x the mouse
        // reached, over the header.
        const CHeaderCtrl& header = *list->GetHeaderCtrl();
        const int itemWidth = header.ItemWidth(dragged);
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = QRect(dragX - itemWidth / 2, 0, itemWidth, list->HeaderHeight());
        option.text = ToQString(header.ItemText(dragged));
        option.textAlignment = AlignmentOf(header.ItemFormat(dragged));
        option.state |= QStyle::State_Sunken | QStyle::State_Horizontal;
        FitHeaderText(option, *this);
        painter.save();
        painter.setOpacity(0.7);
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        painter.restore();
    }
    // The corner square where both bars meet is filled with the window colour.
    if (vertical->isVisible() && horizontal->isVisible())
        painter.fillRect(
            QRect(vertical->x(), horizontal->y(), vertical->width(), horizontal->height()),
            palette().window());
    // WS_BORDER and WS_EX_CLIENTEDGE both give the same one-pixel frame.
    if ((list->GetStyle() & WS_BORDER) || (list->GetExStyle() & WS_EX_CLIENTEDGE))
    {
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ListViewWidget::PostMouse(UINT message, const QMouseEvent& event)
{
    // The position is in widget coordinates; wParam carries the buttons held and the Shift and
    // Control keys.
    const QPoint p = event.position().toPoint();
    PostMessage(hwnd, message, KeyFlags(event.buttons(), event.modifiers()),
                MakePointParam(p.x(), p.y()));
}

void ListViewWidget::mousePressEvent(QMouseEvent* event)
{
    // Any button takes the focus; only the left and right buttons reach the layer.
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        PostMouse(WM_LBUTTONDOWN, *event);
    else if (event->button() == Qt::RightButton)
        PostMouse(WM_RBUTTONDOWN, *event);
}

void ListViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PostMouse(WM_LBUTTONDBLCLK, *event);
    else if (event->button() == Qt::RightButton)
        PostMouse(WM_RBUTTONDOWN, *event);
}

void ListViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    UpdateCursor(event->position().toPoint());
    // Moves reach the layer only while the left button is held; without it they only update the
    // cursor. During a header drag, the header strip repaints so the dragged item follows.
    if (event->buttons() & Qt::LeftButton)
    {
        PostMouse(WM_MOUSEMOVE, *event);
        dragX = event->position().toPoint().x();
        if (CListCtrl* list = List(); list && list->GetHeaderCtrl()->DraggingItem() >= 0)
            update(0, 0, width(), list->HeaderHeight());
    }
}

void ListViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PostMouse(WM_LBUTTONUP, *event);
    else if (event->button() == Qt::RightButton)
        PostMouse(WM_RBUTTONUP, *event);
}

void ListViewWidget::wheelEvent(QWheelEvent* event)
{
    // Shift or a sideways turn scrolls the columns by half the angle, and against it: a delta of
    // 120 gives Scroll(-60, 0).
    if (event->modifiers() & Qt::ShiftModifier || event->angleDelta().x() != 0)
    {
        // Sideways: the columns scroll.
        const int delta =
            event->angleDelta().x() != 0 ? event->angleDelta().x() : event->angleDelta().y();
        mirror.PostToWindow(hwnd, [delta](Window& window)
                            { static_cast<CListCtrl&>(window).Scroll(-delta / 2, 0); });
        event->accept();
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    const int delta = event->angleDelta().y();
    // The signed delta goes in the high word of wParam and the key flags in the low word; the
    // position is in screen coordinates, not widget ones.
    PostMessage(hwnd, WM_MOUSEWHEEL,
                MAKEWPARAM(static_cast<unsigned>(KeyFlags(event->buttons(), event->modifiers())),
                           static_cast<unsigned>(static_cast<std::int16_t>(delta))),
                MakePointParam(global.x(), global.y()));
    event->accept();
}

void ListViewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu asked for from the keyboard has no pointer position, so it is sent as (-1, -1).
    const LPARAM where = event->reason() == QContextMenuEvent::Keyboard
                             ? MakePointParam(-1, -1)
                             : MakePointParam(event->globalPos().x(), event->globalPos().y());
    PostMessage(hwnd, WM_CONTEXTMENU, hwnd.id, where);
}

void ListViewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new size can show or hide either bar, so the bars are brought up to date at once rather
    // than queued.
    SyncScrollBar();
}

void ListViewWidget::UpdateCursor(const QPoint& point)
{
    CListCtrl* list = List();
    // The split cursor shows only over a divider between header items; below the header, or with
    // no list, the cursor is reset.
    if (!list || point.y() >= list->HeaderHeight())
    {
        unsetCursor();
        return;
    }
    HDHITTESTINFO hit{.pt = POINT{point.x(), point.y()}};
    list->GetHeaderCtrl()->HitTest(hit);
    if (hit.flags & HHT_ONDIVIDER)
        setCursor(Qt::SplitHCursor);
    else
        unsetCursor();
}

bool ListViewWidget::event(QEvent* event)
{
    // The list supplies the text for the point under the pointer; an empty text hides any tooltip
    // showing. The event is always consumed, so Qt shows no tooltip of its own.
    if (event->type() == QEvent::ToolTip)
    {
        auto* help = static_cast<QHelpEvent*>(event);
        CListCtrl* list = List();
        const std::u16string text =
            list ? list->GetToolTipText(POINT{help->pos().x(), help->pos().y()}) : u"";
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), ToQString(text), this);
        return true;
    }
    if (event->type() == QEvent::FocusIn)
    {
        // A reader is told which cell has the focus as the list takes it.
        const bool handled = QWidget::event(event);
        accessibleSnapshot.focusRow = -2;
        ListViewChanged(*this);
        return handled;
    }
    return QWidget::event(event);
}

// ---- adapters ---------------------------------------------------------------

namespace
{

class ListViewAdapter final : public ControlAdapter
{
public:
    QWidget* Make(Window& window, QWidget* parent, WindowMirror& mirror) override
    {
        auto* widget = new ListViewWidget(window.Handle(), mirror, parent);
        if (auto* list = dynamic_cast<CListCtrl*>(&window))
        {
            // Rows and header as tall as the screen font needs.
            const QFontMetrics metrics(widget->font());
            // Rows and header take their heights from the widget's font: a font 16 pixels high
            // gives rows of 22 and a header of 26.
            list->SetRowHeight(metrics.height() + 6);
            list->SetHeaderHeight(metrics.height() + 10);
        }
        return widget;
    }
    void SyncContent(Window&, QWidget& widget) override
    {
        static_cast<ListViewWidget&>(widget).Refresh();
    }
};

// The header lies over the list and is painted by it: its own widget is
// only a placeholder that takes no input.
class HeaderAdapter final : public ControlAdapter
{
public:
    QWidget* Make(Window&, QWidget* parent, WindowMirror&) override
    {
        auto* widget = new QWidget(parent);
        // Input passes through to the list widget, which paints and hit-tests the header itself.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget->setAttribute(Qt::WA_NoSystemBackground);
        return widget;
    }
    void SyncContent(Window&, QWidget& widget) override
    {
        // The list view widget is the placeholder's parent, so any change to the header repaints
        // the list through Refresh.
        if (auto* list = dynamic_cast<ListViewWidget*>(widget.parentWidget()))
            list->Refresh();
    }
    void SyncText(Window& window, QWidget& widget) override { SyncContent(window, widget); }
};

} // namespace

std::unique_ptr<ControlAdapter> MakeListViewAdapter()
{
    return std::make_unique<ListViewAdapter>();
}

std::unique_ptr<ControlAdapter> MakeHeaderAdapter()
{
    return std::make_unique<HeaderAdapter>();
}

} // namespace platform::qt
