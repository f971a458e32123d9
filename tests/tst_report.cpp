// The report layer on its own: the clipboard texts, the CSV, the HTML as a word processor reads
// it, the PDF page read back with poppler's tools, the chart's picture files and the messages
// of files that cannot be written.

#include "calc/Calculation.h"
#include "calc/LabResult.h"
#include "calc/Rules.h"
#include "chart/ChartSeries.h"
#include "chart/DeviationChart.h"
#include "report/ChartSvg.h"
#include "report/ReportFiles.h"
#include "report/ReportPage.h"
#include "report/ResultFormats.h"
#include "report/ResultSheet.h"
#include "support/CalcSheet.h"
#include "support/Contrast.h"
#include "support/Fixtures.h"
#include "support/FullDisk.h"
#include "support/PdfText.h"
#include "support/Skip.h"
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

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cmath>
#include <functional>
#include <memory>
#include <thread>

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
    // How many values there are decides how far the calculation went: reached takes
    // parts[values.size() - 1]. One value stops at Mean, six reach Caption. More than six would
    // index past parts, and an empty list leaves reached at Calculation's default. values.value(i)
    // returns an empty string past the end, so the parts that were not reached stay empty.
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
    // The caption is a fixed text, set only when the sixth value (the result) is present; it does
    // not depend on the values passed in.
    if (!c.result.isEmpty())
        c.caption = u"Результат: X = 1,6 ± 0,17;  0,11"_s;
    // A fixed time gives the date line in the expected PDF, HTML and CSV texts a constant value.
    ResultSheet sheet =
        SheetOf({readings, u"0,90"_s, c}, QDateTime(QDate(2026, 3, 7), QTime(9, 5)));
    sheet.chartCaption = u"Разброс результатов измерений"_s;
    sheet.chart = chart;
    return sheet;
}

// The middle deviation is a tiny nonzero number in exponent form, kept as text just as the window
// shows it, so the reports have to print it unchanged.
ResultSheet threeReadings(const DeviationChart *chart = nullptr) {
    return sheetOf({u"1,5"_s, u"1,6"_s, u"1,7"_s}, {u"-0,1"_s, u"1,332E-16"_s, u"0,1"_s},
                   ThreeValues, chart);
}

// The course's example with the whole lab result: five readings at 0,95, an instrument of
// class 1,5 with the limit 2, the quantity d in мм.
const QStringList LabReadings{u"12,31"_s, u"12,35"_s, u"12,29"_s, u"12,33"_s, u"12,30"_s};

// The calculation runs up to Stage::Errors with the Student coefficient taken for the given number
// of readings. LabResultOf then builds the lab result from it using an instrument of class 1,5
// with limit 2. The readings, student and group can be swapped so longLabPage can feed long
// numbers and names.
ResultSheet labSheet(const DeviationChart *chart = nullptr,
                     const QStringList &readings = LabReadings,
                     const QString &student = u"Иванова А."_s, const QString &group = u"ФЗ-11"_s) {
    const Calculation c = Calculate(
        readings, StudentCoefficient(1, static_cast<int>(readings.size()) + 1), Stage::Errors);
    LabInputs inputs;
    inputs.name = u"d"_s;
    inputs.unit = u"мм"_s;
    inputs.instrument.form = InstrumentInput::ClassAndLimit;
    inputs.instrument.accuracyClass = u"1,5"_s;
    inputs.instrument.limit = u"2"_s;
    inputs.probabilityItem = 1;
    inputs.student = student;
    inputs.group = group;
    ResultSheet sheet =
        SheetOf({readings, u"0,95"_s, c}, QDateTime(QDate(2026, 3, 7), QTime(9, 5)));
    sheet.lab = LabResultOf(c, inputs);
    sheet.chartCaption = u"Разброс результатов измерений"_s;
    sheet.chart = chart;
    return sheet;
}

// The chart as the window has it, with the deviations of 1,5 1,6 1,7.
struct Chart {
    DeviationChart widget;
    // The deviations series (colour 128, 64, 64) is what chartPictures looks for, both as a pixel
    // and as the SVG stroke #804040. The yellow zero series appears there as #ffff00. At 430 by
    // 155, a chart rendered at double size is 860 by 310, which the PNG checks expect.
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

using Writer = std::function<void(const QString &)>;

// Every file the report layer writes, in the order of the failure tables' `writer` column.
QList<Writer> fileWriters(const ResultSheet &sheet, const DeviationChart &chart) {
    // The lambdas keep pointers, so the sheet and chart must outlive the returned list. The order
    // pdf 0, html 1, csv 2, png 3, svg 4 matches the kinds lists that number the writer column.
    const ResultSheet *r = &sheet;
    const DeviationChart *c = &chart;
    return {[r](const QString &path) { WritePdf(*r, path); },
            [r](const QString &path) { WriteHtml(*r, path); },
            [r](const QString &path) { WriteCsv(*r, path); },
            [c](const QString &path) { WriteChartPng(*c, path); },
            [c](const QString &path) { WriteChartSvg(*c, path); }};
}

// Cells are read row by row. Each cell's text is selected from its first to its last cursor
// position, and non-breaking spaces become plain ones so they compare equal to the tab-split text
// lines.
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

// One table covers many blocks, so a table is added only the first time one of its blocks is seen.
// The list is in order of first appearance.
QList<QTextTable *> tablesOf(QTextDocument &document) {
    QList<QTextTable *> tables;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        if (QTextTable *table = cursor.currentTable(); table && !tables.contains(table))
            tables << table;
    }
    return tables;
}

