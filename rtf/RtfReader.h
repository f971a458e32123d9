#pragma once
// The program's own RTF reader: the help and about documents are RTF in the Windows-1251 code
// page, and the rich-text view shows them through this reader. It needs Qt GUI only.
//
// Read: the font and colour tables, \f \fs \b \i \ul \ulnone \strike \super \sub \cf \cb
// \highlight \plain; \pard \ql \qc \qr \qj \li \ri \fi \sb \sa \tx (with \tqr \tqc \tqdec);
// \par \line \tab \page and the special characters; \'xx in the code page of \ansicpg or of
// the font's \fcharset (1251 and 1252; others are read as 1252); \uN with its \ucN fallback;
// \bin; pictures \pict with \pngblip or \jpegblip, sized by \picwgoal \pichgoal \picscalex
// \picscaley and the description (alternative text) in their \picprop; \outlinelevel.
// Skipped: pictures of other kinds, \* destinations it does not know, \info,
// \stylesheet, headers, footers, footnotes and the data of embedded objects (their \result
// is shown).
//
// Whatever the bytes, reading takes linear time and bounded memory: input it cannot read
// raises ERtfError instead.
//
// The layer, by job: RtfCodePages (code pages and decoding), RtfControlWords (the words it
// knows), RtfSyntax (classes of bytes), RtfState and RtfParser (groups, their state, and the
// pass over the bytes), RtfTables (fonts and colours), RtfFormats (Qt formats), RtfPictures,
// RtfLimits (the bounds on any input).

#include "calc/Errors.h"

#include <QByteArray>
#include <QTextFormat>

class QString;
class QTextDocument;

// A document the reader cannot take; the message is "Документ повреждён: <reason>".
class ERtfError : public EMireloError {
public:
    explicit ERtfError(const std::string &reason);
};

// What the reader keeps for readers who cannot see the page: a heading paragraph (outline
// level N) has QTextBlockFormat::headingLevel() N + 1, and a picture's description is this
// property of its QTextImageFormat.
inline constexpr int PictureDescriptionProperty = QTextFormat::UserProperty + 1;

// Replaces the contents of `document` with the RTF document `rtf`. Pictures become image
// resources of `document`, scaled smoothly to their display size for a screen of
// `devicePixelRatio`. On ERtfError `document` holds part of the text: read into a fresh one.
void readRtf(const QByteArray &rtf, QTextDocument *document, double devicePixelRatio = 1.0);

// Replaces the contents of `document` with the RTF file or resource at `path`, read as
// readRtf does: returns false and changes nothing when there is no such file. On ERtfError
// `document` is unchanged; the file is closed either way.
bool loadRtfFile(const QString &path, QTextDocument *document, double devicePixelRatio = 1.0);
