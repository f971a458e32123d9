#include "report/ReportFiles.h"

#include "calc/SystemErrors.h"
#include "chart/DeviationChart.h"
#include "report/ChartSvg.h"
#include "report/ReportPage.h"
#include "report/ResultFormats.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <functional>

namespace {

// The longest name of one file the file systems in use allow, in bytes.
constexpr qsizetype LongestName = 255;

bool noSpaceLeft(const QString &folder) {
    const QStorageInfo volume(folder);
    return volume.isValid() && volume.bytesAvailable() == 0;
}

// Why `path` cannot be written, in Russian words a user can act on. Qt gives the system's
// reason in its own text, which follows the locale and is mostly English; it is recognised
// and put in words here, and where it is not, the usual causes are looked for.
QString failureReason(const QString &path, const QString &systemReason) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const QString folderName = QDir::toNativeSeparators(folder.absoluteFilePath());
    if (!folder.exists())
        return QStringLiteral("папки «%1» нет").arg(folderName);
    if (!folder.isDir())
        return QStringLiteral("«%1» — не папка").arg(folderName);
    if (QFile::encodeName(file.fileName()).size() > LongestName)
        return QStringLiteral("слишком длинное имя");
    if (file.isDir())
        return QStringLiteral("это папка");
    if (file.exists() && !file.isWritable())
        return QStringLiteral("файл защищён от записи");
    if (!folder.isWritable())
        return QStringLiteral("нет прав на запись в папку «%1»").arg(folderName);
    if (const int code = SystemErrorCode(systemReason))
        return SystemErrorText(code);
    if (noSpaceLeft(folder.absoluteFilePath()))
        return SystemErrorText(ENOSPC);
    return QStringLiteral("ошибка записи");
}

void fail(QSaveFile &file, const QString &path) {
    const QString reason = file.errorString();
    file.cancelWriting();
    throw EWriteError(path, failureReason(path, reason));
}

// Opens `path` for writing, lets `write` fill it and commits it; throws on any failure and
// leaves the old file as it was. QSaveFile::commit() of Qt 6.4 replaces the file even when
// the bytes still in its buffer cannot be written, so they are flushed and checked first.
void writeFile(const QString &path, const std::function<bool(QSaveFile &)> &write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EWriteError(path, failureReason(path, file.errorString()));
    if (!write(file) || file.error() != QFileDevice::NoError || !file.flush() ||
        file.error() != QFileDevice::NoError)
        fail(file, path);
    if (!file.commit())
        throw EWriteError(path, failureReason(path, file.errorString()));
}

bool writeText(QSaveFile &file, const QString &text, bool byteOrderMark) {
    QByteArray bytes = text.toUtf8();
    if (byteOrderMark)
        bytes.prepend("\xEF\xBB\xBF");
    return file.write(bytes) == bytes.size();
}

// Encoded in memory first: the encoder then never meets a failed write (which libpng would
// report in English on standard error), and the file gets the bytes in one checked write.
bool writePng(QSaveFile &file, const QImage &image) {
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (!image.save(&png, "PNG"))
        return false;
    return file.write(png.data()) == png.data().size();
}

} // namespace

void WritePdf(const ResultSheet &sheet, const QString &path) {
    writeFile(path, [&](QSaveFile &file) {
        QPdfWriter pdf(&file);
        pdf.setTitle(ReportTitle);
        pdf.setCreator(QStringLiteral("Mirelo"));
        pdf.setResolution(1200);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(18, 15, 15, 15), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        PaintReport(sheet, painter,
                    QRectF(QPointF(0, 0), pdf.pageLayout().paintRectPixels(1200).size()));
        return painter.end();
    });
}

void WriteHtml(const ResultSheet &sheet, const QString &path) {
    writeFile(path, [&](QSaveFile &file) { return writeText(file, ReportHtml(sheet), false); });
}

void WriteCsv(const ResultSheet &sheet, const QString &path) {
    writeFile(path, [&](QSaveFile &file) { return writeText(file, ResultCsv(sheet), true); });
}

void WriteChartPng(const DeviationChart &chart, const QString &path) {
    writeFile(path, [&](QSaveFile &file) {
        return writePng(file, ChartImage(chart, chart.size(), 2, ChartPalette::Screen));
    });
}

void WriteChartSvg(const DeviationChart &chart, const QString &path) {
    writeFile(path, [&](QSaveFile &file) { return PaintChartSvg(chart, &file); });
}

void WritePng(const QImage &image, const QString &path) {
    writeFile(path, [&](QSaveFile &file) { return writePng(file, image); });
}