// The words on a PDF page with their boxes in points, as pdftotext -bbox finds them.
struct Word {
    QString text;
    QRectF box;
};

// Each word element of pdftotext's bounding-box output gives its corners as captures 1 to 4 and
// its text as capture 5. A line that does not match the pattern is silently skipped.
QList<Word> pdfWords(const QString &path, QString *error) {
    const QString boxes = PdfText::run(u"pdftotext"_s, {u"-bbox"_s, path, u"-"_s}, error);
    const QRegularExpression word(u"<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                                  "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"_s);
    QList<Word> words;
    for (const QRegularExpressionMatch &m : word.globalMatch(boxes)) {
        words.append(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// A text as Writer lays it out: each paragraph or heading of the body, and whether it stands
// in a table's cell.
struct Paragraph {
    QString text;
    bool inTable = false;
};

// Reads a flat ODF text document with a streaming XML reader. A paragraph or heading at nesting
// depth zero starts a new entry, and inner p or h elements merge their text into it. The tables
// counter is a depth, so a paragraph inside any table, even a nested one, counts as inTable. A
// file that cannot be opened sets the error and returns nothing; an XML error sets it but keeps
// the paragraphs read so far.
QList<Paragraph> writerParagraphs(const QString &fodt, QString *error) {
    QFile file(fodt);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"Writer wrote no "_s + fodt;
        return {};
    }
    QXmlStreamReader xml(&file);
    QList<Paragraph> paragraphs;
    int tables = 0;
    int inParagraph = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        const bool paragraph = xml.name() == u"p"_s || xml.name() == u"h"_s;
        if (xml.isStartElement()) {
            // Only a table element whose namespace ends in table:1.0 counts, so an element from
            // another namespace that happens to be named table leaves the depth alone.
            if (xml.name() == u"table"_s && xml.namespaceUri().endsWith(u"table:1.0"_s))
                ++tables;
            else if (paragraph && inParagraph++ == 0)
                paragraphs.append({QString(), tables > 0});
            else if (xml.name() == u"s"_s && inParagraph)
                paragraphs.last().text +=
                    QString(std::max(1, xml.attributes().value(u"text:c"_s).toInt()), u' ');
        } else if (xml.isEndElement()) {
            // The counters step down on end elements just as they stepped up, so text after a
            // closed paragraph is not added to it.
            if (xml.name() == u"table"_s && xml.namespaceUri().endsWith(u"table:1.0"_s))
                --tables;
            else if (paragraph)
                --inParagraph;
        } else if (xml.isCharacters() && inParagraph) {
            // paragraphs is never empty here, because inParagraph above zero means a start element
            // already appended an entry.
            paragraphs.last().text += xml.text();
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    for (Paragraph &p : paragraphs)
        p.text.replace(QChar::Nbsp, u' ');
    return paragraphs;
}

// The one-page PDF at `path` holds every one of `texts` (in the order drawn, so that a
// wrapped text's lines follow each other), and every word lies inside the page's margins (A4
// in points; 15 mm right and bottom).
void checkWholePage(const QString &path, const QStringList &texts) {
    // Whitespace is stripped from both the raw page text and each expected text. A text that wraps
    // across lines, or that has its spaces laid out differently, still matches as long as its
    // characters come in order. Only the right and bottom margins are checked.
    QString error;
    QCOMPARE(PdfText::pages(path, &error), 1);
    const QString raw = PdfText::run(u"pdftotext"_s, {u"-raw"_s, path, u"-"_s}, &error)
                            .remove(QRegularExpression(u"\\s"_s));
    // This one check covers errors from both PdfText::pages and the pdftotext run, since both
    // write to the same error string.
    QCOMPARE(error, QString());
    for (const QString &text : texts) {
        const QString joined = QString(text).remove(QRegularExpression(u"\\s"_s));
        QVERIFY2(raw.contains(joined), qPrintable(text));
    }
    const QList<Word> words = pdfWords(path, &error);
    QCOMPARE(error, QString());
    // A4 is 595.28 by 841.89 points, and 15 mm is 15 / 25.4 * 72 ≈ 42.52 pt. A word may therefore
    // reach about 553.26 on the right and 799.87 at the bottom; the extra 0.5 pt allows for
    // rounding in the box coordinates.
    const qreal right = 595.28 - 15 / 25.4 * 72 + 0.5;
    const qreal bottom = 841.89 - 15 / 25.4 * 72 + 0.5;
    for (const Word &word : words) {
        QVERIFY2(word.box.right() <= right && word.box.bottom() <= bottom,
                 qPrintable(u"%1 at %2, %3"_s.arg(word.text.left(40))
                                .arg(word.box.right())
                                .arg(word.box.bottom())));
    }
    // Requiring more than 20 words stops a page that is empty, or whose text could not be
    // extracted, from passing the margin loop without checking anything.
    QVERIFY(words.size() > 20);
}

// An unreadable file gives an empty string, so the test fails later on missing content instead of
// failing here.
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
    void headline_data();
    void headline();
    void clipboardSolutionAfterTheTable();
    void clipboardSolutionInWriter();
    void widePage_data();
    void widePage();
    void longLabPage_data();
    void longLabPage();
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
    void notAFile_data();
    void notAFile();
};

// Each row gives the values reached, the deviations written and the expected lines of the copied
// text. Lines are split on '\n', so a trailing newline shows up as a final empty string. Readings
// without a deviation keep their trailing tab, and so still have three cells.
void ReportTest::plainText_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("deviations");
    QTest::addColumn<QStringList>("lines");
    const QStringList titles{u"№ опыта\tх\tx - <x>"_s};
    QTest::newRow("complete calculation")
        << ThreeValues << QStringList{u"-0,1"_s, u"1,332E-16"_s, u"0,1"_s}
        << Fixture::ThreeReadingsCopied;
    // With only the mean, the parameter list stops after the probability and the mean. Only the
    // first reading has a deviation, because deviations holds only one entry.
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
    // hasResults must be true exactly when at least one value was given.
    QCOMPARE(sheet.hasResults(), !values.isEmpty());
}

// One rectangle of cells, the same as the text's, so that a spreadsheet pastes it cell by cell.
void ReportTest::htmlReadsAsTables() {
    // The copied HTML must hold exactly one three-column table with the same cells as the copied
    // text, so a spreadsheet pastes it cell for cell.
    QTextDocument document;
    document.setHtml(ResultHtml(threeReadings()));
    const QList<QTextTable *> tables = tablesOf(document);
    QCOMPARE(tables.size(), 1);
    QCOMPARE(tables[0]->columns(), 3);
    QStringList cells;
    // The last element of the copied lines is the empty string after the final newline and has no
    // row. Shorter lines, such as the two-field parameter rows, are padded to three cells.
    for (const QString &line :
         Fixture::ThreeReadingsCopied.mid(0, Fixture::ThreeReadingsCopied.size() - 1)) {
        QStringList row = line.split(u'\t');
        while (row.size() < 3)
            row << QString();
        cells << row;
    }
    QCOMPARE(tableCells(tables[0]), cells);
    // Every cell must span one row and one column; a merged cell would move everything after it in
    // a pasted sheet.
    for (int r = 0; r < tables[0]->rows(); ++r) {
        for (int c = 0; c < tables[0]->columns(); ++c) {
            QCOMPARE(tables[0]->cellAt(r, c).rowSpan(), 1);
            QCOMPARE(tables[0]->cellAt(r, c).columnSpan(), 1);
        }
    }
}

// Fields are separated by semicolons. A field with a comma, semicolon, quote or line break is
// quoted, with quotes doubled. A field starting with =, +, - or @ that is not a number gets an
// apostrophe first, and is then quoted if it contains a comma, as in =SUM(1,2). -1,5E3 reads as a
// number, so it is only quoted.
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
    // The reading under test goes into the first row; the other two readings and the values stay
    // those of the three-reading example.
    const ResultSheet sheet =
        sheetOf({reading, u"1,6"_s, u"1,7"_s}, {u"-0,1"_s, u"1,332E-16"_s, u"0,1"_s}, ThreeValues);
    // Lines are split on CRLF, the CSV's line ending; the final empty string comes from the last
    // line's ending.
    const QStringList lines = ResultCsv(sheet).split(u"\r\n"_s);
    QCOMPARE(
        lines.mid(0, 6),
        QStringList({u"Расчёт погрешности прямого измерения"_s, u"Дата и время;07.03.2026 09:05"_s,
                     u"Доверительная вероятность;\"0,90\""_s, u"Число опытов;3"_s, QString(),
                     u"№ опыта;х;x - <x>"_s}));
    QCOMPARE(lines.value(6), u"1;"_s + field + u";\"-0,1\""_s);
    QCOMPARE(lines.mid(9),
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
    // Clearing every series leaves a chart with no points. The page must then leave out both the
    // chart's heading and its legend.
    if (!plotted) {
        for (ChartSeries *series : chart.widget.series())
            series->clear();
    }
    ResultSheet sheet = threeReadings(&chart.widget);
    // The extra readings are added both to the displayed rows and to the record's readings, with
    // value 1,6 and deviation 0. The computed values stay those of the three readings.
    while (sheet.readings.size() < readings) {
        const QString number = QString::number(sheet.readings.size() + 1);
        sheet.readings.append({number, u"1,6"_s, u"0"_s});
        sheet.record.readings.append(u"1,6"_s);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"отчёт.pdf"_s);
    QVERIFY_THROWS_NO_EXCEPTION(WritePdf(sheet, path));

    QString error;
    // pdfinfo must report one A4 page, and its output, which includes the document's metadata,
    // must contain the report's heading.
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
                              u"Результат: X = 1,6 ± 0,17; 0,11"_s,
                              u"Измерения Результаты расчёта"_s,
                              u"№ опыта х x - <x> Среднее арифметическое <x> 1,6"_s,
                              u"1 1,5 -0,1 Коэффициент Стьюдента t 2,92"_s,
                              u"2 1,6 1,332E-16 Дисперсия S 0,058"_s,
                              u"3 1,7 0,1 Абcолютная погрешность 0,17"_s};
    // at is never reset, so each expected line must come after the one before it. Lines that join
    // a reading with a result name show the two tables standing side by side.
    qsizetype at = 0;
    for (const QString &expected : inOrder) {
        while (at < lines.size() && lines[at] != expected)
            ++at;
        QVERIFY2(at < lines.size(), qPrintable(expected + u"\n---\n"_s + lines.join(u'\n')));
    }
    // Below the tables: the chart's heading and legend, as text on the page, when it has points.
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
    // QVERIFY_THROWS_NO_EXCEPTION fails the test if WriteHtml throws, and passes on to the checks
    // below otherwise.
    QVERIFY_THROWS_NO_EXCEPTION(WriteHtml(threeReadings(&chart.widget), path));
    QTextDocument document;
    document.setHtml(readAll(path));
    const QString text = document.toPlainText();
    for (const QString &expected :
         {u"Расчёт погрешности прямого измерения"_s, u"Дата и время: 07.03.2026 09:05"_s,
          u"Доверительная вероятность: 0,90"_s, u"Число опытов: 3"_s,
          u"Результат: X = 1,6 ± 0,17;  0,11"_s, u"Разброс результатов измерений"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected));
    // Read back as a document, the saved report has two tables, where the copied HTML of the same
    // sheet had one.
    QCOMPARE(tablesOf(document).size(), 2);
    // The chart is in the file itself, as a PNG twice the chart's size.
    const QString html = readAll(path);
    const QRegularExpressionMatch png =
        QRegularExpression(u"src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\""_s).match(html);
    QVERIFY(png.hasMatch());
    // Base64 is plain ASCII, so Latin-1 bytes decode it correctly. The picture must be 860 by 310,
    // twice the chart's 430 by 155.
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
    // Both the print media rule and the wrapping rule must appear in the saved page's stylesheet
    // text.
    QVERIFY(html.contains(u"@media print"_s));
    QVERIFY(html.contains(u"overflow-wrap: anywhere"_s));
    QTextDocument document;
    document.setHtml(html);
    // The result is counted by its first numbers, so it must appear once in the whole text, the
    // caption, and not again in a table.
    QCOMPARE(document.toPlainText().count(u"1,6 ± 0,17"_s), 1);
    const QRegularExpressionMatch png =
        QRegularExpression(u"src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\""_s).match(html);
    QVERIFY(png.hasMatch());
    const QImage picture = QImage::fromData(QByteArray::fromBase64(png.captured(1).toLatin1()));
    // Sampling two pixels in from the bottom-right corner checks that the embedded chart's
    // background is white, as the print palette gives it.
    QCOMPARE(picture.pixelColor(picture.width() - 2, picture.height() - 2), QColor(Qt::white));
}

void ReportTest::headline_data() {
    QTest::addColumn<bool>("lab");
    QTest::addColumn<QString>("file");
    QTest::newRow("PDF, the calculation alone: its result line") << false << u"отчёт.pdf"_s;
    QTest::newRow("PDF, with the lab result: its final line") << true << u"отчёт.pdf"_s;
    QTest::newRow("HTML, the calculation alone: its result line") << false << u"отчёт.html"_s;
    QTest::newRow("HTML, with the lab result: its final line") << true << u"отчёт.html"_s;
}

// The page's first result is its headline, in large type, stated once: the lab's final line
// once it is given, else the calculation's result line, which stays in the results table
// beside the final line (the HTML leaves it to the headline when that is it).
void ReportTest::headline() {
    // With a lab result the headline is the last lab result's label joined to the final line, and
    // that entry's value must be exactly the final line. Otherwise it is the caption. The results
    // collected are the lines or blocks containing ±, and the first of them must be the headline.
    QFETCH(bool, lab);
    QFETCH(QString, file);
    Chart chart;
    const ResultSheet sheet = lab ? labSheet(&chart.widget) : threeReadings(&chart.widget);
    // The final line under the label the lab results give it.
    const QString headline =
        lab ? sheet.labResults().constLast().first + u": "_s + sheet.lab->finalLine : sheet.caption;
    if (lab)
        QCOMPARE(sheet.labResults().constLast().second, sheet.lab->finalLine);
    const QString resultRow = u"Результат "_s + sheet.record.calculation.result;
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QStringList results;
    QString text;
    if (file.endsWith(u".pdf"_s)) {
        WritePdf(sheet, path);
        QString error;
        const QStringList lines = PdfText::lines(path, &error);
        QCOMPARE(error, QString());
        text = lines.join(u'\n');
        for (const QString &line : lines) {
            if (line.contains(u"±"_s))
                results << line;
        }
        // PDF text extraction collapses runs of spaces, so the headline is compared in its
        // simplified form, for example "0,17;  0,11" with one space.
        QCOMPARE(results.value(0), headline.simplified());
        QVERIFY2(text.contains(resultRow.simplified()), qPrintable(text));
        // Larger than the body's type: its first word against the facts' first.
        const QList<Word> words = pdfWords(path, &error);
        // The height of the first box whose text is exactly the given word, or 0 if there is none.
        // A missing headline word therefore fails the comparison, because 0 is never larger than
        // 1.2 times a real height.
        const auto height = [&](const QString &first) {
            for (const Word &w : words) {
                if (w.text == first)
                    return w.box.height();
            }
            return 0.0;
        };
        QVERIFY2(height(headline.section(u' ', 0, 0)) > 1.2 * height(u"Число"_s),
                 qPrintable(headline));
    } else {
        WriteHtml(sheet, path);
        QTextDocument document;
        document.setHtml(readAll(path));
        text = document.toPlainText();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (block.text().contains(u"±"_s)) {
                results << block.text().replace(QChar::Nbsp, u' ');
                // Only the first ± block must be a level-2 heading outside any table; later ±
                // lines may sit in tables.
                if (results.size() == 1) {
                    QCOMPARE(block.blockFormat().headingLevel(), 2);
                    QVERIFY(!QTextCursor(block).currentTable());
                }
            }
        }
        QCOMPARE(results.value(0), headline);
        // In HTML, the calculation's exact result text appears only in a lab report; without a lab
        // result it is left to the headline, which states it in another form.
        QCOMPARE(text.replace(QChar::Nbsp, u' ').contains(sheet.record.calculation.result), lab);
    }
    // The first four words of the headline must occur exactly once in the whole text, so the
    // result is not repeated elsewhere under the same words.
    QCOMPARE(text.count(headline.simplified().section(u' ', 0, 3)), 1);
    if (lab) {
        // Every lab detail must appear as "key: value" in the text of both formats.
        for (const auto &[key, value] : sheet.labDetails())
            QVERIFY2(text.contains(key + u": "_s + value), qPrintable(key));
    }
}

