// The report layer on its own: the clipboard texts, the CSV, the HTML as a word processor reads
// it, the PDF page read back with poppler's tools, the chart's picture files and the messages
// of files that cannot be written.

#include "calc/Calculation.h"
#include "chart/ChartSeries.h"
#include "chart/DeviationChart.h"
#include "report/ChartSvg.h"
#include "report/ReportFiles.h"
#include "report/ReportPage.h"
#include "report/ResultFormats.h"
#include "report/ResultSheet.h"
#include "support/Contrast.h"
#include "support/Fixtures.h"
#include "support/FullDisk.h"
#include "support/PdfText.h"
#include "support/SvgFile.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextTable>
#include <QXmlStreamReader>

#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QStringList Headers{u"№ опыта"_s, u"х"_s, u"x - <x>"_s};

// The results of 1,5 1,6 1,7 at 0,90, as the window shows them.
const QStringList ThreeValues{u"1,6"_s,  u"2,92"_s, u"0,058"_s,
                              u"0,17"_s, u"0,11"_s, u"x = 1,6 ± 0,17;   0,11"_s};

// The chart's heading and its legend, as the page shows them.
const QStringList ChartTexts{u"Разброс результатов измерений"_s, u"(x - <x>)"_s};

// The sheet of a calculation of `readings` that wrote `deviations` and the first of `values`
// (the result list's rows in order), as far as they go.
ResultSheet sheetOf(const QStringList &readings, const QStringList &deviations,
                    const QStringList &values, const DeviationChart *chart = nullptr) {
    Calculation c;
    const QList<Calculation::Part> parts{Calculation::Mean,       Calculation::Student,
                                         Calculation::Dispersion, Calculation::Absolute,
                                         Calculation::Relative,   Calculation::Caption};
    if (!values.isEmpty())
        c.reached = parts.at(values.size() - 1);
    c.mean = values.value(0);
    c.deviations = deviations;
    c.student = values.value(1);
    c.dispersion = values.value(2);
    c.absolute = values.value(3);
    c.relative = values.value(4);
    c.result = values.value(5);
    if (!c.result.isEmpty())
        c.caption = u"Результат: X = 1,6 ± 0,17;  0,11"_s;
    ResultSheet sheet =
        SheetOf({readings, u"0,90"_s, c}, QDateTime(QDate(2026, 3, 7), QTime(9, 5)));
    sheet.chartCaption = u"Разброс результатов измерений"_s;
    sheet.chart = chart;
    return sheet;
}

ResultSheet threeReadings(const DeviationChart *chart = nullptr) {
    return sheetOf({u"1,5"_s, u"1,6"_s, u"1,7"_s}, {u"-0,1"_s, u"1,332E-16"_s, u"0,1"_s},
                   ThreeValues, chart);
}

// The chart as the window has it, with the deviations of 1,5 1,6 1,7.
struct Chart {
    DeviationChart widget;
    Chart() {
        ChartSeries *deviations = widget.addSeries(u"(x - <x>)"_s, QColor(128, 64, 64),
                                                   DeviationChart::HorizontalAxis::Top);
        ChartSeries *zero =
            widget.addSeries(u"<x>"_s, QColor(Qt::yellow), DeviationChart::HorizontalAxis::Bottom);
        deviations->replace({{0, -0.1}, {1, 1.332e-16}, {2, 0.1}});
        zero->replace({{0, 0}, {1, 0}, {2, 0}});
        widget.resize(430, 155);
    }
};

QStringList tableCells(QTextTable *table) {
    QStringList cells;
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cells << cursor.selectedText().replace(QChar::Nbsp, u' ');
        }
    }
    return cells;
}

QList<QTextTable *> tablesOf(QTextDocument &document) {
    QList<QTextTable *> tables;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        if (QTextTable *table = cursor.currentTable(); table && !tables.contains(table))
            tables << table;
    }
    return tables;
}

