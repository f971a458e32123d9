#include "table/CellPainter.h"

#include <QPainter>

void RedrawCellText(QPainter *painter, const QRect &cell, const QFont &font,
                    const QColor &background, const QColor &textColor, const QString &text) {
    painter->save();
    painter->setClipRect(cell);
    painter->fillRect(cell, background);
    painter->setPen(textColor);
    painter->setFont(font);
    painter->drawText(cell.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      text);
    painter->restore();
}