// Pasted into a word processor the solution is prose after the table, not lines in the
// table's first column; the table holds the fields, a value a cell.
void ReportTest::clipboardSolutionAfterTheTable() {
    // The copied HTML of a lab sheet has one table whose cells include the final line. The loop
    // makes every non-empty block outside the table come after all table blocks: once prose has
    // started, any table block or empty block fails. The prose, once trimmed, must be the heading
    // "Решение" followed by the solution lines, and none of those lines may also be a cell.
    const ResultSheet sheet = labSheet();
    QTextDocument document;
    document.setHtml(ResultHtml(sheet));
    const QList<QTextTable *> tables = tablesOf(document);
    QCOMPARE(tables.size(), 1);
    const QStringList cells = tableCells(tables[0]);
    QVERIFY(cells.contains(sheet.lab->finalLine));
    QStringList after;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        if (!cursor.currentTable() && !block.text().isEmpty())
            after << block.text().replace(QChar::Nbsp, u' ');
        else
            QVERIFY(after.isEmpty());
    }
    QStringList solution = sheet.lab->solution;
    for (QString &line : solution)
        line = line.trimmed();
    for (QString &line : after)
        line = line.trimmed();
    QCOMPARE(after, QStringList{u"Решение"_s} + solution);
    for (const QString &line : solution)
        QVERIFY(!cells.contains(line));
}