QString readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class ReportTest : public QObject {
    Q_OBJECT
private slots:
    void plainText_data();
    void plainText();
    void htmlReadsAsTables();
    void csvFields_data();
    void csvFields();
    void pdfPage_data();
    void pdfPage();
    void reportHtmlHoldsThePage();
    void reportHtmlForPaper();
    void widePage_data();
    void widePage();
    void printColours_data();
    void printColours();
    void chartPictures_data();
    void chartPictures();
    void unwritableFile_data();
    void unwritableFile();
    void longName_data();
    void longName();
    void fullDisk_data();
    void fullDisk();
};

void ReportTest::plainText_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("deviations");
    QTest::addColumn<QStringList>("lines");
    const QStringList titles{u"№ опыта\tх\tx - <x>"_s};
    QTest::newRow("complete calculation")
        << ThreeValues << QStringList{u"-0,1"_s, u"1,332E-16"_s, u"0,1"_s}
        << Fixture::ThreeReadingsCopied;
    QTest::newRow("stopped after the mean: the rest left out")
        << QStringList{u"1,6"_s} << QStringList{u"-0,1"_s}
        << titles + QStringList{u"1\t1,5\t-0,1"_s,
                                u"2\t1,6\t"_s,
                                u"3\t1,7\t"_s,
                                QString(),
                                u"Параметр\tЗначение"_s,
                                u"Доверительная вероятность\t0,90"_s,
                                u"Среднее арифметическое  <x>\t1,6"_s,
                                QString()};
    QTest::newRow("nothing calculated: the readings alone")
        << QStringList{} << QStringList{}
        << titles + QStringList{u"1\t1,5\t"_s, u"2\t1,6\t"_s, u"3\t1,7\t"_s, QString()};
}

void ReportTest::plainText() {
    QFETCH(QStringList, values);
    QFETCH(QStringList, deviations);
    QFETCH(QStringList, lines);
    const ResultSheet sheet = sheetOf({u"1,5"_s, u"1,6"_s, u"1,7"_s}, deviations, values);
    QCOMPARE(ResultText(sheet).split(u'\n'), lines);
    QCOMPARE(sheet.hasResults(), !values.isEmpty());
}

// One rectangle of cells, the same as the text's, so that a spreadsheet pastes it cell by cell.
void ReportTest::htmlReadsAsTables() {
    QTextDocument document;
    document.setHtml(ResultHtml(threeReadings()));
    const QList<QTextTable *> tables = tablesOf(document);
    QCOMPARE(tables.size(), 1);
    QCOMPARE(tables[0]->columns(), 3);
    QStringList cells;
    for (const QString &line :
         Fixture::ThreeReadingsCopied.mid(0, Fixture::ThreeReadingsCopied.size() - 1)) {
        QStringList row = line.split(u'\t');
        while (row.size() < 3)
            row << QString();
        cells << row;
    }
    QCOMPARE(tableCells(tables[0]), cells);
    for (int r = 0; r < tables[0]->rows(); ++r) {
        for (int c = 0; c < tables[0]->columns(); ++c) {
            QCOMPARE(tables[0]->cellAt(r, c).rowSpan(), 1);
            QCOMPARE(tables[0]->cellAt(r, c).columnSpan(), 1);
        }
    }
}

void ReportTest::csvFields_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("field");
    QTest::newRow("decimal comma quoted") << u"1,5"_s << u"\"1,5\""_s;
    QTest::newRow("whole number as it is") << u"15"_s << u"15"_s;
    QTest::newRow("semicolon quoted") << u"1;5"_s << u"\"1;5\""_s;
    QTest::newRow("quote doubled and quoted") << u"1\"5"_s << u"\"1\"\"5\""_s;
    QTest::newRow("line break quoted") << u"1\n5"_s << u"\"1\n5\""_s;
    QTest::newRow("negative number stays a number") << u"-1,5E3"_s << u"\"-1,5E3\""_s;
    QTest::newRow("formula kept as text") << u"=1+1"_s << u"'=1+1"_s;
    QTest::newRow("formula with a comma kept as text") << u"=SUM(1,2)"_s << u"\"'=SUM(1,2)\""_s;
    QTest::newRow("plus, not a number, kept as text") << u"+A1"_s << u"'+A1"_s;
    QTest::newRow("minus, not a number, kept as text") << u"-A1"_s << u"'-A1"_s;
    QTest::newRow("at sign kept as text") << u"@A1"_s << u"'@A1"_s;
}

