// The font and colour tables.

#include "rtf/RtfTables.h"

#include "rtf/RtfLimits.h"
#include "rtf/RtfReader.h"

#include <algorithm>

namespace rtf {

void FontTable::begin(int number) {
    // An entry whose ';' never came is committed here, when the next \fN starts.
    commit();
    m_number = number;
    m_codePage = 0;
}

void FontTable::commit() {
    const QString family = m_name.trimmed();
    // An entry with no number or with a blank name is dropped; a number already present is
    // replaced by the newer font.
    if (m_number >= 0 && !family.isEmpty()) {
        // Only a new number counts towards the limit, so redefining a font never throws.
        if (!m_fonts.contains(m_number) && m_fonts.size() >= MaxFonts)
            throw ERtfError("слишком много шрифтов");
        m_fonts.insert(m_number, Font{family, m_codePage});
    }
    m_name.clear();
    m_number = -1;
    m_codePage = 0;
}

const FontTable::Font *FontTable::find(int number) const {
    const auto font = m_fonts.constFind(number);
    // The pointer refers into the hash and stays valid only until m_fonts changes.
    return font == m_fonts.cend() ? nullptr : &*font;
}

void ColourTable::setRed(int value) {
    // Components outside 0 to 255 are clamped; for example \red300 gives 255.
    m_red = std::clamp(value, 0, 255);
    m_given = true;
}

void ColourTable::setGreen(int value) {
    m_green = std::clamp(value, 0, 255);
    m_given = true;
}

void ColourTable::setBlue(int value) {
    m_blue = std::clamp(value, 0, 255);
    m_given = true;
}

void ColourTable::commit() {
    if (m_colours.size() >= MaxColours)
        throw ERtfError("слишком много цветов");
    // An entry with no component keeps an invalid QColor, so a leading ";" makes index 0
    // automatic.
    m_colours.append(m_given ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_given = false;
}

QColor ColourTable::at(int index) const {
    return index >= 0 && index < m_colours.size() ? m_colours[index] : QColor();
}

} // namespace rtf