// What LibreOffice Writer makes of the copied HTML: the solution's lines are paragraphs of
// their own after the table.
void ReportTest::clipboardSolutionInWriter() {
    // The test is skipped, with the helper's message, when CalcSheet::unavailable reports that the
    // converter is missing. The HTML is converted through the "HTML (StarWriter)" filter into a
    // flat ODF text file.
    if (const QString missing = CalcSheet::unavailable(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    const ResultSheet sheet = labSheet();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"copy.html"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ResultHtml(sheet).toUtf8());
    file.close();
    QString error;
    const QString fodt = CalcSheet::convert(path, u"HTML (StarWriter)"_s, u"fodt"_s, dir, &error);
    QCOMPARE(error, QString());
    const QList<Paragraph> paragraphs = writerParagraphs(fodt, &error);
    QCOMPARE(error, QString());
    // Returns the index of the first paragraph whose trimmed text equals the trimmed line, or -1
    // if there is none.
    const auto find = [&](const QString &text) {
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            if (paragraphs[i].text.trimmed() == text.trimmed())
                return i;
        }
        return qsizetype(-1);
    };
    // lastCell is the index of the last paragraph inside any table, or -1 if no paragraph is in a
    // table.
    qsizetype lastCell = -1;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (paragraphs[i].inTable)
            lastCell = i;
    }
    const qsizetype finalLine = find(sheet.lab->finalLine);
    QVERIFY(finalLine >= 0);
    // The final line must be found and must itself sit in a table cell, just as it is in the
    // clipboard's table.
    QVERIFY(paragraphs[finalLine].inTable);
    qsizetype previous = lastCell;
    // Each line must come after the last table paragraph and after the line before it, and must
    // not be in a table. A line that is not found gives -1, which fails at > previous before
    // paragraphs[at] is read.
    for (const QString &line : QStringList{u"Решение"_s} + sheet.lab->solution) {
        const qsizetype at = find(line);
        QVERIFY2(at > previous, qPrintable(line));
        QVERIFY2(!paragraphs[at].inTable, qPrintable(line));
        previous = at;
    }
}

