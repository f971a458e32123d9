#pragma once
// The Qt formats of the character and paragraph properties in force.

#include "rtf/RtfState.h"
#include "rtf/RtfTables.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>

namespace rtf {

// The format of text written with `character`; a font or colour the tables do not hold leaves
// the view's own.
QTextCharFormat charFormat(const CharacterState &character, const FontTable &fonts, int defaultFont,
                           const ColourTable &colours);

// The format of a paragraph written with `paragraph`.
QTextBlockFormat blockFormat(const ParagraphState &paragraph);

} // namespace rtf
