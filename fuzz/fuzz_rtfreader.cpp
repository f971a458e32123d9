// The RTF reader on any bytes: it builds a document or raises ERtfError, in bounded time and
// memory (libFuzzer's -timeout and -rss_limit_mb turn a hang or a blow-up into a failure),
// and whatever it builds can be laid out.

#include "rtf/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Fonts for the layout need an application; no display is involved.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_rtfreader";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray rtf =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QTextDocument document;
    try {
        readRtf(rtf, &document);
    } catch (const ERtfError &) {
        return 0;
    }
    document.setTextWidth(400);
    (void)document.documentLayout()->documentSize();
    return 0;
}