void ReportTest::widePage_data() {
    QTest::addColumn<int>("readings");
    QTest::addColumn<int>("length");
    // The share of the page the words cover at least: a page drawn smaller is drawn as large
    // as it still fits, not smaller.
    QTest::addColumn<qreal>("covered");
    // A covered value of 0 puts no lower bound on the area. The two very long rows require at
    // least a quarter of the page to be covered by word boxes.
    QTest::newRow("ten readings of 80 characters") << 10 << 80 << 0.0;
    QTest::newRow("three readings of 200 characters") << 3 << 200 << 0.0;
    QTest::newRow("three readings of 10 000 characters") << 3 << 10000 << 0.25;
    // pdftotext gives no more than about 50 000 characters of a page.
    QTest::newRow("ten readings of 4 000 characters") << 10 << 4000 << 0.25;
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
        // Each reading is "1," followed by one digit repeated, length characters long in all. With
        // ten readings i runs up to 9, so the digit is always a single character, for example 78
        // threes after "1," for length 80.
        texts << u"1,"_s + QString::number(i).repeated(length - 2);
        deviations << u"-1,23456789012345678E-5"_s;
    }
    ResultSheet sheet = sheetOf(texts, deviations, ThreeValues, &chart.widget);
    // The caption is long enough that it has to wrap within the page width.
    sheet.caption = u"Результат: X = 1,11111111111111111 ± 0,0000111111111111111;  "
                    "0,0000100000000000001"_s;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"отчёт.pdf"_s);
    QVERIFY_THROWS_NO_EXCEPTION(WritePdf(sheet, path));

    // Every reading, every deviation, the caption and the chart's texts must be on the one page
    // and inside its margins.
    checkWholePage(path, texts + deviations + QStringList{sheet.caption} + ChartTexts);
    QFETCH(qreal, covered);
    QString error;
    qreal area = 0;
    for (const Word &word : pdfWords(path, &error))
        area += word.box.width() * word.box.height();
    // The summed word-box area as a share of an A4 page's 595.28 by 841.89 pt. It is compared with
    // the row's lower bound so that a scaled-down page is not drawn smaller than it needs to be.
    QVERIFY2(area / (595.28 * 841.89) >= covered, qPrintable(QString::number(area)));
}

