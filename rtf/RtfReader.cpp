// Reading RTF into a document, from bytes or from a file.

#include "rtf/RtfReader.h"

#include "rtf/RtfLimits.h"
#include "rtf/RtfParser.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

// The reason is appended to one fixed prefix, so every error the reader raises begins with the
// same words.
ERtfError::ERtfError(const std::string &reason) : EMireloError("Документ повреждён: " + reason) {}

namespace {

// Puts what `from` holds, text, formats and pictures, in place of the contents of `to`.
void replaceContents(QTextDocument *to, const QTextDocument &from) {
    // Undo is switched off around the insertion, so the loaded contents do not become an undoable
    // step of `to`; the edit block makes the insertion one change.
    to->clear();
    to->setUndoRedoEnabled(false);
    QTextCursor cursor(to);
    cursor.beginEditBlock();
    // The fragment carries text and formats, but an image format names its picture rather than
    // holding it, so the loop below copies each picture's resource as well.
    cursor.insertFragment(QTextDocumentFragment(&from));
    cursor.endEditBlock();
    to->setUndoRedoEnabled(true);
    // Visits every fragment of `from`; an image fragment's format name is the key of its resource
    // in `from` and is added to `to` under the same key.
    for (QTextBlock block = from.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QUrl name(format.toImageFormat().name());
            to->addResource(QTextDocument::ImageResource, name,
                            from.resource(QTextDocument::ImageResource, name));
        }
    }
}

} // namespace

void readRtf(const QByteArray &rtf, QTextDocument *document, double devicePixelRatio) {
    rtf::Parser(rtf, document, devicePixelRatio).run();
}

bool loadRtfFile(const QString &path, QTextDocument *document, double devicePixelRatio) {
    QFile stream(path);
    if (!stream.open(QIODevice::ReadOnly))
        return false;
    // Checked before readAll, so an oversized file is never read into memory; QFile's destructor
    // closes it while the exception unwinds.
    if (stream.size() > rtf::MaxDocumentBytes)
        throw ERtfError("документ слишком велик");
    const QByteArray rtf = stream.readAll();
    stream.close();

    // Reading into a separate document means a throw from readRtf leaves `document` untouched.
    QTextDocument read;
    read.setDefaultFont(document->defaultFont());
    readRtf(rtf, &read, devicePixelRatio);
    replaceContents(document, read);
    return true;
}