void ReportTest::csvFields() {
    QFETCH(QString, reading);
    QFETCH(QString, field);
    const ResultSheet sheet =
        sheetOf({reading, u"1,6"_s, u"1,7"_s}, {u"-0,1"_s, u"1,332E-16"_s, u"0,1"_s}, ThreeValues);
    const QStringList lines = ResultCsv(sheet).split(u"\r\n"_s);
    QCOMPARE(lines.mid(0, 5), QStringList({u"Расчёт погрешности прямого измерения"_s,
                                           u"Дата и время;07.03.2026 09:05"_s, u"Число опытов;3"_s,
                                           QString(), u"№ опыта;х;x - <x>"_s}));
    QCOMPARE(lines.value(5), u"1;"_s + field + u";\"-0,1\""_s);
    QCOMPARE(lines.mid(8),
             QStringList({QString(), u"Параметр;Значение"_s,
                          u"Доверительная вероятность;\"0,90\""_s, Fixture::Keys[0] + u";\"1,6\""_s,
                          Fixture::Keys[1] + u";\"2,92\""_s, Fixture::Keys[2] + u";\"0,058\""_s,
                          Fixture::Keys[3] + u";\"0,17\""_s, Fixture::Keys[4] + u";\"0,11\""_s,
                          Fixture::Keys[5] + u";\"x = 1,6 ± 0,17;   0,11\""_s, QString()}));
}

void ReportTest::pdfPage_data() {
    QTest::addColumn<int>("readings");
    QTest::addColumn<bool>("plotted");
    QTest::newRow("three readings") << 3 << true;
    QTest::newRow("ten readings, the most a table holds") << 10 << true;
    QTest::newRow("a chart without points is left out") << 3 << false;
}

void ReportTest::pdfPage() {
    QFETCH(int, readings);
    QFETCH(bool, plotted);
    Chart chart;
    if (!plotted) {
        for (ChartSeries *series : chart.widget.series())
            series->clear();
    }
    ResultSheet sheet = threeReadings(&chart.widget);
    while (sheet.readings.size() < readings) {
        const QString number = QString::number(sheet.readings.size() + 1);
        sheet.readings.append({number, u"1,6"_s, u"0"_s});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"отчёт.pdf"_s);
    QVERIFY_THROWS_NO_EXCEPTION(WritePdf(sheet, path));

    QString error;
    const QString info = PdfText::run(u"pdfinfo"_s, {path}, &error);
    QCOMPARE(error, QString());
    QVERIFY2(
        info.contains(QRegularExpression(u"^Pages:\\s+1$"_s, QRegularExpression::MultilineOption)),
        qPrintable(info));
    QVERIFY2(info.contains(u"(A4)"_s), qPrintable(info));
    QVERIFY(info.contains(u"Расчёт погрешности прямого измерения"_s));

    const QStringList lines = PdfText::lines(path, &error);
    QCOMPARE(error, QString());
    const QStringList inOrder{u"Расчёт погрешности прямого измерения"_s,
                              u"Дата и время: 07.03.2026 09:05"_s,
                              u"Доверительная вероятность: 0,90"_s,
                              u"Число опытов: %1"_s.arg(readings),
                              u"Измерения Результаты расчёта"_s,
                              u"№ опыта х x - <x> Среднее арифметическое <x> 1,6"_s,
                              u"1 1,5 -0,1 Коэффициент Стьюдента t 2,92"_s,
                              u"2 1,6 1,332E-16 Дисперсия S 0,058"_s,
                              u"3 1,7 0,1 Абcолютная погрешность 0,17"_s,
                              u"Результат: X = 1,6 ± 0,17; 0,11"_s};
    qsizetype at = 0;
    for (const QString &expected : inOrder) {
        while (at < lines.size() && lines[at] != expected)
            ++at;
        QVERIFY2(at < lines.size(), qPrintable(expected + u"\n---\n"_s + lines.join(u'\n')));
    }
    // Below the result: the chart's heading and legend, as text on the page, when it has points.
    const QString below = lines.mid(at + 1).join(u'\n');
    for (const QString &chartText : ChartTexts)
        QCOMPARE(below.contains(chartText), plotted);
    // Nothing on the page is a picture: the chart is drawn in vector strokes.
    const QStringList images =
        PdfText::run(u"pdfimages"_s, {u"-list"_s, path}, &error).trimmed().split(u'\n');
    QCOMPARE(error, QString());
    QCOMPARE(images.size(), 2); // the heading and its rule, no image row
}

