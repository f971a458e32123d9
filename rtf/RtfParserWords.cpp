// The parser's control words: what each one does to the group's state, the tables, the
// picture or the text.

#include "rtf/RtfControlWords.h"
#include "rtf/RtfLimits.h"
#include "rtf/RtfParser.h"
#include "rtf/RtfReader.h"

#include <algorithm>
#include <string>

namespace rtf {

void Parser::controlWord(std::string_view name, bool hasParameter, int parameter) {
    // The star flag is read and cleared first. The flush makes text before the word keep the
    // format it had.
    const bool starred = m_starPending;
    m_starPending = false;
    flushText();

    const WordInfo *found = findWord(name);
    GroupState &s = state();
    // An unknown word after \* skips its whole group, as in "{\*\foo ...}". Without the star, it
    // does nothing beyond counting as one fallback character.
    if (!found) {
        if (starred)
            startDestination(Destination::Skip);
        else
            consumeUnicodeFallback();
        return;
    }
    const Word word = found->word;
    // In a skipped group only \binN matters: its bytes are jumped over, so braces or backslashes
    // among them are never parsed.
    if (s.destination == Destination::Skip) {
        if (word == Word::Binary && parameter > 0) {
            if (parameter > m_data.size() - m_pos)
                throw ERtfError("документ оборван в двоичных данных");
            m_pos += parameter;
        }
        return;
    }
    if (word != Word::Unicode && consumeUnicodeFallback())
        return;

    // "\b" and "\b1" turn bold on, "\b0" turns it off.
    const bool on = !hasParameter || parameter != 0;
    CharacterState &ch = s.character;
    ParagraphState &para = s.paragraph;
    switch (word) {
    case Word::AnsiCodePage:
        m_codePage = codePageOfAnsiCpg(parameter);
        break;
    case Word::Ansi:
        m_codePage = 1252;
        break;
    case Word::DefaultFont:
        m_defaultFont = parameter;
        break;
    case Word::UnicodeSkip:
        // The skip count lives in the group state, so the outer group's count returns when the
        // group closes.
        s.unicodeSkip = std::clamp(parameter, 0, MaxUnicodeSkip);
        break;
    case Word::Unicode: {
        if (!hasParameter)
            break;
        const int code = parameter < 0 ? parameter + 0x10000 : parameter;
        character(code >= 0 && code <= 0xFFFF ? static_cast<char16_t>(code) : char16_t(0xFFFD));
        m_unicodeFallbackLeft = s.unicodeSkip;
        break;
    }
    case Word::Binary:
        // \binN refuses a negative count or one past the end of the data. The bytes go into the
        // picture data only within a picture group; elsewhere they are jumped over.
        if (parameter < 0 || parameter > m_data.size() - m_pos)
            throw ERtfError("документ оборван в двоичных данных");
        if (s.destination == Destination::Picture)
            m_picture.addBinary(m_data.constData() + m_pos, parameter);
        m_pos += parameter;
        break;

    case Word::FontTable:
    case Word::ColourTable:
    case Word::Pict:
    case Word::Object:
        // These groups start only from text; inside any other destination the whole group is
        // skipped.
        if (s.destination != Destination::Text) {
            startDestination(Destination::Skip);
            break;
        }
        if (word == Word::Pict) {
            m_picture = Picture{};
            startDestination(Destination::Picture);
        } else {
            startDestination(word == Word::FontTable     ? Destination::FontTable
                             : word == Word::ColourTable ? Destination::ColourTable
                                                         : Destination::Object);
        }
        break;
    case Word::Result:
        // \result inside an object returns to text, so the object's result is shown.
        if (s.destination == Destination::Object)
            startDestination(Destination::Text);
        break;
    // The group keeps its destination, so a \pict inside it starts a picture as it would in text.
    case Word::ShapePicture: // the picture inside is the one to show
        break;
    case Word::PictureProperties:
        startDestination(s.destination == Destination::Picture ? Destination::PictureProperties
                                                               : Destination::Skip);
        break;
    case Word::ShapeProperty: // a group of one name and its value
        break;
    case Word::PropertyName:
    case Word::PropertyValue:
        // A shape's properties elsewhere show nothing either.
        if (s.destination != Destination::PictureProperties) {
            startDestination(Destination::Skip);
            break;
        }
        // The name or value is cleared before each new property is read.
        if (word == Word::PropertyName) {
            m_propertyName.clear();
            startDestination(Destination::PropertyName);
        } else {
            m_propertyValue.clear();
            startDestination(Destination::PropertyValue);
        }
        break;
    case Word::SkippedDestination:
        startDestination(Destination::Skip);
        break;

    case Word::Font:
        // In the font table, \f starts a new entry after the previous name's bytes are decoded.
        // Elsewhere it sets the font of the text.
        if (s.destination == Destination::FontTable) {
            m_bytes.flush();
            m_fonts.begin(parameter);
        } else {
            ch.font = parameter;
        }
        break;
    case Word::Charset:
        if (s.destination == Destination::FontTable)
            m_fonts.setCodePage(codePageOfCharset(parameter));
        break;
    case Word::Red:
    case Word::Green:
    case Word::Blue:
        // Colour parts count only inside the colour table.
        if (s.destination != Destination::ColourTable)
            break;
        if (word == Word::Red)
            m_colours.setRed(parameter);
        else if (word == Word::Green)
            m_colours.setGreen(parameter);
        else
            m_colours.setBlue(parameter);
        break;

    case Word::Plain:
        ch = CharacterState{};
        break;
    case Word::Bold:
        ch.bold = on;
        break;
    case Word::Italic:
        ch.italic = on;
        break;
    case Word::Underline:
        ch.underline = on;
        break;
    case Word::UnderlineNone:
        ch.underline = false;
        break;
    case Word::Strike:
        ch.strike = on;
        break;
    case Word::Superscript:
        ch.script = QTextCharFormat::AlignSuperScript;
        break;
    case Word::Subscript:
        ch.script = QTextCharFormat::AlignSubScript;
        break;
    case Word::NoScript:
        ch.script = QTextCharFormat::AlignNormal;
        break;
    case Word::FontSize:
        if (!hasParameter)
            break;
        // \fs without a parameter is ignored. The size is 1 to 2000 half-points: \fs24 makes 12 pt
        // in charFormat.
        if (parameter <= 0 || parameter > MaxHalfPoints)
            throw ERtfError("недопустимый размер шрифта");
        ch.halfPoints = parameter;
        break;
    case Word::Foreground:
        ch.foreground = parameter;
        break;
    case Word::Background:
        ch.background = parameter;
        break;
    case Word::Hidden:
        ch.hidden = on;
        break;

    case Word::ParagraphDefaults:
        para = ParagraphState{};
        break;
    case Word::AlignLeft:
        para.alignment = Qt::AlignLeft;
        break;
    case Word::AlignCentre:
        para.alignment = Qt::AlignHCenter;
        break;
    case Word::AlignRight:
        para.alignment = Qt::AlignRight;
        break;
    case Word::AlignJustify:
        para.alignment = Qt::AlignJustify;
        break;
    case Word::LeftIndent:
        // Indents may be negative, for a hanging first line; spacing may not.
        para.left = twips(name, parameter, true);
        break;
    case Word::RightIndent:
        para.right = twips(name, parameter, true);
        break;
    case Word::FirstIndent:
        para.first = twips(name, parameter, true);
        break;
    case Word::SpaceBefore:
        para.before = twips(name, parameter, false);
        break;
    case Word::SpaceAfter:
        para.after = twips(name, parameter, false);
        break;
    case Word::TabStop:
        // Stops past MaxTabStops are dropped, but the type is still reset to left. The type comes
        // from a \tqr, \tqc or \tqdec before \tx, and a decimal stop aligns on ','.
        if (para.tabs.size() < MaxTabStops) {
            QTextOption::Tab tab(twips(name, parameter, false), para.nextTabType);
            if (tab.type == QTextOption::DelimiterTab)
                tab.delimiter = u',';
            para.tabs.append(tab);
        }
        para.nextTabType = QTextOption::LeftTab;
        break;
    case Word::TabRight:
        para.nextTabType = QTextOption::RightTab;
        break;
    case Word::TabCentre:
        para.nextTabType = QTextOption::CenterTab;
        break;
    case Word::TabDecimal:
        para.nextTabType = QTextOption::DelimiterTab;
        break;
    case Word::OutlineLevel:
        // Levels 0 to 8 are headings; 9 is body text.
        para.outlineLevel = hasParameter && parameter >= 0 && parameter <= 8 ? parameter : -1;
        break;
    case Word::Paragraph:
        // \par ends a paragraph only in text; in other destinations it is ignored.
        if (s.destination == Destination::Text)
            endParagraph();
        break;
    case Word::LineBreak:
        character(QChar::LineSeparator);
        break;
    case Word::Tab:
    // A table cell becomes a tab, since tables are not built.
    case Word::Cell:
        character(u'\t');
        break;

    case Word::PngPicture:
    case Word::JpegPicture:
    case Word::OtherPicture:
        // A picture kind counts only within a picture group. Any other kind sets None, so the
        // writer leaves the picture out.
        if (s.destination == Destination::Picture)
            m_picture.kind = word == Word::PngPicture    ? Picture::Png
                             : word == Word::JpegPicture ? Picture::Jpeg
                                                         : Picture::None;
        break;
    // Goal sizes are in twips, from 0 to MaxTwips.
    case Word::PictureWidthGoal:
        m_picture.goalWidth = twips(name, parameter, false);
        break;
    case Word::PictureHeightGoal:
        m_picture.goalHeight = twips(name, parameter, false);
        break;
    case Word::PictureScaleX:
    case Word::PictureScaleY:
        // The scale is a percentage from 1 to MaxPictureScale.
        if (parameter <= 0 || parameter > MaxPictureScale)
            throw ERtfError("недопустимый масштаб рисунка");
        (word == Word::PictureScaleX ? m_picture.scaleX : m_picture.scaleY) = parameter;
        break;

    case Word::Character:
        character(found->character);
        break;
    }
}

int Parser::twips(std::string_view name, int value, bool allowNegative) {
    // Refuses a value past MaxTwips, or below 0 (below -MaxTwips when negatives are allowed),
    // naming the control word in the error.
    if (value > MaxTwips || value < (allowNegative ? -MaxTwips : 0))
        throw ERtfError("недопустимое значение \\" + std::string(name));
    return value;
}

void Parser::startDestination(Destination destination) {
    // Only the current group's state changes, so the outer destination returns when the group's
    // state is popped.
    state().destination = destination;
}

} // namespace rtf
