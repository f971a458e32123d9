// The one writer of a calculation's results: JSON read back by a real JSON parser and compared
// with Calculate(), its numbers as the very doubles; the TSV's blocks; the window's table.

#include "calc/Calculation.h"
#include "calc/LabResult.h"
#include "calc/ResultWriter.h"
#include "calc/Rules.h"
#include "support/Fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The digits that tell every double apart: QCOMPARE on doubles would allow a difference.
QString exactly(double value) {
    return QString::number(value, 'g', 17);
}

// Builds the record the writer takes. The Student coefficient comes from the probability item and
// the reading count plus one, so five readings ask StudentCoefficient(item, 6). The calculation is
// run through Stage::Errors, and the probability text is taken from the same item.
CalculationRecord recordOf(const QStringList &readings, int item) {
    const double student = StudentCoefficient(item, static_cast<int>(readings.size()) + 1);
    return {readings, ProbabilityTexts().at(item), Calculate(readings, student, Stage::Errors)};
}

// On a parse error this only logs the message. A failed parse yields an empty object, so the test
// fails later, at the comparison of the keys.
QJsonObject parsed(const QString &json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("%s", qPrintable(error.errorString()));
    return document.object();
}

// Every key the top-level JSON object must carry, and no others. jsonMatchesTheCalculation
// compares a sorted copy with object.keys(), so an extra or a missing key fails.
const QStringList TopKeys{u"probability"_s,
                          u"probability_text"_s,
                          u"readings"_s,
                          u"mean"_s,
                          u"mean_text"_s,
                          u"student"_s,
                          u"student_text"_s,
                          u"standard_error"_s,
                          u"standard_error_text"_s,
                          u"absolute_error"_s,
                          u"absolute_error_text"_s,
                          u"relative_error"_s,
                          u"relative_error_text"_s,
                          u"result_text"_s};

} // namespace

// Each private slot is one test. A slot named with _data fills the rows that the slot of the same
// name without it reads through QFETCH.
class ResultWriterTest : public QObject {
    Q_OBJECT
private slots:
    void jsonMatchesTheCalculation_data();
    void jsonMatchesTheCalculation();
    void jsonOfAStoppedCalculation();
    void jsonTextsEscaped();
    void jsonNumber_data();
    void jsonNumber();
    void tsvBlocks_data();
    void tsvBlocks();
    void furtherFields();
};

// The item picks an entry of ProbabilityTexts: the row names tie 0 to 0,90, 1 to 0,95 and 2 to
// 0,99. Readings use a decimal comma. The last rows push the numbers to zero spread, negative
// sign, subnormal and very large magnitudes.
void ResultWriterTest::jsonMatchesTheCalculation_data() {
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<int>("item");
    QTest::newRow("five readings at 0,95: the mean 12,316 behind 12,32")
        << QStringList{u"12,31"_s, u"12,35"_s, u"12,29"_s, u"12,33"_s, u"12,30"_s} << 1;
    QTest::newRow("three readings at 0,90, a deviation of 1,332E-16")
        << QStringList{u"1,5"_s, u"1,6"_s, u"1,7"_s} << 0;
    QTest::newRow("ten readings at 0,99")
        << QStringList{u"104,0"_s, u"101,0"_s, u"107,0"_s, u"100,0"_s, u"109,0"_s,
                       u"103,0"_s, u"105,0"_s, u"102,0"_s, u"108,0"_s, u"106,0"_s}
        << 2;
    QTest::newRow("equal readings: zeros") << QStringList{u"5"_s, u"5"_s, u"5"_s} << 0;
    QTest::newRow("negative readings") << QStringList{u"-12,31"_s, u"-12,35"_s, u"-12,29"_s} << 1;
    QTest::newRow("subnormal readings") << QStringList{u"1E-310"_s, u"2E-310"_s, u"3E-310"_s} << 0;
    QTest::newRow("large readings") << QStringList{u"1E150"_s, u"3E150"_s, u"2E150"_s} << 2;
}

