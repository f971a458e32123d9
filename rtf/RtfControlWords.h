#pragma once
// The control words the reader knows: what each one is, looked up by its name.

#include <string_view>

namespace rtf {

// What a known word does, grouped by what it acts on.
enum class Word {
    // document
    AnsiCodePage,
    Ansi,
    DefaultFont,
    UnicodeSkip,
    Unicode,
    Binary,
    // destinations
    FontTable,
    ColourTable,
    Pict,
    Object,
    Result,
    ShapePicture,
    PictureProperties,
    ShapeProperty,
    PropertyName,
    PropertyValue,
    SkippedDestination,
    // font and colour tables
    Font,
    Charset,
    Red,
    Green,
    Blue,
    // characters
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Superscript,
    Subscript,
    NoScript,
    FontSize,
    Foreground,
    Background,
    Hidden,
    // paragraphs
    ParagraphDefaults,
    AlignLeft,
    AlignCentre,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    TabStop,
    TabRight,
    TabCentre,
    TabDecimal,
    OutlineLevel,
    Paragraph,
    LineBreak,
    Tab,
    Cell,
    // pictures
    PngPicture,
    JpegPicture,
    OtherPicture,
    PictureWidthGoal,
    PictureHeightGoal,
    PictureScaleX,
    PictureScaleY,
    // one character
    Character,
};

// A known word: its kind and, for one that stands for a character, that character.
struct WordInfo {
    Word word;
    char16_t character = 0;
};

// The word named `name`, or nullptr for one the reader does not know.
const WordInfo *findWord(std::string_view name);

} // namespace rtf