void ReportTest::longLabPage_data() {
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QString>("student");
    // Fifteen significant digits make the computed numbers long. A 300-letter name with no space
    // can only wrap by breaking inside the word. Sixty repeated words wrap at spaces.
    QTest::newRow("results of 15 significant digits")
        << QStringList{u"12,3456789012345"_s, u"12,3456789012346"_s, u"12,3456789012345"_s,
                       u"12,3456789012347"_s}
        << u"Иванова А."_s;
    QTest::newRow("a student's name of 300 letters without a space")
        << LabReadings << QString(300, u'Я');
    QTest::newRow("a student's name of 60 words") << LabReadings << u"Иванова "_s.repeated(60);
}

// The lab result's page: the headline, the facts, the details and the solution stay inside
// the margins however long their numbers and names.
void ReportTest::longLabPage() {
    QFETCH(QStringList, readings);
    QFETCH(QString, student);
    Chart chart;
    const ResultSheet sheet = labSheet(&chart.widget, readings, student, QString(40, u'Г'));
    // The lab result must be available, or the page would leave out the headline and solution that
    // are checked below.
    QVERIFY(sheet.lab->available);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"отчёт.pdf"_s);
    WritePdf(sheet, path);
    // The group passed to labSheet is 40 letters long and is checked alongside the student's name.
    QStringList texts{sheet.headline(), sheet.record.calculation.result, student,
                      QString(40, u'Г')};
    for (const auto &[key, value] : sheet.labDetails())
        texts << key + u": "_s + value;
    for (const ResultSheet::Reading &r : sheet.readings)
        texts << r.value << r.deviation;
    checkWholePage(path, texts + sheet.lab->solution);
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
        // 3780 dots per metre is about 96 dpi. At that density A4's 210 by 297 mm is about 794 by
        // 1123 pixels, the size of the image.
        image = QImage(794, 1123, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintReport(threeReadings(&chart.widget), painter, QRectF(0, 0, 794, 1123));
    } else {
        // The chart alone is painted on black, so the white ground checked at (1,1) must come from
        // the print palette itself.
        image = QImage(chart.widget.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        chart.widget.paintChart(&painter, QRectF(QPointF(0, 0), chart.widget.size()),
                                ChartPalette::Print);
    }
    // Rough ranges for the screen palette's fuchsia, lime, legend blue and yellow. No pixel of the
    // printed chart or page may fall in any of them.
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
    // Contrast against white: the legend's right edge must be white, and its area from 24 pixels
    // in from the left must have a pixel of at least 15 : 1.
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
    // The row just above the pixel where the point (0, 0) maps, scanned across the plot with 4
    // pixels left out at each end. Pixels lighter than gray 170 count as gaps, and more than 20 of
    // them make the line dashed.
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
        // 860 by 310 is twice the chart's 430 by 155. The loops stop at the first pixel exactly in
        // the series' colour.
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
    // While walking the start elements, the svg element's width and height are read in
    // millimetres, every stroke attribute is gathered, and the text of each text element, children
    // included, is collected.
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
    // #804040 is the deviations series' 128, 64, 64, and #ffff00 is the yellow zero series.
    QVERIFY(strokes.contains(u"#804040"_s));
    QVERIFY(strokes.contains(u"#ffff00"_s));
    QVERIFY2(texts.contains(u"(x - <x>)"_s), qPrintable(texts.join(u'|')));
}

