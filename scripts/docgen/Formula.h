#pragma once
// A small typesetter for the help document's formulas, in a TeX-like notation:
//
//   x_i  x_{пр}  D^2  a^{α}      sub- and superscripts (after an item, in either order)
//   \frac{a}{b}  \sqrt{a}       fraction, square root
//   \sum_{i=1}^{n}              summation sign with its limits
//   \p{a}  \abs{a}  \mean{a}    parentheses, bars and angle brackets sized to their content
//   \ln  \max                   upright operator names
//   \,  \;  \quad  \qquad  ~    spaces; other spaces in the source are ignored
//
// Latin and lowercase Greek letters are set in italic; digits, Cyrillic (units, words such
// as "если"), capital Greek and signs are upright; "-" is the minus sign.

#include <QImage>
#include <QString>

// The formula as linear text, for readers of the document that cannot see it: fractions
// "a/b", roots "√(a)", scripts "x_i", "D^2", "∑_(i=1)^n", the mean "<x>", bars "|α|",
// parentheses where a part has more than one word, signs and relations between spaces.
// Throws std::runtime_error on a syntax error.
QString formulaText(const QString &source);

// Renders `source` in black on a transparent background, with the formula's main font
// `pixelSize` pixels high. Throws std::runtime_error on a syntax error.
QImage renderFormula(const QString &source, double pixelSize);
