#pragma once
// A file opened by a real LibreOffice Calc, headless, under a Russian locale: Calc converts it
// to a flat OpenDocument spreadsheet, whose first sheet is read back cell by cell with the type
// Calc gave each cell. The same conversion serves Writer, for what a word processor makes of
// a text.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

namespace CalcSheet {

struct Cell {
    // "float", "string", "date", … as Calc typed it; empty for an empty cell.
    QString type;
    QString text;
    // The number Calc holds, for a float.
    double value = 0;
    // Part of merged cells: it spans others or is covered by one.
    bool merged = false;
};
using Rows = QList<QList<Cell>>;

inline QString program() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Why Calc cannot be asked here, or empty when it can.
inline QString unavailable() {
    if (program().isEmpty())
        return QStringLiteral("LibreOffice (soffice) is not installed");
    QProcess locales;
    locales.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    if (!locales.waitForFinished(10000) ||
        !QString::fromLocal8Bit(locales.readAllStandardOutput())
             .contains(QStringLiteral("ru_RU.utf8"), Qt::CaseInsensitive))
        return QStringLiteral("the locale ru_RU.UTF-8 is not generated");
    return {};
}

namespace detail {

// The text of a cell: its paragraphs, with the runs of spaces and tabs that ODF writes as
// elements.
inline QString cellText(QXmlStreamReader &xml) {
    QString text;
    int paragraphs = 0;
    int depth = 1;
    // The file is indented: only what a paragraph holds is the cell's text.
    int inParagraph = 0;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == u"p") {
                if (paragraphs++ > 0)
                    text += u'\n';
                ++inParagraph;
            } else if (xml.name() == u"s") {
                const int count = xml.attributes().value(QLatin1String("text:c")).toInt();
                text += QString(std::max(count, 1), u' ');
            } else if (xml.name() == u"tab") {
                text += u'\t';
            }
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == u"p")
                --inParagraph;
        } else if (xml.isCharacters() && inParagraph > 0) {
            text += xml.text();
        }
    }
    return text;
}

inline Rows readFlat(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Calc wrote no %1").arg(path);
        return {};
    }
    QXmlStreamReader xml(&file);
    Rows rows;
    bool inTable = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"table" && inTable)
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"table" && xml.namespaceUri().endsWith(u"table:1.0")) {
            inTable = true;
        } else if (inTable && xml.name() == u"table-row") {
            const int repeated = std::max(
                1, xml.attributes().value(QLatin1String("table:number-rows-repeated")).toInt());
            rows.append(QList<Cell>());
            // Empty rows repeated to the sheet's end are not rows of the file.
            for (int i = 1; i < std::min(repeated, 64); ++i)
                rows.append(QList<Cell>());
        } else if (inTable &&
                   (xml.name() == u"table-cell" || xml.name() == u"covered-table-cell")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            Cell cell;
            cell.type = attributes.value(QLatin1String("office:value-type")).toString();
            cell.value = attributes.value(QLatin1String("office:value")).toDouble();
            cell.merged =
                xml.name() == u"covered-table-cell" ||
                attributes.value(QLatin1String("table:number-columns-spanned")).toInt() > 1 ||
                attributes.value(QLatin1String("table:number-rows-spanned")).toInt() > 1;
            const int repeated = std::max(
                1, attributes.value(QLatin1String("table:number-columns-repeated")).toInt());
            cell.text = cellText(xml);
            if (rows.isEmpty())
                rows.append(QList<Cell>());
            for (int i = 0; i < std::min(repeated, 64); ++i)
                rows.last().append(cell);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    // Trailing empty cells and rows are the sheet's, not the file's.
    for (QList<Cell> &row : rows) {
        while (!row.isEmpty() && row.last().type.isEmpty() && row.last().text.isEmpty() &&
               !row.last().merged)
            row.removeLast();
    }
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

} // namespace detail

// Converts `path` to `format` ("fods", "fodt") in `work` with LibreOffice, headless, as a
// double-click would open it or with the import filter `filter` ("CSV:59,34,76,1",
// "HTML (StarCalc)", "HTML (StarWriter)"), under ru_RU.UTF-8 and a profile of its own; returns
// the converted file's path.
inline QString convert(const QString &path, const QString &filter, const QString &format,
                       const QTemporaryDir &work, QString *error) {
    QProcess soffice;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LANG", "LC_NUMERIC"})
        environment.insert(QString::fromLatin1(name), QStringLiteral("ru_RU.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("ru"));
    soffice.setProcessEnvironment(environment);
    QStringList arguments{
        QStringLiteral("-env:UserInstallation=") +
            QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
        QStringLiteral("--headless"), QStringLiteral("--norestore")};
    if (!filter.isEmpty())
        arguments << QStringLiteral("--infilter=") + filter;
    arguments << QStringLiteral("--convert-to") << format << QStringLiteral("--outdir")
              << work.path() << path;
    soffice.start(program(), arguments);
    if (!soffice.waitForFinished(180000)) {
        soffice.kill();
        soffice.waitForFinished();
        *error = QStringLiteral("soffice did not finish");
        return {};
    }
    return QDir(work.path()).filePath(QFileInfo(path).completeBaseName() + u'.' + format);
}

// Opens `path` in Calc as a double-click would, or with the import filter `filter`.
inline Rows open(const QString &path, const QString &filter, QString *error) {
    QTemporaryDir work;
    const QString converted = convert(path, filter, QStringLiteral("fods"), work, error);
    return converted.isEmpty() ? Rows() : detail::readFlat(converted, error);
}

} // namespace CalcSheet
