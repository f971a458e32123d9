#pragma once
// The font and colour tables of the document's header, read entry by entry.

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

namespace rtf {

// The fonts by number, each with its family and code page.
class FontTable {
public:
    struct Font {
        QString family;
        int codePage = 0; // 0: the document's
    };

    // Starts the entry \fN, ending the one before.
    void begin(int number);
    // The entry's code page, from its \fcharset.
    void setCodePage(int codePage) { m_codePage = codePage; }
    int entryCodePage() const { return m_codePage; }
    // The text the entry's name is read into.
    QString *entryName() { return &m_name; }
    // Ends the entry, at ';' or at the end of its group: one with a number and a name is kept.
    void commit();

    // The font numbered `number`, or nullptr.
    const Font *find(int number) const;

private:
    QHash<int, Font> m_fonts;
    int m_number = -1;
    int m_codePage = 0;
    QString m_name;
};

// The colours by index; an entry without components is "automatic".
class ColourTable {
public:
    void setRed(int value);
    void setGreen(int value);
    void setBlue(int value);
    // Ends the entry at its ';'.
    void commit();

    // The colour at `index`; an invalid colour for an automatic entry or one not in the table.
    QColor at(int index) const;

private:
    QList<QColor> m_colours;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_given = false;
};

} // namespace rtf