void ReportTest::reportHtmlHoldsThePage() {
    Chart chart;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"отчёт.html"_s);
    QVERIFY_THROWS_NO_EXCEPTION(WriteHtml(threeReadings(&chart.widget), path));
    QTextDocument document;
    document.setHtml(readAll(path));
    const QString text = document.toPlainText();
    for (const QString &expected :
         {u"Расчёт погрешности прямого измерения"_s, u"Дата и время: 07.03.2026 09:05"_s,
          u"Доверительная вероятность: 0,90"_s, u"Число опытов: 3"_s,
          u"Результат: X = 1,6 ± 0,17;  0,11"_s, u"Разброс результатов измерений"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected));
    QCOMPARE(tablesOf(document).size(), 2);
    // The chart is in the file itself, as a PNG twice the chart's size.
    const QString html = readAll(path);
    const QRegularExpressionMatch png =
        QRegularExpression(u"src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\""_s).match(html);
    QVERIFY(png.hasMatch());
    const QImage picture = QImage::fromData(QByteArray::fromBase64(png.captured(1).toLatin1()));
    QCOMPARE(picture.size(), chart.widget.size() * 2);
}

// The saved HTML prints as a page: a print stylesheet, the chart in print colours, and the
// result stated once, in the caption.
void ReportTest::reportHtmlForPaper() {
    Chart chart;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"отчёт.html"_s);
    QVERIFY_THROWS_NO_EXCEPTION(WriteHtml(threeReadings(&chart.widget), path));
    const QString html = readAll(path);
    QVERIFY(html.contains(u"@media print"_s));
    QVERIFY(html.contains(u"overflow-wrap: anywhere"_s));
    QTextDocument document;
    document.setHtml(html);
    QCOMPARE(document.toPlainText().count(u"1,6 ± 0,17"_s), 1);
    const QRegularExpressionMatch png =
        QRegularExpression(u"src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\""_s).match(html);
    QVERIFY(png.hasMatch());
    const QImage picture = QImage::fromData(QByteArray::fromBase64(png.captured(1).toLatin1()));
    QCOMPARE(picture.pixelColor(picture.width() - 2, picture.height() - 2), QColor(Qt::white));
}

void ReportTest::widePage_data() {
    QTest::addColumn<int>("readings");
    QTest::addColumn<int>("length");
    QTest::newRow("ten readings of 80 characters") << 10 << 80;
    QTest::newRow("three readings of 200 characters") << 3 << 200;
}

