// The calculation through the window: readings in DatGrid, "Расчитать", the texts shown.

#include "support/ErrorRecorder.h"
#include "support/Fixtures.h"
#include "table/MeasurementGrid.h"
#include "widgets/ValueList.h"
#include "window/UInaccur.h"

#include "chart/ChartSeries.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// The six key texts of the result rows, in order: index 1 holds the coefficient that FStydent
// mirrors, index 3 the half-width and index 5 the result line.
const QStringList &Keys = Fixture::Keys;

// Their sum is 1045, so the mean is 104,5; each deviation is the reading minus the mean, so 104,0
// gives -0,5.
const QStringList TenReadings{"104,0", "101,0", "107,0", "100,0", "109,0",
                              "103,0", "105,0", "102,0", "108,0", "106,0"};

// Everything a calculation writes, for before/after comparisons.
struct Shown {
    QStringList values;
    // Read from column 2 of grid rows 1 to 10 whatever the number of readings, so deviations
    // beyond the readings take part in comparisons too.
    QStringList deviations;
    QString caption;
    QList<QPointF> points1;
    QList<QPointF> points2;
    // Defaulted equality compares every field, so one check covers the values, deviations, caption
    // and both chart series.
    bool operator==(const Shown &) const = default;
};

} // namespace

class CalculationTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void resultListStartsWithSixEmptyKeys();
    void showsResults_data();
    void showsResults();
    void chartHoldsExactDeviations();
    void unreadableReadingChangesNothing_data();
    void unreadableReadingChangesNothing();
    void failureAfterWritingLeavesNoEarlierResults_data();
    void failureAfterWritingLeavesNoEarlierResults();
    void fewerThanThreeReadingsDoNothing();
    void probabilityChangeRecalculates();
    void typedProbability_data();
    void typedProbability();
    void unknownTypedProbabilityBlocksCalculation();

private:
    void enter(const QStringList &readings, int probability = 0);
    void calculate() { QTest::mouseClick(form->bbResult, Qt::LeftButton); }
    Shown shown() const;

    TMainForm *form = nullptr;
    ErrorRecorder *errors = nullptr;
};