void ResultWriterTest::jsonMatchesTheCalculation() {
    QFETCH(QStringList, readings);
    QFETCH(int, item);
    const CalculationRecord record = recordOf(readings, item);
    const Calculation &c = record.calculation;
    // Every row must calculate without error, so every quantity is reached and none may be null
    // below.
    QVERIFY(!c.error);
    const QString json = ResultsJson(record);
    // The keys themselves must be plain ASCII, so every character of the joined key names is
    // checked to be below 0x80.
    for (const QChar ch : TopKeys.join(QString()))
        QVERIFY(ch.unicode() < 0x80);
    const QJsonObject object = parsed(json);
    // QJsonObject returns its keys in sorted order, so the expected list is sorted before the
    // comparison.
    QCOMPARE(object.keys(), [] {
        QStringList sorted = TopKeys;
        sorted.sort();
        return sorted;
    }());
    QCOMPARE(object.value("probability_text").toString(), ProbabilityTexts().at(item));
    // The number is the probability text with its comma changed to a point and read as a double.
    // For example "0,95" becomes 0.95, and the two are compared digit for digit.
    QCOMPARE(exactly(object.value("probability").toDouble()),
             exactly(QString(ProbabilityTexts().at(item)).replace(u',', u'.').toDouble()));
    // Each quantity appears twice: as its display text under name_text and as the exact double
    // under the bare name.
    const QList<std::tuple<QString, QString, double>> quantities{
        {u"mean"_s, c.mean, c.meanValue},
        {u"student"_s, c.student, c.studentValue},
        {u"standard_error"_s, c.dispersion, c.dispersionValue},
        {u"absolute_error"_s, c.absolute, c.absoluteValue},
        {u"relative_error"_s, c.relative, c.relativeValue}};
    for (const auto &[name, text, value] : quantities) {
        QCOMPARE(object.value(name + u"_text"_s).toString(), text);
        QVERIFY2(object.value(name).isDouble(), qPrintable(name));
        QCOMPARE(exactly(object.value(name).toDouble()), exactly(value));
    }
    QCOMPARE(object.value("result_text").toString(), c.result);
    // One object per reading, in the order the readings were given.
    const QJsonArray rows = object.value("readings").toArray();
    QCOMPARE(rows.size(), readings.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        QCOMPARE(row.keys(), QStringList({u"deviation"_s, u"deviation_text"_s, u"number"_s,
                                          u"reading"_s, u"reading_text"_s}));
        // The number is 1-based: the first reading is number 1.
        QCOMPARE(row.value("number").toInt(), i + 1);
        QCOMPARE(row.value("reading_text").toString(), readings.at(i));
        // The numeric reading must equal ReadingValue of the same text, converted to double, to
        // the last bit.
        QCOMPARE(exactly(row.value("reading").toDouble()),
                 exactly(static_cast<double>(ReadingValue(readings.at(i)))));
        QCOMPARE(row.value("deviation_text").toString(), c.deviations.at(i));
        QCOMPARE(exactly(row.value("deviation").toDouble()), exactly(c.deviationValues.at(i)));
    }
}

// A zero mean stops the calculation at the relative error: what was not reached is null,
// number and text alike.
void ResultWriterTest::jsonOfAStoppedCalculation() {
    // The readings -1, 0 and 1 have a mean of zero, so the calculation reports an error at the
    // relative error.
    const CalculationRecord record = recordOf({u"-1"_s, u"0"_s, u"1"_s}, 0);
    QVERIFY(record.calculation.error);
    const QJsonObject object = parsed(ResultsJson(record));
    QCOMPARE(object.value("absolute_error_text").toString(), u"1,7"_s);
    // The absolute error was reached before the stop, so it still carries both a number and a
    // text.
    QVERIFY(object.value("absolute_error").isDouble());
    for (const char *name : {"relative_error", "relative_error_text", "result_text"}) {
        // The key must be present with a JSON null; a missing key would also make isNull() false
        // through value(), so presence is checked first.
        QVERIFY2(object.contains(QLatin1String(name)), name);
        QVERIFY2(object.value(QLatin1String(name)).isNull(), name);
    }
}

