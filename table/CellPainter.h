#pragma once
// Drawing of the grid cells shared by the readings table and the result list.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <QStyledItemDelegate>

class QPainter;

// What a cell shows of `text`: a text too long for any cell is cut to a prefix ending in "…", so
// that drawing, measuring or describing a cell never lays out a text of any length.
QString CellDisplayText(const QString &text);

// Draws `text` again over a cell: the cell filled with `background`, the text in
// `textColor` 2 px right of and below the cell's top-left corner, clipped to the cell.
void RedrawCellText(QPainter *painter, const QRect &cell, const QFont &font,
                    const QColor &background, const QColor &textColor, const QString &text);

// Draws a cell of plain text exactly as the style's item drawing would, without laying the
// text out anew for every cell of every paint: each shown text is laid out once, elided to its
// cell, and kept as a static text. Cells the plain drawing does not cover (an icon, a check
// box, a font or colour of their own, several lines, right-to-left text, a cell being edited,
// another style) go to the style.
class CellTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    struct Shown {
        QStaticText text;
        // The height of the text's line as the style centres it.
        int height = 0;
        bool plain = true;
    };
    const Shown &shown(const QString &text, const QFont &font, const QRect &room, bool wrap,
                       Qt::TextElideMode mode) const;

    // One font at a time: the view's.
    mutable QFont m_font;
    mutable QHash<std::pair<QString, qint64>, Shown> m_shown;
};
