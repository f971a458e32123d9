// Every field of the one list (calc/Fields.h) through every output: the command line's text,
// TSV and JSON, the clipboard's text and HTML, the CSV, the HTML report, the PDF read back
// with poppler, the panel «Итог» and the result list. Each output must show a field under the
// list's label (and key, where it has keys) with the list's text, so that two names for one
// fact, or one output that leaves a field out, fail here.

#include "calc/Fields.h"
#include "calc/ResultWriter.h"
#include "report/ReportFiles.h"
#include "report/ResultFormats.h"
#include "support/ErrorRecorder.h"
#include "support/HtmlTables.h"
#include "support/PdfText.h"
#include "table/MeasurementGrid.h"
#include "widgets/ValueList.h"
#include "window/ExportMethods.h"
#include "window/ItogPanel.h"
#include "window/UInaccur.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextTable>
#include <QToolButton>
#include <QtTest>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QStringList Readings{u"12,31"_s, u"12,35"_s, u"12,29"_s, u"12,33"_s, u"12,30"_s};

// What the window's panel is given; the command line has the same options but the student's
// and the group's.
const QString Name = u"d"_s;
const QString Unit = u"мм"_s;
const QString AccuracyClass = u"1,5"_s;
const QString Limit = u"2"_s;
// Student and Group reach only the panel: run() passes no option for them, so the command line's
// outputs leave them out with NoOption.
const QString Student = u"Иванова А."_s;
const QString Group = u"Ф-101"_s;

// The lists an output carries, and the fields it leaves out with the reason.
enum List { Header = 1, Results = 2, Facts = 4, LabValues = 8 };

// An output gets a test row for a field when the field stands in at least one of the lists in
// `lists` (a mask of List bits) and its key is not in `leftOut`, which maps a key to why that
// output has no row for it.
struct Output {
    QString name;
    int lists;
    std::map<QString, QString> leftOut;
};

const QString NoOption = u"the command line has no option for it"_s;

// With csv carrying Header | Results | LabValues, a field found only in Facts gets no csv row,
// while one in Facts and Results does.
const QList<Output> Outputs{
    {u"text"_s,
     Results | Facts | LabValues,
     {{u"probability"_s, u"the text has the window's lines, the probability is not one"_s},
      {u"student_name"_s, NoOption},
      {u"group"_s, NoOption}}},
    {u"tsv"_s,
     Results | Facts | LabValues,
     {{u"solution"_s, u"a line a quantity: the solution has many"_s},
      {u"student_name"_s, NoOption},
      {u"group"_s, NoOption}}},
    {u"json"_s,
     Results | Facts | LabValues,
     {{u"student_name"_s, NoOption}, {u"group"_s, NoOption}}},
    {u"clipboard text"_s, Results | Facts | LabValues, {}},
    {u"clipboard html"_s, Results | Facts | LabValues, {}},
    {u"csv"_s, Header | Results | LabValues, {}},
    {u"html report"_s,
     Header | Results | LabValues,
     {{u"result"_s, u"the caption below the tables states the result"_s}}},
    {u"pdf"_s, Header | Results | LabValues, {}},
    {u"panel"_s,
     Facts | LabValues,
     {{u"random_error"_s, u"the result list shows it"_s},
      {u"total_error_rule"_s, u"said in the total error's line"_s}}},
    {u"result list"_s, Results, {}},
};

// pdftotext breaks lines and spaces where the page layout puts them, so the PDF's text and every
// expected string are compared with all whitespace removed.
QString noSpace(QString text) {
    return text.remove(QRegularExpression(u"\\s"_s));
}

// Each row is one string of its trimmed cells; the clipboard check looks for a row equal to
// "label<TAB>text<TAB>".
QStringList tableRows(const QString &html) {
    return HtmlTables::rows(html, HtmlTables::Cells::Trimmed);
}

// Non-breaking spaces in the rendered text become plain spaces, so "label: text" built with an
// ordinary space still matches.
QString plainText(const QString &html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().replace(QChar::Nbsp, u' ');
}

// `lines` follow `first` somewhere in `all`.
bool follow(const QStringList &all, const QString &first, const QStringList &lines) {
    // Only the first occurrence of `first` counts, and the lines must come right after it in
    // order; mid() returns fewer items near the end, so a cut-off run fails, and an empty `lines`
    // passes whenever `first` is found.
    const qsizetype at = all.indexOf(first);
    return at >= 0 && all.mid(at + 1, lines.size()) == lines;
}

} // namespace

class FieldsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyFieldInEveryOutput_data();
    void everyFieldInEveryOutput();

private:
    QString run(const QString &format);

    // The recorder is made before the form and reset after it, so it sees errors from the whole
    // life of the window.
    std::unique_ptr<ErrorRecorder> errors;
    std::unique_ptr<TMainForm> form;
    QTemporaryDir dir;
    // Every field by its key, and the lists it stands in.
    std::map<QString, ResultField> fields;
    std::map<QString, int> listsOf;
    QList<QString> order;
    // Each output as it came out.
    QStringList cliText;
    QStringList tsv;
    QJsonObject json;
    QStringList copiedText;
    QStringList copiedRows;
    QStringList copiedProse;
    QStringList csv;
    QString report;
    QStringList reportRows;
    QString pdf;
};

QString FieldsTest::run(const QString &format) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets no display variables, so the command line must produce its output without a
    // window system.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MIRELO_PROGRAM),
                  QStringList{u"--calc"_s, u"--probability"_s, u"0,95"_s, u"--format"_s, format,
                              u"--class"_s, AccuracyClass, u"--limit"_s, Limit, u"--name"_s, Name,
                              u"--unit"_s, Unit, u"--"_s} +
                      Readings);
    // A timeout or a non-zero exit yields an empty string; each row of that output then fails
    // instead of initTestCase.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // Windows line ends are turned into plain newlines so that split('\n') leaves no trailing '\r'
    // on a line.
    return QString::fromUtf8(process.readAllStandardOutput()).replace(u"\r\n"_s, u"\n"_s);
}

void FieldsTest::initTestCase() {
    QVERIFY(dir.isValid());
    errors = std::make_unique<ErrorRecorder>();
    form = std::make_unique<TMainForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));

    QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    form->Proba->setCurrentIndex(1);
    // One row more than there are readings: the readings go to rows 1 to 5 of column 1, above
    // which row 0 stays.
    form->DatGrid->setRowCount(static_cast<int>(Readings.size()) + 1);
    for (int r = 1; r <= Readings.size(); ++r)
        form->DatGrid->setCells(1, r, Readings.at(r - 1));
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    QTest::mouseClick(form->bbItog, Qt::LeftButton);
    ItogPanel *panel = form->ItogPnl;
    QTRY_VERIFY(panel->isVisible());
    // The click lands 6 pixels from the button's left edge at half its height.
    QTest::mouseClick(panel->rbClass, Qt::LeftButton, {}, QPoint(6, panel->rbClass->height() / 2));
    for (const auto &[edit, text] :
         {std::pair{panel->edName, Name}, std::pair{panel->edUnit, Unit},
          std::pair{panel->edClass, AccuracyClass}, std::pair{panel->edLimit, Limit},
          std::pair{panel->edStudent, Student}, std::pair{panel->edGroup, Group}}) {
        // selectAll makes the typed text replace what the edit held before.
        edit->setFocus();
        edit->selectAll();
        // One character a key, as a keyboard types; keyClicks would send Latin-1 alone.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), {});
    }
    // On failure the message shows the total error's label, which tells what the panel could not
    // compute.
    QVERIFY2(panel->result().available, qPrintable(panel->lbTotal->text()));

    const ResultSheet sheet = form->Export->sheet();
    QVERIFY(sheet.lab);
    // A key met in a second list must carry the same label there; its bits are OR-ed into listsOf,
    // and `order` records it only the first time.
    const auto add = [this](const QList<ResultField> &list, List which) {
        for (const ResultField &field : list) {
            if (fields.count(field.name) == 0)
                order << field.name;
            else
                QCOMPARE(fields[field.name].label, field.label);
            fields[field.name] = field;
            listsOf[field.name] |= which;
        }
    };
    add(ReportHeader(sheet.record, sheet.created, sheet.lab), Header);
    add(ResultFields(sheet.record), Results);
    add(LabFacts(*sheet.lab), Facts);
    add(LabResults(*sheet.lab), LabValues);
    // One label names one field.
    std::map<QString, QString> keyOf;
    // Two keys sharing one label fail here, and the message names the label and both keys.
    for (const auto &[key, field] : fields) {
        QVERIFY2(keyOf.count(field.label) == 0,
                 qPrintable(field.label + u" names "_s + keyOf[field.label] + u" and "_s + key));
        keyOf[field.label] = key;
    }

    // The program runs three times, once per format, with the same options and readings.
    cliText = run(u"text"_s).split(u'\n');
    tsv = run(u"tsv"_s).split(u'\n');
    QJsonParseError error;
    json = QJsonDocument::fromJson(run(u"json"_s).toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);

    // One trigger fills the clipboard with both text and HTML, which are read back below.
    form->Export->CopyResults->trigger();
    copiedText = QGuiApplication::clipboard()->text().split(u'\n');
    copiedRows = tableRows(QGuiApplication::clipboard()->mimeData()->html());
    // The HTML's plain text is kept line by line, trimmed, for multi-line fields written as prose
    // after the table.
    for (const QString &line :
         plainText(QGuiApplication::clipboard()->mimeData()->html()).split(u'\n'))
        copiedProse << line.trimmed();
    // CsvLine ends each line with "\r\n", which is why the CSV is split on it and the lambda in
    // the test chops those two characters.
    csv = ResultCsv(sheet).split(u"\r\n"_s);
    report = plainText(ReportHtml(sheet));
    reportRows = tableRows(ReportHtml(sheet));
    const QString path = dir.filePath(u"отчёт.pdf"_s);
    WritePdf(sheet, path);
    QString pdfError;
    // "-raw" keeps the text in content order, and "-" sends it to standard output for PdfText to
    // return.
    pdf = noSpace(PdfText::run(u"pdftotext"_s, {u"-raw"_s, path, u"-"_s}, &pdfError));
    QCOMPARE(pdfError, QString());
    // Nothing that ran above may have recorded an error.
    QCOMPARE(errors->texts, QStringList());
}

