#pragma once
// The chart on paper: its ink and grid, and each series' pen in the window's colours or in
// those for print.

#include <QColor>
#include <QPen>

// The window's colours, or those of paper: a white ground, dark lines and texts, every series
// after the first dashed, so that the legend reads in grayscale too.
enum class ChartPalette { Screen, Print };

// Paper: black on white, the grid light enough to stay behind the lines.
inline const QColor PrintInk(Qt::black);
inline const QColor PrintFrame(64, 64, 64);
inline const QColor PrintGrid(200, 200, 200);

// A series' colour for paper: its own hue, darkened until it stands out from white as text
// must (4.5 : 1); the yellow zero line becomes olive.
QColor printColor(QColor color);
// The pen of the series at `index`, `width` wide. On paper the series are told apart by their
// dashes as well as by their colours.
QPen seriesPen(const QColor &color, qsizetype index, ChartPalette palette, qreal width);
