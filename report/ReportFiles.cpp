#include "report/ReportFiles.h"

#include "chart/DeviationChart.h"
#include "report/ChartSvg.h"
#include "report/ReportPage.h"
#include "report/ResultFormats.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <functional>

namespace {

// Why `path` cannot be written, in words a user can act on; Qt's own text, which is in
// English, only when none of the usual causes applies.
QString failureReason(const QString &path, const QString &systemReason) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const QString folderName = QDir::toNativeSeparators(folder.absoluteFilePath());
    if (!folder.exists())
        return QStringLiteral("папки «%1» нет").arg(folderName);
    if (!folder.isDir())
        return QStringLiteral("«%1» — не папка").arg(folderName);
    if (file.isDir())
        return QStringLiteral("это папка");
    if (file.exists() && !file.isWritable())
        return QStringLiteral("файл защищён от записи");
    if (!folder.isWritable())
        return QStringLiteral("нет прав на запись в папку «%1»").arg(folderName);
    return systemReason.isEmpty() ? QStringLiteral("ошибка записи") : systemReason;
}

// Opens `path` for writing, lets `write` fill it and commits it; throws on any failure.
void writeFile(const QString &path, const std::function<bool(QSaveFile &)> &write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EWriteError(path, failureReason(path, file.errorString()));
    if (!write(file) || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw EWriteError(path, failureReason(path, reason));
    }
    if (!file.commit())
        throw EWriteError(path, failureReason(path, file.errorString()));
}

bool writeText(QSaveFile &file, const QString &text, bool byteOrderMark) {
    QByteArray bytes = text.toUtf8();
    if (byteOrderMark)
        bytes.prepend("\xEF\xBB\xBF");
    return file.write(bytes) == bytes.size();
}

} // namespace

EWriteError::EWriteError(const QString &path, const QString &reason)
    : EMireloError(QStringLiteral("Не удалось записать файл «%1»: %2")
                       .arg(QDir::toNativeSeparators(path), reason)
                       .toStdString()) {}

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
        return ChartImage(chart, chart.size(), 2).save(&file, "PNG");
    });
}

void WriteChartSvg(const DeviationChart &chart, const QString &path) {
    writeFile(path, [&](QSaveFile &file) { return PaintChartSvg(chart, &file); });
}
