/*
 * Draws the cells of a grid whose text is a single plain line, keeping each shown text as a
 * prepared static text so a repaint lays nothing out again. paint sends a cell to the style's own
 * drawing unless the style is Fusion, the cell is left-aligned and vertically centred, left to
 * right and not being edited, and its model sets no font, colour, alignment, check state or icon.
 * shown lays out and elides each text once for a given room, wrap mode and elide mode, and hands
 * texts that wrap or hold control characters back to the style. All cached entries belong to one
 * font at a time. CellDisplayText cuts long texts before any of this sees them.
 */
#include "table/CellPainter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <array>

namespace {
// Wider than any cell in the narrowest font.
constexpr qsizetype ShownCharacters = 256;
// Enough for every text of both views at once, and of a few calculations before.
constexpr qsizetype KeptTexts = 512;

// The item drawing this class reproduces is the one of the styles built on QCommonStyle that
// keep its view item panel and text: Fusion, the default where there is no desktop style.
bool drawnLikeFusion(const QStyle *style) {
    // Only a style named Fusion, in any letter case, is drawn here; every other name goes to the
    // base drawing.
    return style->name().compare(u"fusion", Qt::CaseInsensitive) == 0;
}

// Text the style would lay out over several lines, with tab stops or as text variants.
bool isPlainLine(const QString &text) {
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // C0 controls (tab and newline among them), DEL, C1 controls and the line and paragraph
        // separators make a text not plain.
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029)
            return false;
    }
    // A text whose direction is judged right to left goes to the style as well.
    return !text.isRightToLeft();
}

} // namespace

QString CellDisplayText(const QString &text) {
    // A text of 256 characters or fewer comes back unchanged.
    if (text.size() <= ShownCharacters)
        return text;
    // For a 300-character text, 255 characters are kept and "…" makes 256; if the 255th is a high
    // surrogate, 254 are kept so a surrogate pair is not split.
    qsizetype kept = ShownCharacters - 1;
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + u'…';
}

void RedrawCellText(QPainter *painter, const QRect &cell, const QFont &font,
                    const QColor &background, const QColor &textColor, const QString &text) {
    painter->save();
    // The clip keeps a text longer than the cell out of its neighbours.
    painter->setClipRect(cell);
    painter->fillRect(cell, background);
    painter->setPen(textColor);
    painter->setFont(font);
    painter->drawText(cell.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      CellDisplayText(text));
    painter->restore();
}

const CellTextDelegate::Shown &CellTextDelegate::shown(const QString &text, const QFont &font,
                                                       const QRect &room, bool wrap,
                                                       Qt::TextElideMode mode) const {
    // The whole cache is dropped when the font changes or when it reaches 512 entries, since every
    // entry's layout depends on the font.
    if (font != m_font || m_shown.size() >= KeptTexts) {
        m_shown.clear();
        m_font = font;
    }
    // Width and height take 20 bits each, wrap bit 40 and the elide mode bit 41 up; a 100×20 room,
    // no wrap and mode 1 give 100 | 20<<20 | 1<<41.
    const qint64 shape = qint64(room.width() & 0xfffff) | qint64(room.height() & 0xfffff) << 20 |
                         qint64(wrap) << 40 | qint64(mode) << 41;
    const std::pair<QString, qint64> key{text, shape};
    if (const auto found = m_shown.constFind(key); found != m_shown.constEnd())
        return *found;
    Shown entry;
    entry.plain = isPlainLine(text);
    if (entry.plain) {
        // Laid out as the style lays it out: lines as wide as the text's room, as many as
        // the cell's height takes and one more.
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(room.width());
        // A plain text reaches a second line only under word wrap; with manual wrap the first line
        // takes all of it.
        const bool secondLine = layout.createLine().isValid();
        layout.endLayout();
        // A text broken over lines is the style's to shorten and place.
        entry.plain = !secondLine;
        entry.height = qRound(line.height());
        // Only a line wider than its room is elided, with the view's elide mode.
        const bool elided = line.naturalTextWidth() > room.width();
        entry.text.setText(elided ? QFontMetrics(font).elidedText(text, mode, room.width()) : text);
        entry.text.setTextFormat(Qt::PlainText);
        // Prepared with the font and an identity transform, so that drawing it at paint time needs
        // no layout.
        entry.text.prepare(QTransform(), font);
    }
    // The reference points into the hash, so it holds only until the next call to shown, which may
    // clear or grow it.
    return *m_shown.insert(key, entry);
}

void CellTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const Qt::Alignment align = option.displayAlignment;
    // AlignAbsolute is masked off so that it does not change the test; only left and vertically
    // centred cells are drawn here.
    const bool leftCentred =
        (align & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) == Qt::AlignLeft &&
        (align & Qt::AlignVertical_Mask) == Qt::AlignVCenter;
    if (!drawnLikeFusion(style) || !leftCentred || option.direction != Qt::LeftToRight ||
        (option.state & QStyle::State_Editing)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    std::array<QModelRoleData, 7> roles{
        QModelRoleData(Qt::DisplayRole),       QModelRoleData(Qt::BackgroundRole),
        QModelRoleData(Qt::FontRole),          QModelRoleData(Qt::ForegroundRole),
        QModelRoleData(Qt::TextAlignmentRole), QModelRoleData(Qt::CheckStateRole),
        QModelRoleData(Qt::DecorationRole)};
    index.multiData(roles);
    // Roles from the third on (font, foreground, alignment, check state, decoration) send the cell
    // to the style if set; display and background are handled below.
    if (std::any_of(roles.begin() + 2, roles.end(),
                    [](const QModelRoleData &r) { return r.data().isValid(); })) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QVariant &display = roles[0].data();
    const QString text =
        display.isValid() && !display.isNull() ? displayText(display, option.locale) : QString();
    // The text is inset on each side by the focus frame's horizontal margin plus one pixel.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect &cell = option.rect;
    const QRect textRect = cell.adjusted(margin, 0, -margin, 0);
    const Shown *line = text.isEmpty() ? nullptr
                                       : &shown(text, option.font, textRect,
                                                option.features & QStyleOptionViewItem::WrapText,
                                                option.textElideMode);
    // A text that wrapped onto a second line goes to the style to be shortened and placed.
    if (line && !line->plain) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setClipRect(cell);
    // The fill's colour group follows the widget's enabled state when there is a widget, and
    // otherwise the option's.
    QPalette::ColorGroup group =
        (widget ? widget->isEnabled() : bool(option.state & QStyle::State_Enabled))
            ? QPalette::Normal
            : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    // A plain cell's text room is the whole cell, so the highlight covers it either way.
    if (selected && style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &option, widget)) {
        painter->fillRect(cell, option.palette.brush(group, QPalette::Highlight));
    } else {
        if (const QVariant &background = roles[1].data(); background.isValid()) {
            const QPointF origin = painter->brushOrigin();
            painter->setBrushOrigin(cell.topLeft());
            painter->fillRect(cell, qvariant_cast<QBrush>(background));
            painter->setBrushOrigin(origin);
        }
        if (selected)
            painter->fillRect(cell, option.palette.brush(group, QPalette::Highlight));
    }
    if (line) {
        // The text's colour group follows the option's state alone.
        QPalette::ColorGroup textGroup =
            option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (textGroup == QPalette::Normal && !(option.state & QStyle::State_Active))
            textGroup = QPalette::Inactive;
        painter->setPen(
            option.palette.color(textGroup, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        const int top = textRect.top() + (textRect.height() - line->height) / 2;
        painter->drawStaticText(QPointF(textRect.left(), top), line->text);
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionViewItem item = option;
        // The copy is filled from the index so that the style computes the focus rectangle from
        // the full item.
        initStyleOption(&item, index);
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(item);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &item, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup focusGroup =
            item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            item.palette.color(focusGroup, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}