void ResultWriterTest::jsonTextsEscaped() {
    // Holds a quote, a backslash, the control character U+0001, a tab, a newline and a non-ASCII
    // letter. Reading the output back with Qt's parser shows that each was escaped so it
    // round-trips.
    const QString text = u"a\"b\\c\u0001d\te\nё"_s;
    // A default Calculation is passed, so no quantity is reached and the numeric fields are
    // expected to be null.
    const CalculationRecord record{{text}, text, Calculation()};
    const QJsonObject object = parsed(ResultsJson(record));
    QCOMPARE(object.value("probability_text").toString(), text);
    QCOMPARE(object.value("readings").toArray().at(0).toObject().value("reading_text").toString(),
             text);
    QVERIFY(object.value("mean").isNull());
    QVERIFY(object.value("readings").toArray().at(0).toObject().value("deviation").isNull());
}

// The expected outputs of JsonNumber: the shortest digits that read back as the same double, an
// exponent for very small and very large values, the sign of negative zero kept, and null for
// infinity and NaN.
void ResultWriterTest::jsonNumber_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("one tenth, shortest") << 0.1 << u"0.1"_s;
    QTest::newRow("a third, all its digits") << 1.0 / 3.0 << u"0.3333333333333333"_s;
    QTest::newRow("whole") << 100.0 << u"100"_s;
    QTest::newRow("negative zero keeps its sign") << -0.0 << u"-0.0"_s;
    QTest::newRow("subnormal") << 1e-310 << u"1e-310"_s;
    QTest::newRow("largest double")
        << std::numeric_limits<double>::max() << u"1.7976931348623157e+308"_s;
    QTest::newRow("large exponent") << 1e21 << u"1e+21"_s;
    QTest::newRow("infinity has no JSON number")
        << std::numeric_limits<double>::infinity() << u"null"_s;
    QTest::newRow("nor has NaN") << std::numeric_limits<double>::quiet_NaN() << u"null"_s;
}

void ResultWriterTest::jsonNumber() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(JsonNumber(value), text);
    // The text "null" has no double to read back, so non-finite values stop after the text check.
    if (!std::isfinite(value))
        return;
    // QJsonDocument::fromJson needs an array or an object at the top level, so the number is
    // wrapped in brackets.
    const QJsonDocument back = QJsonDocument::fromJson("[" + text.toLatin1() + "]");
    const double read = back.array().at(0).toDouble();
    // Qt keeps a whole double as an integer and so drops the sign of zero; the text keeps it.
    QCOMPARE(exactly(read), exactly(value == 0 ? 0.0 : value));
}

// Two rows reach every quantity; the last stops at the zero mean, as in jsonOfAStoppedCalculation.
void ResultWriterTest::tsvBlocks_data() {
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<int>("item");
    QTest::newRow("three readings") << QStringList{u"1,5"_s, u"1,6"_s, u"1,7"_s} << 0;
    QTest::newRow("ten readings") << QStringList{u"104,0"_s, u"101,0"_s, u"107,0"_s, u"100,0"_s,
                                                 u"109,0"_s, u"103,0"_s, u"105,0"_s, u"102,0"_s,
                                                 u"108,0"_s, u"106,0"_s}
                                  << 1;
    QTest::newRow("stopped by a zero mean") << QStringList{u"-1"_s, u"0"_s, u"1"_s} << 0;
}

