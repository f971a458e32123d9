// Pictures.

#include "rtf/RtfPictures.h"

#include "rtf/RtfLimits.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfSyntax.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace rtf {

void Picture::addHexDigit(char c) {
    if (isSpace(c))
        return;
    const int nibble = hexValue(c);
    if (nibble < 0)
        throw ERtfError("в данных рисунка не шестнадцатеричный знак");
    // Two digits make one byte: "8" then "9" give 0x89. The first digit waits in pendingNibble
    // until the second arrives.
    if (pendingNibble < 0) {
        pendingNibble = nibble;
        return;
    }
    // The byte limit is checked before each byte is added, so `bytes` never passes
    // MaxPictureBytes.
    if (bytes.size() >= MaxPictureBytes)
        throw ERtfError("рисунок слишком велик");
    bytes.append(static_cast<char>(pendingNibble * 16 + nibble));
    pendingNibble = -1;
}

void Picture::addBinary(const char *data, qsizetype size) {
    if (bytes.size() + size > MaxPictureBytes)
        throw ERtfError("рисунок слишком велик");
    bytes.append(data, size);
}

PictureWriter::PictureWriter(QTextDocument *document, double devicePixelRatio)
    : m_document(document), m_devicePixelRatio(devicePixelRatio) {}

void PictureWriter::insert(Picture picture, QTextCursor &cursor) {
    // A digit left over without its pair refuses the document.
    if (picture.pendingNibble >= 0)
        throw ERtfError("данные рисунка оборваны на половине байта");
    if (picture.kind == Picture::None)
        return; // a metafile or bitmap kind this view cannot show
    const QByteArray decoder = picture.kind == Picture::Png ? "png" : "jpeg";
    // A Qt built without a JPEG decoder (the Windows build's) skips such pictures like
    // metafiles rather than refusing the whole document. The decoders are fixed at start.
    static const QList<QByteArray> decoders = QImageReader::supportedImageFormats();
    if (!decoders.contains(decoder))
        return;

    QBuffer buffer(&picture.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, decoder);
    // The size comes from the image header without decoding, so the pixel limits are checked
    // before read() allocates.
    const QSize natural = reader.size();
    if (!natural.isValid() || natural.isEmpty())
        throw ERtfError("рисунок не читается");
    const qint64 naturalPixels = qint64(natural.width()) * natural.height();
    if (naturalPixels > MaxPicturePixels)
        throw ERtfError("рисунок слишком велик");

    // Goal sizes are in twips, so 1440 twips gives 96 px, and a scale of 50 then gives 48. At a
    // pixel ratio of 2 that becomes 96 device pixels.
    double width = picture.goalWidth > 0 ? picture.goalWidth / TwipsPerPixel : natural.width();
    double height = picture.goalHeight > 0 ? picture.goalHeight / TwipsPerPixel : natural.height();
    width *= picture.scaleX / 100.0;
    height *= picture.scaleY / 100.0;
    const QSize shown(std::max(1, qRound(width * m_devicePixelRatio)),
                      std::max(1, qRound(height * m_devicePixelRatio)));
    const qint64 shownPixels = qint64(shown.width()) * shown.height();
    if (width > MaxTwips / TwipsPerPixel || height > MaxTwips / TwipsPerPixel ||
        shownPixels > MaxPicturePixels)
        throw ERtfError("недопустимый размер рисунка");
    // The document's total counts the larger of the decoded and shown images.
    m_pixels += std::max(naturalPixels, shownPixels);
    if (m_pixels > MaxDocumentPixels)
        throw ERtfError("рисунки документа слишком велики");

    QImage image = reader.read();
    if (image.isNull())
        throw ERtfError("рисунок не читается");
    // The view draws pictures without smoothing: scale once here, for the screen's pixels.
    if (image.size() != shown)
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(m_devicePixelRatio);

    // Names are numbered from 1 by this writer, so each picture gets its own resource.
    const QUrl name(QStringLiteral("rtf-picture:%1").arg(++m_count));
    m_document->addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(width);
    format.setHeight(height);
    if (!picture.description.isEmpty())
        format.setProperty(PictureDescriptionProperty, picture.description);
    cursor.insertImage(format);
}

} // namespace rtf
