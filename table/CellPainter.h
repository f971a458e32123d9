#pragma once
// Drawing of the grid cells shared by the readings table and the result list.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// What a cell shows of `text`: a text too long for any cell is cut to a prefix ending in "…", so
// that drawing, measuring or describing a cell never lays out a text of any length.
QString CellDisplayText(const QString &text);

// Draws `text` again over a cell: the cell filled with `background`, the text in
// `textColor` 2 px right of and below the cell's top-left corner, clipped to the cell.
void RedrawCellText(QPainter *painter, const QRect &cell, const QFont &font,
                    const QColor &background, const QColor &textColor, const QString &text);