// Readings wider than the page wrap, a caption wider than the page wraps, a page taller than
// A4 is drawn smaller: every text is on the page, inside its margins, whole.
void ReportTest::widePage() {
    QFETCH(int, readings);
    QFETCH(int, length);
    Chart chart;
    QStringList texts;
    QStringList deviations;
    for (int i = 0; i < readings; ++i) {
        texts << u"1,"_s + QString::number(i).repeated(length - 2);
        deviations << u"-1,23456789012345678E-5"_s;
    }
    ResultSheet sheet = sheetOf(texts, deviations, ThreeValues, &chart.widget);
    sheet.caption = u"Результат: X = 1,11111111111111111 ± 0,0000111111111111111;  "
                    "0,0000100000000000001"_s;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"отчёт.pdf"_s);
    QVERIFY_THROWS_NO_EXCEPTION(WritePdf(sheet, path));

    QString error;
    QCOMPARE(PdfText::pages(path, &error), 1);
    // In the order drawn, so that a wrapped reading's lines follow each other.
    const QString raw = PdfText::run(u"pdftotext"_s, {u"-raw"_s, path, u"-"_s}, &error)
                            .remove(QRegularExpression(u"\\s"_s));
    QCOMPARE(error, QString());
    for (const QString &text : texts + deviations + QStringList{sheet.caption} + ChartTexts) {
        const QString joined = QString(text).remove(QRegularExpression(u"\\s"_s));
        QVERIFY2(raw.contains(joined), qPrintable(text));
    }
    // Every word inside the page's margins (A4 in points; 15 mm right and bottom).
    const QString boxes = PdfText::run(u"pdftotext"_s, {u"-bbox"_s, path, u"-"_s}, &error);
    QCOMPARE(error, QString());
    const QRegularExpression word(u"<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                                  "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"_s);
    const qreal right = 595.28 - 15 / 25.4 * 72 + 0.5;
    const qreal bottom = 841.89 - 15 / 25.4 * 72 + 0.5;
    int words = 0;
    for (const QRegularExpressionMatch &m : word.globalMatch(boxes)) {
        ++words;
        QVERIFY2(m.captured(3).toDouble() <= right, qPrintable(m.captured(0)));
        QVERIFY2(m.captured(4).toDouble() <= bottom, qPrintable(m.captured(0)));
    }
    QVERIFY(words > 20);
}

void ReportTest::printColours_data() {
    QTest::addColumn<bool>("page");
    QTest::newRow("the chart alone") << false;
    QTest::newRow("the whole report page") << true;
}

