// A whole lab work's report: the PDF on A4 pages read back with poppler (page count, every
// quantity on one page with its final line), the CSV read by Python's csv, the HTML report's
// tables and the clipboard's text and HTML.

#include "calc/ResultWriter.h"
#include "calc/Rules.h"
#include "calc/Work.h"
#include "calc/WorkReport.h"
#include "report/ReportFiles.h"
#include "report/ReportPage.h"
#include "report/ResultFormats.h"
#include "report/WorkSheet.h"
#include "support/HtmlTables.h"
#include "support/PdfText.h"
#include "support/Skip.h"
#include "support/WorkFixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

using namespace WorkFixture;

namespace {

const QDateTime Created(QDate(2026, 3, 7), QTime(9, 5));

// The cylinder: D and h read with their instruments, m weighed once, a quantity read twice,
// which stops; its density computed from D, h and m, and a speed that uses the one that stops.
Work cylinder() {
    Work work;
    work.student = u"Иванова А."_s;
    work.group = u"ФИ-21"_s;
    work.probabilityItem = 1;
    work.quantities = {
        measured(u"D"_s, u"мм"_s, {u"12,31"_s, u"12,35"_s, u"12,29"_s, u"12,33"_s, u"12,30"_s},
                 direct(u"0,01"_s)),
        measured(u"h"_s, u"мм"_s, {u"30,1"_s, u"30,3"_s, u"30,2"_s},
                 classAndLimit(u"1,5"_s, u"50"_s)),
        given(u"m"_s, u"г"_s, u"52,3"_s, u"0,1"_s),
        measured(u"t"_s, u"с"_s, {u"1,5"_s, u"1,6"_s}),
    };
    work.indirect = {{u"ρ = 4*m/(π*D^2*h)"_s, u"г/мм³"_s}, {u"v = D/t"_s, u"мм/с"_s}};
    return work;
}

// Eight quantities of ten readings each, more than a page holds.
Work eightQuantities() {
    Work work;
    work.student = u"Петров Б."_s;
    const QStringList names{u"a"_s, u"b"_s, u"c"_s, u"δ"_s, u"e"_s, u"f"_s, u"g"_s, u"Ж"_s};
    for (qsizetype i = 0; i < names.size(); ++i) {
        QStringList readings;
        for (int r = 0; r < 10; ++r)
            readings << u"%1,%2"_s.arg(10 + i).arg(r * 7 % 10);
        work.quantities.append(measured(names[i], u"см"_s, readings, direct(u"0,05"_s)));
    }
    return work;
}

// A text with its white space left out, as lines that pdftotext may wrap otherwise compare.
QString squeezed(QString text) {
    return text.remove(QRegularExpression(u"\\s"_s));
}

// What pdftotext reads on page `page`, white space left out.
QString pageText(const QString &path, int page, QString *error) {
    return squeezed(PdfText::run(
        u"pdftotext"_s,
        {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), u"-raw"_s, path, u"-"_s},
        error));
}

} // namespace

Q_DECLARE_METATYPE(Work)

class WorkReportTest : public QObject {
    Q_OBJECT
private slots:
    void sections_data();
    void sections();
    void pdfPages_data();
    void pdfPages();
    void csvReadsBack();
    void reportHtml();
    void clipboard();
};

void WorkReportTest::sections_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("line");
    QTest::newRow("measured, direct instrument error")
        << 0 << true << u"D, мм"_s << u"D = (12,32 ± 0,03) мм;  ε = 0,26 %;  p = 0,95"_s;
    QTest::newRow("given: value and error")
        << 2 << true << u"m, г"_s << u"m = (52,30 ± 0,10) г;  ε = 0,19 %"_s;
    QTest::newRow("two readings stop it") << 3 << false << u"t, с"_s << QString();
    QTest::newRow("indirect, after the measured ones") << 4 << true << u"ρ, г/мм³"_s << QString();
    QTest::newRow("indirect, stopped by a quantity it uses")
        << 5 << false << u"v, мм/с"_s << QString();
}

