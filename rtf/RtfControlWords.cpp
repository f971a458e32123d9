// The table of control words.

#include "rtf/RtfControlWords.h"

#include <unordered_map>

namespace rtf {

namespace {

// Maps each control word's bare name, without backslash or numeric parameter, to its WordInfo;
// "fs24" or "\fs" matches no key, so the letters must be split off before the lookup.
const std::unordered_map<std::string_view, WordInfo> &words() {
    // A function-local static: the lambda runs once, on the first call, and C++ makes that first
    // initialisation happen only once even when several threads call at the same time; later calls
    // only read the finished map.
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        // Keys are string_views of string literals, which last for the whole program, so no key
        // dangles. Several names share one Word and cannot be told apart after lookup: "ansi",
        // "mac", "pc" and "pca" are all Ansi, every underline style is Underline, and "par",
        // "sect", "page", "column" and "row" are all Paragraph. Only Character entries set the
        // second field: "emdash" carries 0x2014, the em dash, and every other entry leaves it at
        // 0.
        std::unordered_map<std::string_view, WordInfo> t = {
            {"ansicpg", {Word::AnsiCodePage}},
            {"ansi", {Word::Ansi}},
            {"mac", {Word::Ansi}},
            {"pc", {Word::Ansi}},
            {"pca", {Word::Ansi}},
            {"deff", {Word::DefaultFont}},
            {"uc", {Word::UnicodeSkip}},
            {"u", {Word::Unicode}},
            {"bin", {Word::Binary}},
            {"fonttbl", {Word::FontTable}},
            {"colortbl", {Word::ColourTable}},
            {"pict", {Word::Pict}},
            {"object", {Word::Object}},
            {"result", {Word::Result}},
            {"shppict", {Word::ShapePicture}},
            {"picprop", {Word::PictureProperties}},
            {"sp", {Word::ShapeProperty}},
            {"sn", {Word::PropertyName}},
            {"sv", {Word::PropertyValue}},
            {"f", {Word::Font}},
            {"fcharset", {Word::Charset}},
            {"red", {Word::Red}},
            {"green", {Word::Green}},
            {"blue", {Word::Blue}},
            {"plain", {Word::Plain}},
            {"b", {Word::Bold}},
            {"i", {Word::Italic}},
            {"ul", {Word::Underline}},
            {"uld", {Word::Underline}},
            {"uldb", {Word::Underline}},
            {"uldash", {Word::Underline}},
            {"ulth", {Word::Underline}},
            {"ulw", {Word::Underline}},
            {"ulwave", {Word::Underline}},
            {"ulnone", {Word::UnderlineNone}},
            {"strike", {Word::Strike}},
            {"super", {Word::Superscript}},
            {"sub", {Word::Subscript}},
            {"nosupersub", {Word::NoScript}},
            {"fs", {Word::FontSize}},
            {"cf", {Word::Foreground}},
            {"cb", {Word::Background}},
            {"highlight", {Word::Background}},
            {"v", {Word::Hidden}},
            {"pard", {Word::ParagraphDefaults}},
            {"ql", {Word::AlignLeft}},
            {"qc", {Word::AlignCentre}},
            {"qr", {Word::AlignRight}},
            {"qj", {Word::AlignJustify}},
            {"li", {Word::LeftIndent}},
            {"ri", {Word::RightIndent}},
            {"fi", {Word::FirstIndent}},
            {"sb", {Word::SpaceBefore}},
            {"sa", {Word::SpaceAfter}},
            {"tx", {Word::TabStop}},
            {"tqr", {Word::TabRight}},
            {"tqc", {Word::TabCentre}},
            {"tqdec", {Word::TabDecimal}},
            {"outlinelevel", {Word::OutlineLevel}},
            {"par", {Word::Paragraph}},
            {"sect", {Word::Paragraph}},
            {"page", {Word::Paragraph}},
            {"column", {Word::Paragraph}},
            {"row", {Word::Paragraph}},
            {"line", {Word::LineBreak}},
            {"tab", {Word::Tab}},
            {"cell", {Word::Cell}},
            {"pngblip", {Word::PngPicture}},
            {"jpegblip", {Word::JpegPicture}},
            {"wmetafile", {Word::OtherPicture}},
            {"emfblip", {Word::OtherPicture}},
            {"pmmetafile", {Word::OtherPicture}},
            {"macpict", {Word::OtherPicture}},
            {"dibitmap", {Word::OtherPicture}},
            {"wbitmap", {Word::OtherPicture}},
            {"picwgoal", {Word::PictureWidthGoal}},
            {"pichgoal", {Word::PictureHeightGoal}},
            {"picscalex", {Word::PictureScaleX}},
            {"picscaley", {Word::PictureScaleY}},
            {"emdash", {Word::Character, 0x2014}},
            {"endash", {Word::Character, 0x2013}},
            {"emspace", {Word::Character, 0x2003}},
            {"enspace", {Word::Character, 0x2002}},
            {"qmspace", {Word::Character, 0x2005}},
            {"bullet", {Word::Character, 0x2022}},
            {"lquote", {Word::Character, 0x2018}},
            {"rquote", {Word::Character, 0x2019}},
            {"ldblquote", {Word::Character, 0x201C}},
            {"rdblquote", {Word::Character, 0x201D}},
            {"zwj", {Word::Character, 0x200D}},
            {"zwnj", {Word::Character, 0x200C}},
        };
        // Destinations that show nothing here, with or without \*.
        for (std::string_view name : {"info",      "stylesheet",
                                      "header",    "headerl",
                                      "headerr",   "headerf",
                                      "footer",    "footerl",
                                      "footerr",   "footerf",
                                      "footnote",  "annotation",
                                      "atnid",     "atnauthor",
                                      "pn",        "nonshppict",
                                      "fldinst",   "xe",
                                      "tc",        "txe",
                                      "rxe",       "template",
                                      "revtbl",    "filetbl",
                                      "listtable", "listoverridetable",
                                      "rsidtbl",   "generator",
                                      "themedata", "colorschememapping",
                                      "datastore", "latentstyles",
                                      "pgdsctbl",  "objdata",
                                      "objclass",  "objalias",
                                      "objsect",   "bkmkstart",
                                      "bkmkend",   "private",
                                      "userprops", "docvar",
                                      "xmlnstbl",  "mmathPr",
                                      "blipuid",   "comment",
                                      "fontemb",   "fontfile",
                                      "falt",      "panose"})
            t.emplace(name, WordInfo{Word::SkippedDestination});
        // The skipped destinations were added with emplace, which leaves an existing entry as it
        // is, so a name in both lists would keep its meaning from the list above; each of them
        // gets character 0.
        return t;
    }();
    // Every call returns the same map, which is const and never changes after it is built.
    return table;
}

} // namespace

// Looks a name up in the table; the pointer points into the static map, so it stays valid for the
// rest of the program and must not be freed.
const WordInfo *findWord(std::string_view name) {
    const auto &table = words();
    // The match is exact and case-sensitive: "B" finds nothing, and "mmathPr" is found only with
    // its capital P.
    const auto found = table.find(name);
    // An unknown name gives nullptr, which must be checked before reading word or character.
    return found == table.end() ? nullptr : &found->second;
}

} // namespace rtf