void FieldsTest::cleanupTestCase() {
    form.reset();
    errors.reset();
}

void FieldsTest::everyFieldInEveryOutput_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("key");
    for (const Output &output : Outputs) {
        for (const QString &key : order) {
            // With the six lists and ten outputs, a key like "title" yields rows such as "csv:
            // title" only where its bits meet the output's mask.
            if ((listsOf[key] & output.lists) && output.leftOut.count(key) == 0)
                QTest::addRow("%s: %s", qPrintable(output.name), qPrintable(key))
                    << output.name << key;
        }
    }
}

void FieldsTest::everyFieldInEveryOutput() {
    QFETCH(QString, output);
    QFETCH(QString, key);
    const ResultField &field = fields.at(key);
    // The title is checked by its text alone, without a label, in the CSV, the report and the PDF.
    const bool title = key == u"title"_s;
    // A field with `lines` is multi-line, and each output must show those lines right after the
    // label instead of "label: text".
    const bool several = !field.lines.isEmpty();
    const QString labelled = field.label + u": "_s + field.text;
    const QString cells = field.label + u'\t' + field.text;

    if (output == u"text"_s) {
        if (several)
            QVERIFY(follow(cliText, field.label + u':', field.lines));
        else
            QVERIFY2(cliText.contains(labelled), qPrintable(cliText.join(u'\n')));
    } else if (output == u"tsv"_s) {
        // TSV lines hold the key, the text and the label in that order, tab-separated.
        QVERIFY2(tsv.contains(key + u'\t' + field.text + u'\t' + field.label),
                 qPrintable(tsv.join(u'\n')));
    } else if (output == u"json"_s) {
        if (several) {
            QStringList lines;
            for (const QJsonValue &line : json.value(key).toArray())
                lines << line.toString();
            QCOMPARE(lines, field.lines);
            return;
        }
        // Every single-line field has a "<key>_text" string; only numeric fields also have "<key>"
        // with the number, and a non-numeric field must not have it.
        QCOMPARE(json.value(key + u"_text"_s).toString(), field.text);
        QCOMPARE(json.contains(key), field.numeric);
        if (field.numeric) {
            QVERIFY(field.value);
            QCOMPARE(json.value(key).toDouble(), *field.value);
        }
    } else if (output == u"clipboard text"_s) {
        if (several)
            QVERIFY(follow(copiedText, field.label, field.lines));
        else
            QVERIFY2(copiedText.contains(cells), qPrintable(copiedText.join(u'\n')));
    } else if (output == u"clipboard html"_s) {
        if (several) {
            // Prose after the table: a word processor keeps it out of the table's cells.
            QStringList lines;
            for (const QString &line : field.lines)
                lines << line.trimmed();
            QVERIFY2(follow(copiedProse, field.label, lines), qPrintable(copiedProse.join(u'\n')));
            // The first line of a multi-line field must not appear in any table row, so it stays
            // out of the table's cells.
            QVERIFY(!copiedRows.join(u'\n').contains(lines.constFirst()));
        } else {
            QVERIFY2(copiedRows.contains(cells + u'\t'), qPrintable(copiedRows.join(u'\n')));
        }
    } else if (output == u"csv"_s) {
        const auto line = [](const QStringList &fields) { return CsvLine(fields).chopped(2); };
        if (title) {
            // The title is the CSV's first line, as a single cell.
            QCOMPARE(csv.value(0), line({field.text}));
        } else if (several) {
            QStringList lines;
            for (const QString &text : field.lines)
                lines << line({text});
            QVERIFY(follow(csv, line({field.label}), lines));
        } else {
            QVERIFY2(csv.contains(line({field.label, field.text})), qPrintable(csv.join(u'\n')));
        }
    } else if (output == u"html report"_s) {
        if (title || several) {
            QVERIFY(report.contains(title ? field.text : field.label));
            for (const QString &line : field.lines)
                QVERIFY2(report.contains(line.trimmed()), qPrintable(line));
        } else {
            // A single-line field may be written either as prose "label: text" or as a table row
            // of label and text.
            QVERIFY2(report.contains(labelled) || reportRows.contains(cells), qPrintable(report));
        }
    } else if (output == u"pdf"_s) {
        if (title || several) {
            QVERIFY(pdf.contains(noSpace(title ? field.text : field.label)));
            for (const QString &line : field.lines)
                QVERIFY2(pdf.contains(noSpace(line)), qPrintable(line));
        } else {
            // As in the report, either form passes, compared without whitespace.
            QVERIFY2(pdf.contains(noSpace(labelled)) || pdf.contains(noSpace(cells)),
                     qPrintable(labelled + u"\n---\n"_s + pdf));
        }
    } else if (output == u"panel"_s) {
        ItogPanel *panel = form->ItogPnl;
        // Keys of the panel's list that have no widget here fail with the message below, unless
        // the output's leftOut names them.
        const std::map<QString, QWidget *> widgets{
            {u"name"_s, panel->edName},
            {u"unit"_s, panel->edUnit},
            {u"student_name"_s, panel->edStudent},
            {u"group"_s, panel->edGroup},
            {u"accuracy_class"_s, panel->edClass},
            {u"range_limit"_s, panel->edLimit},
            {u"instrument_error"_s, panel->edInstrument},
            {u"total_error"_s, panel->lbTotal},
            {u"relative_error_percent"_s, panel->lbRelative},
            {u"final"_s, panel->lbFinal},
            {u"solution"_s, panel->SolutionMemo},
        };
        const auto found = widgets.find(key);
        QVERIFY2(found != widgets.end(), "no field of the panel shows it");
        QWidget *widget = found->second;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face);
        // A QLabel's visible text is the value, so its accessible description carries the field's
        // label, and the value only needs to be contained in the text.
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // An output's text is its name; its label is what it is.
            QCOMPARE(face->text(QAccessible::Description), field.label);
            QVERIFY2(label->text().contains(field.text), qPrintable(label->text()));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget)) {
            QCOMPARE(face->text(QAccessible::Name), field.label);
            QCOMPARE(memo->toPlainText(), field.text);
        } else {
            QCOMPARE(face->text(QAccessible::Name), field.label);
            // The form not chosen is empty: Δx пр then comes from K and A.
            auto *edit = qobject_cast<QLineEdit *>(widget);
            // A disabled edit is the form not chosen and is empty, so only an enabled edit must
            // show the field's text.
            if (edit->isEnabled())
                QCOMPARE(edit->text(), field.text);
        }
    } else if (output == u"result list"_s) {
        // Probability is a combo box outside the list, checked by its accessible name and current
        // text.
        if (key == u"probability"_s) {
            // The list's name; a screen reader reads the box by its value.
            QCOMPARE(form->Proba->accessibleName(), field.label);
            QCOMPARE(form->Proba->currentText(), field.text);
        } else {
            // Values(label) gives the text the result list shows beside that label, which must
            // equal the field's text.
            QCOMPARE(form->ResList->Values(field.label), field.text);
        }
    } else {
        // A name in Outputs with no branch above fails every row built for it.
        QFAIL(qPrintable(u"no output "_s + output));
    }
}

QTEST_MAIN(FieldsTest)
#include "tst_fields.moc"