// On paper the chart has a white ground, no colour of the screen's gradient or legend, a
// white legend with dark text, and a dashed zero line that reads in grayscale.
void ReportTest::printColours() {
    QFETCH(bool, page);
    Chart chart;
    QImage image;
    if (page) {
        image = QImage(794, 1123, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintReport(threeReadings(&chart.widget), painter, QRectF(0, 0, 794, 1123));
    } else {
        image = QImage(chart.widget.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        chart.widget.paintChart(&painter, QRectF(QPointF(0, 0), chart.widget.size()),
                                ChartPalette::Print);
    }
    const auto screenColour = [](const QColor &c) {
        const bool fuchsia = c.red() > 170 && c.green() < 140 && c.blue() > 170;
        const bool lime = c.green() > 170 && c.red() < 120 && c.blue() < 120;
        const bool legendBlue = c.red() < 80 && c.green() > 90 && c.green() < 170 && c.blue() > 200;
        const bool yellow = c.red() > 200 && c.green() > 200 && c.blue() < 100;
        return fuchsia || lime || legendBlue || yellow;
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(!screenColour(image.pixelColor(x, y)),
                     qPrintable(u"%1,%2: %3"_s.arg(x).arg(y).arg(image.pixelColor(x, y).name())));
    }
    if (page)
        return;
    const auto contrast = [](const QColor &c) { return Contrast::ratio(c, Qt::white); };
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
    const QRect legend = chart.widget.legendArea();
    QCOMPARE(image.pixelColor(legend.right() - 2, legend.center().y()), QColor(Qt::white));
    qreal darkest = 1;
    for (int y = legend.top() + 2; y < legend.bottom() - 1; ++y) {
        for (int x = legend.left() + 24; x < legend.right() - 1; ++x)
            darkest = std::max(darkest, contrast(image.pixelColor(x, y)));
    }
    QVERIFY2(darkest >= 15, qPrintable(QString::number(darkest)));
    // The zero line, in grayscale: dark dashes with gaps where the light grid shows through,
    // the dashes at 4.5 : 1 at least.
    const QRectF plot = chart.widget.plotArea();
    const int row = static_cast<int>(chart.widget.mapToPosition(0, 0).y()) - 1;
    int gaps = 0;
    qreal line = 1;
    for (int x = static_cast<int>(plot.left()) + 4; x < static_cast<int>(plot.right()) - 4; ++x) {
        const int gray = qGray(image.pixel(x, row));
        gaps += gray > 170 ? 1 : 0;
        line = std::max(line, contrast(image.pixelColor(x, row)));
    }
    QVERIFY2(gaps > 20, qPrintable(QString::number(gaps)));
    QVERIFY2(line >= 4.5, qPrintable(QString::number(line)));
}

void ReportTest::chartPictures_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << u"график.png"_s;
    QTest::newRow("SVG") << u"график.svg"_s;
}

void ReportTest::chartPictures() {
    QFETCH(QString, name);
    Chart chart;
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (name.endsWith(u".png"_s)) {
        QVERIFY_THROWS_NO_EXCEPTION(WriteChartPng(chart.widget, path));
        const QImage image(path);
        QCOMPARE(image.size(), QSize(860, 310));
        // The deviation line is drawn in the series' colour.
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y) {
            for (int x = 0; x < image.width() && !found; ++x)
                found = image.pixelColor(x, y) == QColor(128, 64, 64);
        }
        QVERIFY(found);
        return;
    }
    if (!ChartSvgAvailable())
        QSKIP("Qt Svg is not built for this system: the chart is saved as PNG only");
    QVERIFY_THROWS_NO_EXCEPTION(WriteChartSvg(chart.widget, path));
    QVERIFY(SvgFile::renders(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    QSize size;
    QStringList strokes;
    QStringList texts;
    while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (svg.name() == u"svg"_s)
            size = QSize(svg.attributes().value(u"width"_s).toString().remove(u"mm"_s).toInt(),
                         svg.attributes().value(u"height"_s).toString().remove(u"mm"_s).toInt());
        if (svg.attributes().hasAttribute(u"stroke"_s))
            strokes << svg.attributes().value(u"stroke"_s).toString();
        if (svg.name() == u"text"_s)
            texts << svg.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
    QVERIFY(strokes.contains(u"#804040"_s));
    QVERIFY(strokes.contains(u"#ffff00"_s));
    QVERIFY2(texts.contains(u"(x - <x>)"_s), qPrintable(texts.join(u'|')));
}

void ReportTest::unwritableFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("writer");
    const QString missing = u"нет/отчёт"_s;
    const QString missingReason = u"папки «%1» нет"_s;
    const QStringList kinds{u"pdf"_s, u"html"_s, u"csv"_s, u"png"_s, u"svg"_s};
    for (int writer = 0; writer < kinds.size(); ++writer) {
        QTest::addRow("%s into a missing folder", qPrintable(kinds[writer]))
            << missing + u'.' + kinds[writer] << missingReason << writer;
    }
    QTest::newRow("pdf over a folder") << u"папка.pdf"_s << u"это папка"_s << 0;
    QTest::newRow("csv inside a file") << u"файл/отчёт.csv"_s << u"«%1» — не папка"_s << 2;
}

void ReportTest::unwritableFile() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    QFETCH(int, writer);
    if (writer == 4 && !ChartSvgAvailable())
        QSKIP("Qt Svg is not built for this system: the chart is saved as PNG only");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"папка.pdf"_s));
    QFile plain(dir.filePath(u"файл"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    Chart chart;
    const ResultSheet sheet = threeReadings(&chart.widget);
    const QList<std::function<void(const QString &)>> writers{
        [&](const QString &path) { WritePdf(sheet, path); },
        [&](const QString &path) { WriteHtml(sheet, path); },
        [&](const QString &path) { WriteCsv(sheet, path); },
        [&](const QString &path) { WriteChartPng(chart.widget, path); },
        [&](const QString &path) { WriteChartSvg(chart.widget, path); }};
    const QString path = dir.filePath(file);
    QString message;
    try {
        writers[writer](path);
    } catch (const EWriteError &e) {
        message = QString::fromUtf8(e.what());
    }
    // The message names the file as the system writes paths.
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    if (reason.contains(u"%1"_s))
        reason = reason.arg(folder);
    QCOMPARE(message,
             u"Не удалось записать файл «%1»: %2"_s.arg(QDir::toNativeSeparators(path), reason));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList({u"папка.pdf"_s, u"файл"_s}));
}