// Each quantity as the panel shows it, the indirect ones after the others; what stops one
// stands in its place.
void WorkReportTest::sections() {
    QFETCH(int, index);
    QFETCH(bool, reached);
    QFETCH(QString, title);
    QFETCH(QString, line);
    const Work work = cylinder();
    const QList<QuantitySection> sections = SectionsOf(work);
    QCOMPARE(sections.size(), work.quantities.size() + work.indirect.size());
    const QuantitySection &section = sections.at(index);
    QCOMPARE(section.title(), title);
    QCOMPARE(section.reached(), reached);
    const bool indirect = index >= work.quantities.size();
    QCOMPARE(section.indirect, indirect);
    if (indirect) {
        const IndirectQuantity &quantity = work.indirect.at(index - work.quantities.size());
        const IndirectResult result = IndirectResultOf(work, quantity);
        QCOMPARE(section.line.text, result.reached ? result.finalLine : result.message);
        QCOMPARE(section.fields.first().text, quantity.formula);
        // The terms: a title row and a row for each of D, h and m.
        QCOMPARE(section.terms.size(), reached ? 4 : 0);
    } else {
        QCOMPARE(section.line.text, QuantityFinalLine(work, work.quantities.at(index)).text);
        QCOMPARE(section.fields.isEmpty(), !reached || section.kind == Quantity::Measured);
    }
    if (!line.isEmpty())
        QCOMPARE(section.line.text, line);
    QCOMPARE(section.lab.has_value(), reached && !indirect && section.kind == Quantity::Measured);
    const QList<QStringList> rows = SectionTable(section);
    QCOMPARE(rows.first(), QStringList({u"Величина"_s, section.name}));
    QVERIFY(rows.contains(reached ? QStringList{u"Окончательный результат"_s, section.line.text}
                                  : QStringList{section.line.text}));
}

void WorkReportTest::pdfPages_data() {
    QTest::addColumn<Work>("work");
    QTest::addColumn<int>("leastPages");
    QTest::newRow("the cylinder: measured, given and stopped") << cylinder() << 1;
    QTest::newRow("eight quantities of ten readings") << eightQuantities() << 3;
}

// Every quantity stands whole on one page: its name, its final line (or what stops it) and its
// solution's last line; the header on the first page, the quantities in order, every page
// numbered.
void WorkReportTest::pdfPages() {
    QFETCH(Work, work);
    QFETCH(int, leastPages);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"работа.pdf"_s);
    const WorkSheet sheet = WorkSheetOf(work, Created);
    QVERIFY_THROWS_NO_EXCEPTION(WritePdf(sheet, path));
    QString error;
    const int pages = PdfText::pages(path, &error);
    QCOMPARE(error, QString());
    QVERIFY2(pages >= leastPages, qPrintable(QString::number(pages)));
    const QString info = PdfText::run(u"pdfinfo"_s, {path}, &error);
    QVERIFY2(info.contains(u"(A4)"_s), qPrintable(info));

    QStringList texts;
    for (int page = 1; page <= pages; ++page) {
        texts << pageText(path, page, &error);
        QCOMPARE(error, QString());
        QVERIFY2(texts.last().contains(squeezed(u"Страница %1 из %2"_s.arg(page).arg(pages))),
                 qPrintable(texts.last()));
    }
    for (const QString &fact : QStringList{
             u"Расчёт погрешностей лабораторной работы"_s, u"Выполнил(а): "_s + work.student,
             u"Дата и время: 07.03.2026 09:05"_s,
             u"Доверительная вероятность: "_s + ProbabilityTexts().at(work.probabilityItem)})
        QVERIFY2(texts.first().contains(squeezed(fact)), qPrintable(fact));

    int previous = 0;
    for (const WorkSheet::Part &part : sheet.parts) {
        const QuantitySection &s = part.section;
        QStringList own{s.title(), s.line.text};
        if (s.lab)
            own << s.lab->solution.last();
        for (const ResultField &field : s.fields) {
            if (!field.lines.isEmpty())
                own << field.lines.last();
        }
        int found = 0;
        for (int page = previous > 0 ? previous : 1; page <= pages && !found; ++page) {
            if (std::all_of(own.begin(), own.end(), [&](const QString &t) {
                    return texts[page - 1].contains(squeezed(t));
                }))
                found = page;
        }
        QVERIFY2(found > 0, qPrintable(s.title() + u" not whole on one page"_s));
        QVERIFY(found >= previous);
        previous = found;
    }
    QCOMPARE(previous, pages);
}