void CalculationTest::init() {
    errors = new ErrorRecorder;
    form = new TMainForm;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void CalculationTest::cleanup() {
    delete form;
    delete errors;
}

void CalculationTest::enter(const QStringList &readings, int probability) {
    {
        // Signals are blocked while the probability is set, so the change does not recalculate the
        // old readings before the new ones are in; probabilityChangeRecalculates shows that an
        // unblocked change does recalculate.
        const QSignalBlocker quiet(form->Proba);
        form->Proba->setCurrentIndex(probability);
    }
    form->DatGrid->setRowCount(static_cast<int>(readings.size()) + 1);
    for (int r = 1; r <= readings.size(); ++r)
        form->DatGrid->setCells(1, r, readings[r - 1]);
}

Shown CalculationTest::shown() const {
    Shown s;
    for (const QString &key : Keys)
        s.values << form->ResList->Values(key);
    for (int r = 1; r < 11; ++r)
        s.deviations << form->DatGrid->Cells(2, r);
    s.caption = form->LbResult->text();
    s.points1 = form->Series1->points();
    s.points2 = form->Series2->points();
    return s;
}

void CalculationTest::resultListStartsWithSixEmptyKeys() {
    // Row 0 holds the headers and rows 1 to 6 the keys, so there are seven rows before any
    // calculation.
    QCOMPARE(form->ResList->Cells(0, 0), "Параметр");
    QCOMPARE(form->ResList->Cells(1, 0), "Значение");
    QCOMPARE(form->ResList->RowCount(), 7);
    for (int row = 1; row <= 6; ++row) {
        QCOMPARE(form->ResList->Keys(row), Keys[row - 1]);
        QCOMPARE(form->ResList->Cells(1, row), QString());
    }
    // The same key texts find the same rows again: a calculation adds no row.
    enter({"1,5", "1,6", "1,7"});
    calculate();
    QCOMPARE(form->ResList->RowCount(), 7);
    QCOMPARE(form->ResList->Cells(1, 4), "0,17");
    // A key not yet in the list appends a row, here row 7, which makes eight rows.
    form->ResList->setValues("Новый ключ", "1");
    QCOMPARE(form->ResList->RowCount(), 8);
    QCOMPARE(form->ResList->Keys(7), "Новый ключ");
}

void CalculationTest::showsResults_data() {
    // probability is the Proba item, 0 to 2 for 0,90, 0,95 and 0,99; values lists the six result
    // rows in key order, and deviations lists column 2 of the grid.
    QTest::addColumn<int>("probability");
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QStringList>("values");
    // In the first row below, the deviation of 0,1 over √3 gives 0,0577, shown as 0,058. Times
    // 2,92 this gives 0,1686, shown as 0,17, and dividing by the mean 1,6 gives 0,105, shown as
    // 0,11.
    QTest::addColumn<QStringList>("deviations");

    // The middle deviation: 1,6 read in extended precision against a mean rounded to double.
    QTest::newRow("three readings, 80-bit against double")
        << 0 << QStringList{"1,5", "1,6", "1,7"}
        << QStringList{"1,6", "2,92", "0,058", "0,17", "0,11", "x = 1,6 ± 0,17;   0,11"}
        << QStringList{"-0,1", "1,332E-16", "0,1"};
    // The squared deviations sum to 82,5, so s = √(82,5/9) = 3,028 and s/√10 = 0,957. Times 2,262
    // this gives 2,166, shown as 2,2, and 2,166/104,5 = 0,021.
    QTest::newRow("ten readings at 0,95")
        << 1 << TenReadings
        << QStringList{"104,5", "2,262", "0,957", "2,2", "0,021", "x = 104,5 ± 2,2;   0,021"}
        << QStringList{"-0,5", "-3,5", "2,5", "-4,5", "4,5", "-1,5", "0,5", "-2,5", "3,5", "1,5"};
    // The same readings at 0,99 change only the coefficient: 3,25 × 0,957 = 3,11, shown as 3,1,
    // and 3,11/104,5 = 0,03.
    QTest::newRow("ten readings at 0,99")
        << 2 << TenReadings
        << QStringList{"104,5", "3,25", "0,957", "3,1", "0,03", "x = 104,5 ± 3,1;   0,03"}
        << QStringList{"-0,5", "-3,5", "2,5", "-4,5", "4,5", "-1,5", "0,5", "-2,5", "3,5", "1,5"};
    // The mean has P digits in row 1, P + 1 in the result line.
    QTest::newRow("mean one digit longer in the result line")
        << 1 << QStringList{"12,31", "12,35", "12,29", "12,33", "12,30"}
        << QStringList{"12,32", "2,776", "0,0108", "0,03", "0,0024", "x = 12,316 ± 0,03;   0,0024"}
        << QStringList{"-0,006", "0,034", "-0,026", "0,014", "-0,016"};
    QTest::newRow("no spread") << 0 << QStringList{"5", "5", "5"}
                               << QStringList{"5", "2,92", "0", "0", "0", "x = 5 ± 0;   0"}
                               << QStringList{"0", "0", "0"};
    // Four readings sum to 0,0051, so the mean is 0,001275; the zeros after the comma still count
    // toward its digits.
    QTest::newRow("leading zeros count as digits")
        << 2 << QStringList{"0,0012", "0,0015", "0,0011", "0,0013"}
        << QStringList{"0,001275", "5,841", "8,539E-5",
                       "0,000499", "0,391", "x = 0,001275 ± 0,000499;   0,391"}
        << QStringList{"-7,5E-5", "0,000225", "-0,000175", "2,5E-5"};
    // An error is a magnitude: a negative mean gives a positive relative error.
    QTest::newRow("exponent readings, negative mean")
        << 0 << QStringList{"-1,5E3", "-1,6E3", "-1,4E3"}
        << QStringList{"-1,5E3", "2,92", "58", "1,7E2", "0,11", "x = -1500 ± 1,7E2;   0,11"}
        << QStringList{"0", "-100", "100"};
    // The readings sum to 39,94, a mean of 9,985: row 1 shows it as 9,98 and the result line as
    // 9,985.
    QTest::newRow("carry in the mean")
        << 1 << QStringList{"9,99", "9,98", "9,97", "10,0"}
        << QStringList{"9,98", "3,182", "0,0065", "0,021", "0,0021", "x = 9,985 ± 0,021;   0,0021"}
        << QStringList{"0,005", "-0,005", "-0,015", "0,015"};
    // Readings from 1E20 to 3E20 have more integer digits than are shown, so the mean and
    // half-width are written with exponents.
    QTest::newRow("beyond precision in integer digits")
        << 0 << QStringList{"1E20", "2E20", "3E20"}
        << QStringList{"2E20", "2,92", "5,8E19", "1,7E20", "0,84", "x = 2E20 ± 1,7E20;   0,84"}
        << QStringList{"-1E20", "0", "1E20"};
}

void CalculationTest::showsResults() {
    QFETCH(int, probability);
    QFETCH(QStringList, readings);
    QFETCH(QStringList, values);
    QFETCH(QStringList, deviations);

    enter(readings, probability);
    calculate();

    QCOMPARE(errors->texts, QStringList());
    const Shown s = shown();
    QCOMPARE(s.values, values);
    QCOMPARE(s.deviations.mid(0, deviations.size()), deviations);
    const QString line = values.last();
    // The caption is the result line without its leading "x = ", placed after "Результат: X = ",
    // with two spaces after the semicolon instead of three.
    QCOMPARE(s.caption, QStringLiteral("Результат: X = ") +
                            line.mid(4).replace(QStringLiteral(";   "), QStringLiteral(";  ")));
    QCOMPARE(form->FStydent, values[1].replace(u',', u'.').toDouble());
}

void CalculationTest::chartHoldsExactDeviations() {
    enter({"1,5", "1,6", "1,7"});
    calculate();
    const QList<QPointF> deviations = form->Series1->points();
    QCOMPARE(deviations.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(deviations[i].x(), double(i));
    // The exact deviation, not the text "1,332E-16" read back.
    QCOMPARE(deviations[1].y(), static_cast<double>(1.6L - ((1.5 + 1.6L) + 1.7L) / 3));
    QCOMPARE(deviations[1].y(), form->Rasnost(2));
    const QList<QPointF> zeroLine = form->Series2->points();
    // The second series is a zero line, with one point at each reading's index.
    QCOMPARE(zeroLine, (QList<QPointF>{{0, 0}, {1, 0}, {2, 0}}));
}

void CalculationTest::unreadableReadingChangesNothing_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("message");
    // Each row gives the text put into grid row 2 and the one message it must raise.
    QTest::newRow("empty cell") << ""
                                << "'' - неверное дробное значение.";
    QTest::newRow("letters") << "abc"
                             << "'abc' - неверное дробное значение.";
    QTest::newRow("full stop") << "1.5"
                               << "'1.5' - неверное дробное значение.";
    QTest::newRow("sum beyond double") << "1,7E308"
                                       << "Нецелочисленное переполнение.";
}

void CalculationTest::unreadableReadingChangesNothing() {
    QFETCH(QString, reading);
    QFETCH(QString, message);
    // A first run, with row 1 changed at once to 1,4, gives valid results to keep.
    enter({"1,7E308", "1,5", "1,6", "1,7"});
    form->DatGrid->setCells(1, 1, "1,4");
    calculate();
    const Shown before = shown();

    // Row 1 goes back to 1,7E308, so in the overflow row, rows 1 and 2 together exceed the largest
    // double, about 1,8E308.
    form->DatGrid->setCells(1, 1, "1,7E308");
    form->DatGrid->setCells(1, 2, reading);
    calculate();

    QCOMPARE(errors->texts, QStringList{message});
    QCOMPARE(errors->captions, QStringList{"Mirelo"});
    // The failed run must leave every shown text and point exactly as the first run left them.
    QVERIFY(shown() == before);
}

void CalculationTest::failureAfterWritingLeavesNoEarlierResults_data() {
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("deviations");

    // With a mean of 0, the values up to the half-width 1,7 are written, then the division for the
    // relative error fails, so the last two stay empty.
    QTest::newRow("zero mean") << QStringList{"-1", "0", "1"} << "Нецелочисленное деление на ноль."
                               << QStringList{"0", "2,92", "0,58", "1,7", "", ""}
                               << QStringList{"-1", "0", "1"};
    QTest::newRow("zero mean without spread")
        << QStringList{"0", "0", "0"} << "Неверная операция с дробными числами."
        << QStringList{"0", "2,92", "0", "0", "", ""} << QStringList{"0", "0", "0"};
    // The mean, -1,7E308/3 = -5,6667E307, is written, but the first deviation, 1,7E308 +
    // 5,6667E307, exceeds a double, so no deviation or later value appears.
    QTest::newRow("deviation beyond double")
        << QStringList{"1,7E308", "-1,7E308", "-1,7E308"} << "Нецелочисленное переполнение."
        << QStringList{"-5,6667E307", "", "", "", "", ""} << QStringList{"", "", ""};
    // The mean 2E200 and the coefficient are written; squaring a deviation of 1E200 gives 1E400,
    // beyond a double, so nothing after them is written.
    QTest::newRow("square beyond double")
        << QStringList{"1E200", "3E200", "2E200"} << "Нецелочисленное переполнение."
        << QStringList{"2E200", "2,92", "", "", "", ""}
        << QStringList{"-1E200", "1E200", "6,0583E183"};
}

// What this run wrote stays; nothing of the earlier run stands beside it.
void CalculationTest::failureAfterWritingLeavesNoEarlierResults() {
    QFETCH(QStringList, readings);
    QFETCH(QString, message);
    QFETCH(QStringList, values);
    QFETCH(QStringList, deviations);

    enter({"1,5", "1,6", "1,7"});
    calculate();
    QVERIFY(!form->LbResult->text().isEmpty());

    enter(readings);
    calculate();

    QCOMPARE(errors->texts, QStringList{message});
    const Shown s = shown();
    QCOMPARE(s.values, values);
    QCOMPARE(s.deviations.mid(0, 3), deviations);
    // The caption and both chart series belong only to a finished run, so after the failure they
    // are empty.
    QCOMPARE(s.caption, QString());
    QVERIFY(s.points1.isEmpty());
    QVERIFY(s.points2.isEmpty());
}

void CalculationTest::fewerThanThreeReadingsDoNothing() {
    enter({"1,5", "1,6", "1,7"});
    calculate();
    const Shown before = shown();
    enter({"1", "2"}, 0);
    calculate();
    // A probability change with only two readings must not recalculate or raise an error either.
    form->Proba->setCurrentIndex(2);
    QCOMPARE(errors->texts, QStringList());
    QVERIFY(shown() == before);
}

void CalculationTest::probabilityChangeRecalculates() {
    enter(TenReadings, 1);
    calculate();
    // Changing the item alone recalculates, without pressing calculate: 0,99 gives 3,25 and the
    // matching result line.
    form->Proba->setCurrentIndex(2);
    QCOMPARE(form->ResList->Values(Keys[1]), "3,25");
    QCOMPARE(form->ResList->Values(Keys[5]), "x = 104,5 ± 3,1;   0,03");
    QCOMPARE(form->FStydent, 3.25);
}

void CalculationTest::typedProbability_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("coefficient");
    QTest::newRow("comma") << "0,95" << 1 << "2,262";
    QTest::newRow("full stop") << "0.99" << 2 << "3,25";
    QTest::newRow("spaces around") << " 0,90 " << 0 << "1,833";
}