void ReportTest::longName_data() {
    QTest::addColumn<int>("writer");
    const QStringList kinds{u"pdf"_s, u"html"_s, u"csv"_s, u"png"_s, u"svg"_s};
    for (int writer = 0; writer < kinds.size(); ++writer)
        QTest::addRow("%s", qPrintable(kinds[writer])) << writer;
}

// A name longer than the file system allows: the reason in Russian, not the system's text.
void ReportTest::longName() {
    QFETCH(int, writer);
    QTemporaryDir dir;
    const QString path = dir.filePath(QString(300, u'я') + u".txt"_s);
    Chart chart;
    const ResultSheet sheet = threeReadings(&chart.widget);
    const QList<std::function<void(const QString &)>> writers{
        [&](const QString &p) { WritePdf(sheet, p); },
        [&](const QString &p) { WriteHtml(sheet, p); },
        [&](const QString &p) { WriteCsv(sheet, p); },
        [&](const QString &p) { WriteChartPng(chart.widget, p); },
        [&](const QString &p) { WriteChartSvg(chart.widget, p); }};
    QString message;
    try {
        writers[writer](path);
    } catch (const EWriteError &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, u"Не удалось записать файл «%1»: слишком длинное имя"_s.arg(
                          QDir::toNativeSeparators(path)));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void ReportTest::fullDisk_data() {
    QTest::addColumn<int>("writer");
    const QStringList kinds{u"pdf"_s, u"html"_s, u"csv"_s, u"png"_s, u"svg"_s};
    for (int writer = 0; writer < kinds.size(); ++writer)
        QTest::addRow("%s over an old file", qPrintable(kinds[writer])) << writer;
}

// Saving over an old file on a full disk: the message names the file and the reason, and the
// old file keeps every byte; nothing of the attempt is left beside it.
void ReportTest::fullDisk() {
    if (!FullDisk::inside()) {
        FullDisk::runInside();
        return;
    }
    QFETCH(int, writer);
    const QByteArray old = "the report saved before\n";
    QVERIFY(FullDisk::fillAfter(u"old"_s, old));
    const QString path = FullDisk::folder() + u"/old"_s;
    Chart chart;
    const ResultSheet sheet = threeReadings(&chart.widget);
    const QList<std::function<void(const QString &)>> writers{
        [&](const QString &p) { WritePdf(sheet, p); },
        [&](const QString &p) { WriteHtml(sheet, p); },
        [&](const QString &p) { WriteCsv(sheet, p); },
        [&](const QString &p) { WriteChartPng(chart.widget, p); },
        [&](const QString &p) { WriteChartSvg(chart.widget, p); }};
    QString message;
    try {
        writers[writer](path);
    } catch (const EWriteError &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, u"Не удалось записать файл «%1»: нет места на диске"_s.arg(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    QCOMPARE(QDir(FullDisk::folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList({u"filler"_s, u"old"_s}));
}

QTEST_MAIN(ReportTest)
#include "tst_report.moc"
