// Character and paragraph formats.

#include "rtf/RtfFormats.h"

#include "rtf/RtfLimits.h"

#include <algorithm>

namespace rtf {

QTextCharFormat charFormat(const CharacterState &c, const FontTable &fonts, int defaultFont,
                           const ColourTable &colours) {
    QTextCharFormat format;
    if (const FontTable::Font *font = fonts.find(c.font >= 0 ? c.font : defaultFont))
        format.setFontFamilies({font->family});
    format.setFontPointSize(c.halfPoints / 2.0);
    format.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(c.italic);
    format.setFontUnderline(c.underline);
    format.setFontStrikeOut(c.strike);
    format.setVerticalAlignment(c.script);
    // Colour 0 is usually the table's "automatic" entry: then the view's own colour shows.
    if (const QColor foreground = colours.at(c.foreground); foreground.isValid())
        format.setForeground(foreground);
    if (const QColor background = colours.at(c.background); background.isValid())
        format.setBackground(background);
    return format;
}

QTextBlockFormat blockFormat(const ParagraphState &p) {
    QTextBlockFormat format;
    format.setAlignment(p.alignment);
    format.setLeftMargin(p.left / TwipsPerPixel);
    format.setRightMargin(p.right / TwipsPerPixel);
    format.setTextIndent(p.first / TwipsPerPixel);
    format.setTopMargin(p.before / TwipsPerPixel);
    format.setBottomMargin(p.after / TwipsPerPixel);
    if (p.outlineLevel >= 0)
        format.setHeadingLevel(p.outlineLevel + 1);
    // RTF measures tab stops from the margin, the view from where the first line starts. A
    // hanging first line also stops at the left indent unless a stop lies before it, as word
    // processors do.
    const int lineStart = p.left + p.first;
    QList<QTextOption::Tab> stops = p.tabs;
    const bool stopBeforeIndent =
        std::any_of(stops.cbegin(), stops.cend(), [&](const QTextOption::Tab &tab) {
            return tab.position > lineStart && tab.position <= p.left;
        });
    if (p.first < 0 && !stopBeforeIndent)
        stops.append(QTextOption::Tab(p.left, QTextOption::LeftTab));
    std::sort(stops.begin(), stops.end(), [](const QTextOption::Tab &a, const QTextOption::Tab &b) {
        return a.position < b.position;
    });
    QList<QTextOption::Tab> tabs;
    for (QTextOption::Tab tab : stops) {
        if (tab.position <= lineStart)
            continue;
        tab.position = (tab.position - lineStart) / TwipsPerPixel;
        tabs.append(tab);
    }
    if (!tabs.isEmpty())
        format.setTabPositions(tabs);
    return format;
}

} // namespace rtf
