// Code pages and their decoding.

#include "rtf/RtfCodePages.h"

namespace rtf {

namespace {

// Enough to make the call's cost vanish, small enough to stay in the cache.
constexpr qsizetype BatchBytes = 4096;

} // namespace

int codePageOfAnsiCpg(int parameter) {
    return parameter == 1251 ? 1251 : 1252;
}

int codePageOfCharset(int charset) {
    switch (charset) {
    case 0:
        return 1252;
    case 204:
        return 1251;
    default:
        return 0;
    }
}

// Qt's decoders for these code pages leave the bytes a code page does not define at their
// own value, as the web's decoders do.
QStringDecoder &ByteBatch::decoder(int codePage) {
    std::optional<QStringDecoder> &decoder = codePage == 1251 ? m_cp1251 : m_cp1252;
    if (!decoder)
        decoder.emplace(codePage == 1251 ? "windows-1251" : "windows-1252",
                        QStringDecoder::Flag::Stateless);
    return *decoder;
}

void ByteBatch::add(unsigned char byte, int codePage, QString *text) {
    if (!m_bytes.isEmpty() &&
        (codePage != m_codePage || text != m_text || m_bytes.size() >= BatchBytes))
        flush();
    m_bytes.append(static_cast<char>(byte));
    m_codePage = codePage;
    m_text = text;
}

void ByteBatch::flush() {
    if (m_bytes.isEmpty())
        return;
    QStringDecoder &bytesDecoder = decoder(m_codePage);
    if (bytesDecoder.isValid()) {
        const qsizetype start = m_text->size();
        m_text->resize(start + bytesDecoder.requiredSpace(m_bytes.size()));
        const QChar *end = bytesDecoder.appendToBuffer(m_text->data() + start, m_bytes);
        m_text->resize(end - m_text->constData());
    } else {
        // A Qt built without the code page: every byte keeps its own value, as undefined
        // ones do.
        m_text->append(QString::fromLatin1(m_bytes));
    }
    m_bytes.clear();
}

} // namespace rtf
