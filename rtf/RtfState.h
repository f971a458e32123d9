#pragma once
// The state a group keeps: where its text goes and the character and paragraph properties in
// force. A group starts with a copy of its outer group's state and drops it at its end.

#include <QList>
#include <QTextCharFormat>
#include <QTextOption>

namespace rtf {

// Where the bytes of a group go. A picture's properties are pairs of a name and a value.
enum class Destination {
    Text,
    FontTable,
    ColourTable,
    Picture,
    PictureProperties,
    PropertyName,
    PropertyValue,
    Object,
    Skip
};

struct CharacterState {
    int font = -1; // -1: the document's default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int foreground = -1;
    int background = -1;
    QTextCharFormat::VerticalAlignment script = QTextCharFormat::AlignNormal;
};

struct ParagraphState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0; // twips, as all lengths here
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    int outlineLevel = -1; // 0 to 8 for a heading's paragraph
};

struct GroupState {
    Destination destination = Destination::Text;
    CharacterState character;
    ParagraphState paragraph;
    int unicodeSkip = 1;
};

} // namespace rtf
