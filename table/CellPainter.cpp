#include "table/CellPainter.h"

#include <QPainter>

namespace {
// Wider than any cell in the narrowest font.
constexpr qsizetype ShownCharacters = 256;
} // namespace

QString CellDisplayText(const QString &text) {
    if (text.size() <= ShownCharacters)
        return text;
    qsizetype kept = ShownCharacters - 1;
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + u'…';
}

void RedrawCellText(QPainter *painter, const QRect &cell, const QFont &font,
                    const QColor &background, const QColor &textColor, const QString &text) {
    painter->save();
    painter->setClipRect(cell);
    painter->fillRect(cell, background);
    painter->setPen(textColor);
    painter->setFont(font);
    painter->drawText(cell.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      CellDisplayText(text));
    painter->restore();
}