// Two blocks apart by an empty line, each under one ASCII title row, each row as wide as its
// titles.
void ResultWriterTest::tsvBlocks() {
    QFETCH(QStringList, readings);
    QFETCH(int, item);
    const CalculationRecord record = recordOf(readings, item);
    const QString tsv = ResultsTsv(record);
    // The output must end with a newline. It is chopped off before splitting, so the last line
    // does not split into an extra empty one.
    QVERIFY(tsv.endsWith(u'\n'));
    const QStringList blocks = tsv.chopped(1).split(u"\n\n"_s);
    QCOMPARE(blocks.size(), 2);
    const QList<QStringList> titles{{u"n"_s, u"x"_s, u"deviation"_s},
                                    {u"quantity"_s, u"value"_s, u"label"_s}};
    // The first line of each block must be its titles. Every line, titles included, must split on
    // tabs into exactly as many cells as there are titles.
    for (qsizetype b = 0; b < blocks.size(); ++b) {
        const QStringList lines = blocks[b].split(u'\n');
        QCOMPARE(lines.first().split(u'\t'), titles[b]);
        for (const QString &line : lines)
            QCOMPARE(line.split(u'\t').size(), titles[b].size());
    }
    // Each line after the title row is the 1-based number, the reading exactly as given, and the
    // calculation's deviation text.
    const QStringList readingLines = blocks[0].split(u'\n').mid(1);
    QCOMPARE(readingLines.size(), readings.size());
    for (qsizetype i = 0; i < readings.size(); ++i)
        QCOMPARE(readingLines[i], QString::number(i + 1) + u'\t' + readings[i] + u'\t' +
                                      record.calculation.deviations.at(i));
    QStringList names;
    // Only the first cell of each quantity row is kept, which is its machine name.
    for (const QString &line : blocks[1].split(u'\n').mid(1))
        names << line.section(u'\t', 0, 0);
    const QStringList all{u"probability"_s,    u"mean"_s,           u"student"_s,
                          u"standard_error"_s, u"absolute_error"_s, u"relative_error"_s,
                          u"result"_s};
    // A quantity the calculation did not reach has no row.
    QCOMPARE(names, record.calculation.error ? all.mid(0, 5) : all);
}

// A lab result's fields after the calculation's, in the machine formats: each one there, an
// empty text as an empty text (it was given, not left unreached), a number only for a quantity,
// the solution as lines in JSON and not at all in TSV.
void ResultWriterTest::furtherFields() {
    // The three readings reach every quantity, and only the instrument error is set on the inputs.
    // The test requires LabResultOf to report the result as available before its fields are passed
    // on as extra.
    const CalculationRecord record = recordOf({u"1,5"_s, u"1,6"_s, u"1,7"_s}, 0);
    LabInputs inputs;
    inputs.instrument.error = u"0,1"_s;
    const LabResult lab = LabResultOf(record.calculation, inputs);
    QVERIFY(lab.available);
    const QList<ResultField> extra = LabFields(lab);

    const QJsonObject object = parsed(ResultsJson(record, extra));
    // The calculation's own fields still come first and are unchanged by the extra ones.
    QCOMPARE(object.value("mean_text").toString(), record.calculation.mean);
    QVERIFY(object.value("unit_text").isString());
    // The unit was given as empty text, so it is an empty string and not null. It has no number,
    // and neither has the final line.
    QCOMPARE(object.value("unit_text").toString(), QString());
    QVERIFY(!object.contains("unit"));
    QVERIFY(!object.contains("final"));
    QCOMPARE(object.value("final_text").toString(), lab.finalLine);
    QCOMPARE(exactly(object.value("total_error").toDouble()),
             exactly(static_cast<double>(lab.total.value)));
    // The solution is a JSON array holding one string per step, in order.
    QStringList steps;
    for (const QJsonValue &step : object.value("solution").toArray())
        steps << step.toString();
    QCOMPARE(steps, lab.solution);

    // A TSV quantity row is name, value and label. The unit row has an empty value cell between
    // two tabs, and the solution gets no row at all.
    const QStringList rows = ResultsTsv(record, extra).split(u'\n');
    QVERIFY(rows.contains(u"unit\t\t"_s + Field::Unit.label));
    QVERIFY(rows.contains(u"final\t"_s + lab.finalLine + u'\t' + Field::Final.label));
    QVERIFY(std::none_of(rows.begin(), rows.end(),
                         [](const QString &row) { return row.startsWith(u"solution"_s); }));
    // The text, for people, leaves out what has no text.
    const QStringList text = ResultsText(record, extra).split(u'\n');
    // Human-readable lines read "label: text"; the empty unit gets no line.
    QVERIFY(text.contains(Field::Final.label + u": "_s + lab.finalLine));
    QVERIFY(std::none_of(text.begin(), text.end(),
                         [](const QString &line) { return line.startsWith(Field::Unit.label); }));
}

QTEST_GUILESS_MAIN(ResultWriterTest)
#include "tst_resultwriter.moc"
