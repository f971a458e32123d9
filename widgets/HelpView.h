#pragma once
// The rich-text view of the help and about documents.
//
// To assistive technology it is an editable text whose text is the document's, with each
// picture that has a description (rtf::PictureDescriptionProperty: a formula as linear text)
// read as that description instead of an object replacement character; offsets, the cursor
// and the selection are counted in that text. Each heading of the document (a block with a
// heading level) is a child with the heading role, named by its text.
//
// Text changes the user types are announced by Qt in the document's own positions, which
// differ from these after a picture; a document is read anew on every load.

#include <QString>
#include <QTextEdit>

class HelpView : public QTextEdit {
    Q_OBJECT
public:
    explicit HelpView(QWidget *parent = nullptr);

    // The document's text as assistive technology reads it: paragraphs end with "\n" (none
    // after the last), each described picture is its description.
    QString readableText() const;
};