// The writer column indexes fileWriters' list. A %1 in the reason is later filled with the
// target's folder in native separators. The last two rows aim the PDF at a path that is a folder,
// and the CSV at a folder path that is actually a plain file.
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
    // This folder and this empty plain file are the targets for the "over a folder" and "inside a
    // file" rows.
    QVERIFY(QDir(dir.path()).mkdir(u"папка.pdf"_s));
    QFile plain(dir.filePath(u"файл"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    Chart chart;
    const ResultSheet sheet = threeReadings(&chart.widget);
    const QList<Writer> writers = fileWriters(sheet, chart.widget);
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
    // Afterwards the folder must hold only the two prepared entries, so a failed write leaves no
    // partial or temporary file behind.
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
    // 300 Cyrillic letters are 600 bytes in UTF-8 before the extension. Each writer writes its own
    // format whatever the .txt suffix says.
    const QString path = dir.filePath(QString(300, u'я') + u".txt"_s);
    Chart chart;
    const ResultSheet sheet = threeReadings(&chart.widget);
    const QList<Writer> writers = fileWriters(sheet, chart.widget);
    QString message;
    try {
        writers[writer](path);
    } catch (const EWriteError &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, u"Не удалось записать файл «%1»: слишком длинное имя"_s.arg(
                          QDir::toNativeSeparators(path)));
    // The folder must stay empty: nothing of the failed attempt is left behind.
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
    // Outside the full-disk setting the test hands off to FullDisk::runInside and returns; the
    // checks below run only when FullDisk::inside() holds.
    if (!FullDisk::inside()) {
        FullDisk::runInside();
        return;
    }
    QFETCH(int, writer);
    const QByteArray old = "the report saved before\n";
    // fillAfter writes the old file first; afterwards the folder holds only "filler" and "old", as
    // the final check expects.
    QVERIFY(FullDisk::fillAfter(u"old"_s, old));
    const QString path = FullDisk::folder() + u"/old"_s;
    Chart chart;
    const ResultSheet sheet = threeReadings(&chart.widget);
    const QList<Writer> writers = fileWriters(sheet, chart.widget);
    QString message;
    try {
        writers[writer](path);
    } catch (const EWriteError &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, u"Не удалось записать файл «%1»: нет места на диске"_s.arg(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old file must still hold every byte it had, so a failed save never truncates or
    // overwrites it.
    QCOMPARE(file.readAll(), old);
    QCOMPARE(QDir(FullDisk::folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList({u"filler"_s, u"old"_s}));
}

// node names the kind of target and writer indexes the list built in notAFile. Index 5 writes a
// PNG snapshot and index 6 writes a megabyte with WriteChecked. An empty reason means the write
// must succeed without a message.
void ReportTest::notAFile_data() {
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("reason");
    const QStringList kinds{u"pdf"_s, u"html"_s, u"csv"_s, u"png"_s, u"svg"_s};
    for (int writer = 0; writer < kinds.size(); ++writer) {
        QTest::addRow("%s into a pipe that is read", qPrintable(kinds[writer]))
            << u"pipe"_s << writer << QString();
    }
    QTest::newRow("the snapshot into a pipe that is read") << u"pipe"_s << 5 << QString();
    QTest::newRow("csv into a pipe nobody reads")
        << u"unread pipe"_s << 2 << u"канал никто не читает"_s;
    QTest::newRow("a megabyte into a pipe whose reader leaves")
        << u"left pipe"_s << 6 << u"получатель закрыл канал"_s;
    QTest::newRow("pdf onto the full device") << u"full"_s << 0 << u"нет места на диске"_s;
    QTest::newRow("the snapshot onto the full device") << u"full"_s << 5 << u"нет места на диске"_s;
    QTest::newRow("pdf onto the null device") << u"null"_s << 0 << QString();
    QTest::newRow("csv onto a socket") << u"socket"_s << 2 << u"это сокет, а не файл"_s;
}

// A name that is not a regular file is never replaced: a pipe or a character device is
// written as it is and stays what it was, its failure reported in words; a socket is refused.
void ReportTest::notAFile() {
#ifdef Q_OS_WIN
    QSKIP("named pipes, device nodes and sockets in a folder are Unix's");
#else
    QFETCH(QString, node);
    QFETCH(int, writer);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // Only the last word of the node is used as the file name, so "unread pipe" and "left pipe"
    // are both created as "pipe".
    QString path = dir.filePath(node.section(u' ', -1));
    const QByteArray name = QFile::encodeName(path);
    // kind is the file type the node must still have afterwards; it stays FIFO for the three pipe
    // rows.
    mode_t kind = S_IFIFO;
    dev_t device = 0;
    int socketFd = -1;
    if (node.endsWith(u"pipe"_s)) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (node == u"socket"_s) {
        kind = S_IFSOCK;
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The address is zero-filled and the name must be shorter than sun_path. Copying the name
        // without its terminator therefore still leaves a terminating zero.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(static_cast<size_t>(name.size()) < sizeof(address.sun_path));
        std::copy(name.begin(), name.end(), address.sun_path);
        QCOMPARE(::bind(socketFd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)),
                 0);
    } else {
        // A node of its own where the system allows it (as root), so that a write that got
        // it wrong could not replace the system's.
        kind = S_IFCHR;
        // The node gets the same device numbers as the system device used when mknod fails.
        // Without that permission, path switches to the system's own device, and the folder is
        // then expected to stay empty.
        device = node == u"full"_s ? makedev(1, 7) : makedev(1, 3);
        if (::mknod(name.constData(), S_IFCHR | 0666, device) != 0)
            path = node == u"full"_s ? u"/dev/full"_s : u"/dev/null"_s;
    }

    // The reader takes what comes, or one byte and leaves, in a thread of its own. It opens
    // without waiting and gives up after ten seconds without a byte, so that a writer that
    // never comes cannot hold the test.
    QByteArray received;
    std::thread reader;
    // Only "pipe" and "left pipe" get a reader; "unread pipe" has nobody at the other end.
    if (node == u"pipe"_s || node == u"left pipe"_s) {
        reader = std::thread([&, leaves = node == u"left pipe"_s] {
            // A FIFO opened for reading with O_NONBLOCK returns at once even when no writer is
            // there. Each poll waits at most 10000 ms for data. The loop ends on end of file or an
            // error from read, after one byte when the reader leaves, or when no data arrives in
            // time.
            const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
            pollfd ready{fd, POLLIN, 0};
            while (fd != -1 && ::poll(&ready, 1, 10000) > 0) {
                char block[65536];
                const ssize_t got = ::read(fd, block, leaves ? 1 : sizeof block);
                if (got <= 0)
                    break;
                received.append(block, got);
                if (leaves)
                    break;
            }
            if (fd != -1)
                ::close(fd);
        });
    }
    Chart chart;
    const ResultSheet sheet = threeReadings(&chart.widget);
    const QList<Writer> writers =
        fileWriters(sheet, chart.widget) +
        QList<Writer>{[&](const QString &p) {
                          WritePng(ChartImage(chart.widget, {200, 100}, 1, {}), p);
                      },
                      [&](const QString &p) { WriteChecked(p, QByteArray(1 << 20, 'x')); }};
    QString message;
    // The SVG writer is not called without Qt Svg, but the reader is still joined before the skip
    // below. A std::thread that is destroyed while joinable ends the program.
    if (writer != 4 || ChartSvgAvailable()) {
        try {
            writers[writer](path);
        } catch (const EWriteError &e) {
            message = QString::fromUtf8(e.what());
        }
    }
    if (reader.joinable())
        reader.join();
    if (socketFd != -1)
        ::close(socketFd);
    if (writer == 4 && !ChartSvgAvailable())
        QSKIP("Qt Svg is not built for this system: the chart is saved as PNG only");

    // The expected message quotes the path unchanged, including the system device path when mknod
    // was not allowed.
    QCOMPARE(message, reason.isEmpty() ? QString()
                                       : u"Не удалось записать файл «%1»: %2"_s.arg(path, reason));
    struct stat after {};
    // lstat reports the node itself, so a node replaced by a regular file or a link would show a
    // different type. For character devices the device number must also be unchanged.
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_mode & S_IFMT, kind);
    if (kind == S_IFCHR)
        QCOMPARE(after.st_rdev, device);
    // QDir::System is needed to list FIFOs, sockets and device nodes. The folder must hold exactly
    // the node when it was created there, and nothing when a system device was used.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             path.startsWith(dir.path()) ? QStringList{QFileInfo(path).fileName()} : QStringList());
    // Only the read pipe delivers a whole file. It is saved to "copy" and checked according to the
    // writer: one PDF page, HTML ending in "</html>\n", CSV starting with the UTF-8 byte order
    // mark and ending in CRLF, an SVG that renders, and otherwise a PNG that decodes.
    if (node != u"pipe"_s)
        return;
    // What the reader got is the whole file.
    QFile copy(dir.filePath(u"copy"_s));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(received);
    copy.close();
    QString error;
    switch (writer) {
    case 0:
        QCOMPARE(PdfText::pages(copy.fileName(), &error), 1);
        break;
    case 1:
        QVERIFY(received.endsWith("</html>\n"));
        break;
    case 2:
        QVERIFY(received.startsWith("\xEF\xBB\xBF"));
        QVERIFY(received.endsWith("\r\n"));
        break;
    case 4:
        QVERIFY(SvgFile::renders(copy.fileName()));
        break;
    default:
        QVERIFY(!QImage::fromData(received, "PNG").isNull());
    }
#endif
}

MIRELO_TEST_MAIN(ReportTest)
#include "tst_report.moc"
