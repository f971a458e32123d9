#pragma once
// The window's look in one place: its fixed colours and its fonts.
//
// The colours are fixed rather than taken from the desktop's palette: every caption is a
// fixed dark colour (navy, maroon, purple) that a dark theme would make unreadable. The
// window's colour stands in for the colour of an active window border in Windows' standard
// scheme, and palette() completes the look with that scheme's other colours, so that no
// desktop theme mixes its own with these.

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace Look {

inline const QColor WindowColor(212, 208, 200);
inline const QColor Maroon(128, 0, 0);
inline const QColor Navy(0, 0, 128);
inline const QColor Purple(128, 0, 128);
inline const QColor Fuchsia(255, 0, 255);
inline const QColor Lime(0, 255, 0);
inline const QColor Silver(192, 192, 192);
inline const QColor Series1Color(128, 64, 64);
// Windows' standard selection colour, and a light one under which navy text stays readable.
inline const QColor Highlight(10, 36, 106);
inline const QColor LightHighlight(166, 202, 240);

// Every role of every colour group, in Windows' standard scheme around the window's colour:
// dark text on white fields and on the window's colour, white on the selection, grey text
// while disabled. The window sets it on itself; its dialogs and menus are windows of their
// own and keep the desktop's palette, which is whole in itself.
QPalette palette();

// Shows every tool tip of the application in the look's tool-tip colours, its background as
// well as its text. A tool tip is a window of its own, and the desktop's colours for it are not
// whole everywhere: Windows' style paints its background from the system's theme and takes its
// text colour from the theme too (grey on white under Wine). Installed once; later calls do
// nothing.
void keepToolTipsInLook();

// The font of a given family ("MS Sans Serif", "System", "Arial", "Times New Roman") at a
// pixel size. Where the family is missing, the nearest in shape serves: the fixed positions
// of the layout were measured with these narrow Windows faces. Where the given names are asked
// for (Platform::asksGivenFontFamilies()), the font keeps the given name and the nearest
// installed faces become its substitutes.
QFont font(const char *family, int pixelSize, bool bold = false);
// The installed family that serves for a given one, resolved once.
QString installedFamily(const char *family);

// Text roles only for the enabled states, so that a disabled control keeps the style's grey.
void setTextColor(QWidget *widget, const QColor &color);
void setBackground(QWidget *widget, QPalette::ColorRole role, const QColor &color);
// The selection's colours in the enabled states.
void setHighlight(QWidget *widget, const QColor &highlight, const QColor &highlightedText);

} // namespace Look