// Python's csv reads the file as the table it was written from: every field back as typed,
// decimal commas included.
void WorkReportTest::csvReadsBack() {
#ifndef Q_OS_WIN
    if (QStandardPaths::findExecutable(u"python3"_s).isEmpty())
        return Skip::missingTool(u"python3 is not installed"_s);
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath(u"работа.csv"_s);
    const Work work = cylinder();
    QVERIFY_THROWS_NO_EXCEPTION(WriteCsv(WorkSheetOf(work, Created), path));
    // Run as the PDF tools are, so that under Wine it is Linux's python3 that reads the file.
    QString error;
    const QString json =
        PdfText::run(u"python3"_s,
                     {u"-c"_s,
                      u"import csv, json, sys\n"
                      "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                      "    json.dump(list(csv.reader(f, delimiter=';')), sys.stdout)\n"_s,
                      path},
                     &error);
    QCOMPARE(error, QString());
    const QJsonArray rows = QJsonDocument::fromJson(json.toUtf8()).array();
    const QList<QStringList> expected = WorkTable(work, Created);
    QCOMPARE(rows.size(), expected.size());
    // A text a spreadsheet would take for a formula, such as a negative number in the
    // standard form, is kept a text by its apostrophe.
    const auto stored = [](const QString &text) {
        const QString field = CsvField(text);
        return field.startsWith(u'"') ? field.mid(1, field.size() - 2).replace(u"\"\""_s, u"\""_s)
                                      : field;
    };
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (const QString &text : expected[r])
            cells << stored(text);
        QCOMPARE(rows[r].toVariant().toStringList(), cells);
    }
    for (const QStringList &row :
         {QStringList{u"Расчёт погрешностей лабораторной работы"_s},
          QStringList{u"Выполнил(а)"_s, u"Иванова А."_s}, QStringList{u"Группа"_s, u"ФИ-21"_s},
          QStringList{u"Величина"_s, u"h"_s}, QStringList{u"1"_s, u"12,31"_s, u"-0,006"_s},
          QStringList{u"Класс точности K, %"_s, u"1,5"_s}, QStringList{u"Значение"_s, u"52,3"_s},
          QStringList{u"Погрешность Δx"_s, u"0,1"_s},
          QStringList{u"Окончательный результат"_s, u"m = (52,30 ± 0,10) г;  ε = 0,19 %"_s},
          QStringList{u"Величина"_s, u"t"_s}})
        QVERIFY2(expected.contains(row), qPrintable(row.join(u'|')));
}

// The saved HTML: each measured quantity's readings table, then its results, in the work's
// order; every quantity's name and final line, and what stops one.
void WorkReportTest::reportHtml() {
    const Work work = cylinder();
    const WorkSheet sheet = WorkSheetOf(work, Created);
    const QString html = WorkReportHtml(sheet);
    // Each quantity in a section of its own, which paper does not split.
    QCOMPARE(html.count(u"<section>"_s), sheet.parts.size());
    const QStringList rows = HtmlTables::rows(html);
    QCOMPARE(rows.count(u"№ опыта\tх\tx - <x>"_s), 2);
    QVERIFY(rows.contains(u"5\t12,30\t-0,016"_s));
    QVERIFY(std::any_of(rows.begin(), rows.end(),
                        [](const QString &row) { return row.startsWith(u"3\t30,2\t"_s); }));
    QTextDocument document;
    document.setHtml(html);
    const QString text = document.toPlainText();
    qsizetype at = 0;
    for (const WorkSheet::Part &part : sheet.parts) {
        at = text.indexOf(part.section.title(), at);
        QVERIFY2(at >= 0, qPrintable(part.section.title()));
        QVERIFY2(text.indexOf(part.section.line.text, at) > at, qPrintable(part.section.line.text));
    }
}

// The clipboard: the text is the work's table, a line a row; the HTML holds the header and
// each quantity's cells in tables, the solution as paragraphs after them.
void WorkReportTest::clipboard() {
    const Work work = cylinder();
    const WorkSheet sheet = WorkSheetOf(work, Created);
    QStringList expected;
    for (const QStringList &row : WorkTable(work, Created))
        expected << row.join(u'\t');
    QCOMPARE(WorkText(sheet).split(u'\n'), expected + QStringList{QString()});

    const QString html = WorkHtml(sheet);
    // A row as wide as its table's widest, empty cells after its own.
    QStringList rows = HtmlTables::rows(html);
    for (QString &row : rows)
        row.remove(QRegularExpression(u"\t+$"_s));
    for (const QString &row :
         {u"Выполнил(а)\tИванова А."_s, u"Доверительная вероятность\t0,95"_s, u"1\t12,31\t-0,006"_s,
          u"Погрешность прибора Δx пр\t0,01"_s,
          u"Окончательный результат\tD = (12,32 ± 0,03) мм;  ε = 0,26 %;  p = 0,95"_s,
          u"Окончательный результат\tm = (52,30 ± 0,10) г;  ε = 0,19 %"_s})
        QVERIFY2(rows.contains(row), qPrintable(row + u"\n---\n"_s + rows.join(u'\n')));
    QTextDocument document;
    document.setHtml(html);
    const QString text = document.toPlainText();
    const QString tStops = sheet.parts.at(3).section.line.text;
    QVERIFY2(text.contains(tStops), qPrintable(text));
    for (const QString &line : sheet.parts.at(0).section.lab->solution)
        QVERIFY2(text.contains(line.trimmed()), qPrintable(line));
    QVERIFY(!rows.join(u'\n').contains(sheet.parts.at(0).section.lab->solution.first()));
}

MIRELO_TEST_MAIN(WorkReportTest)
#include "tst_workreport.moc"