void CalculationTest::typedProbability() {
    QFETCH(QString, typed);
    QFETCH(int, item);
    QFETCH(QString, coefficient);
    // The run starts on a different item, 0,99 when 0,90 is typed and 0,90 otherwise, so the
    // typing makes a change; no click follows, so the results come from the typing alone.
    enter(TenReadings, item == 0 ? 2 : 0);
    QLineEdit *edit = form->Proba->lineEdit();
    edit->clear();
    // Commas, full stops and surrounding spaces are all accepted when the typed text is matched to
    // an item.
    QTest::keyClicks(edit, typed);
    QCOMPARE(form->Proba->currentIndex(), item);
    QCOMPARE(form->ResList->Values(Keys[1]), coefficient);
    QVERIFY(!form->LbResult->text().isEmpty());
}

void CalculationTest::unknownTypedProbabilityBlocksCalculation() {
    enter(TenReadings, 1);
    calculate();
    QLineEdit *edit = form->Proba->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, "0,5");

    // An unknown value is not yet an error: no item is current, the typed text stays and the
    // results are cleared.
    QCOMPARE(form->Proba->currentIndex(), -1);
    QCOMPARE(form->Proba->currentText(), "0,5");
    QCOMPARE(errors->texts, QStringList());
    for (const QString &key : Keys)
        QCOMPARE(form->ResList->Values(key), QString());
    QCOMPARE(form->LbResult->text(), QString());

    const Shown before = shown();
    // Only calculating asks for one of the three items, and the typed text survives the message.
    calculate();
    QCOMPARE(errors->texts,
             QStringList{"Выберите доверительную вероятность: 0,90, 0,95 или 0,99."});
    QVERIFY(shown() == before);
    QCOMPARE(form->Proba->currentText(), "0,5");
}

QTEST_MAIN(CalculationTest)
#include "tst_calculation.moc"
