// The lab result's rules without a window: the instrument error, the tenfold rule, ε, the
// rounding to significant digits with its notation, and the whole result of a calculation.

#include "calc/Calculation.h"
#include "calc/DecimalText.h"
#include "calc/Errors.h"
#include "calc/LabResult.h"

#include <QtTest>

namespace {

long double read(const QString &text) {
    return StrToFloat(text.toStdString());
}

const QStringList exampleReadings{"12,31", "12,35", "12,29", "12,33", "12,30"};

LabInputs classAndLimitInputs(const QString &k, const QString &a) {
    LabInputs inputs;
    inputs.instrument.form = InstrumentInput::ClassAndLimit;
    inputs.instrument.accuracyClass = k;
    inputs.instrument.limit = a;
    return inputs;
}

} // namespace

class LabResultTest : public QObject {
    Q_OBJECT
private slots:
    void rounds_data();
    void rounds();
    void zeroErrorIsNotRounded();
    void tenfoldRule_data();
    void tenfoldRule();
    void classAndLimit_data();
    void classAndLimit();
    void badInstrumentInput_data();
    void badInstrumentInput();
    void relativeError_data();
    void relativeError();
    void finalLine_data();
    void finalLine();
    void workedSolution();
    void waitsForACalculation();
};

void LabResultTest::rounds_data() {
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("place");
    // The examples of the rule.
    QTest::newRow("first digit 4, one digit") << "12,316"
                                              << "0,0424"
                                              << "(12,32 ± 0,04)" << -2;
    QTest::newRow("carry 0,096 to 0,1") << "1"
                                        << "0,096"
                                        << "(1,0 ± 0,1)" << -1;
    QTest::newRow("carry 0,96 to 1") << "12,316"
                                     << "0,96"
                                     << "(12 ± 1)" << 0;
    QTest::newRow("first digit 2 keeps two") << "3,14159"
                                             << "0,0250"
                                             << "(3,142 ± 0,025)" << -3;
    QTest::newRow("half away from zero 0,35") << "7,77"
                                              << "0,35"
                                              << "(7,8 ± 0,4)" << -1;
    QTest::newRow("2,24 to 2,2") << "10,04"
                                 << "2,24"
                                 << "(10,0 ± 2,2)" << -1;
    QTest::newRow("trailing zero of the mean kept") << "1,6"
                                                    << "0,17"
                                                    << "(1,60 ± 0,17)" << -2;
    // First digits 1, 2, 3 and 9, carries inside the kept digits.
    QTest::newRow("first digit 1") << "5,5"
                                   << "0,0149"
                                   << "(5,500 ± 0,015)" << -3;
    QTest::newRow("first digit 1, half") << "5,5"
                                         << "0,195"
                                         << "(5,50 ± 0,20)" << -2;
    QTest::newRow("2,96 carries to 3,0") << "20"
                                         << "2,96"
                                         << "(20,0 ± 3,0)" << -1;
    QTest::newRow("first digit 3") << "20"
                                   << "0,349"
                                   << "(20,0 ± 0,3)" << -1;
    QTest::newRow("first digit 9") << "20"
                                   << "0,94"
                                   << "(20,0 ± 0,9)" << -1;
    QTest::newRow("0,0999 carries to 0,1") << "20"
                                           << "0,0999"
                                           << "(20,0 ± 0,1)" << -1;
    // The half exactly at the rounding place goes away from zero, for the mean too.
    QTest::newRow("mean half at the place") << "0,12345"
                                            << "0,0003"
                                            << "(0,1235 ± 0,0003)" << -4;
    QTest::newRow("negative mean half at the place") << "-0,12345"
                                                     << "0,0003"
                                                     << "(-0,1235 ± 0,0003)" << -4;
    QTest::newRow("error half to one digit") << "1"
                                             << "0,45"
                                             << "(1,0 ± 0,5)" << -1;
    // Where fixed notation ends.
    QTest::newRow("place 0 is fixed") << "123,4"
                                      << "3"
                                      << "(123 ± 3)" << 0;
    QTest::newRow("place 1 is standard") << "12345"
                                         << "30"
                                         << "(1,235 ± 0,003)·10⁴" << 1;
    QTest::newRow("place -5 is standard") << "0,123456"
                                          << "0,00003"
                                          << "(1,2346 ± 0,0003)·10⁻¹" << -5;
    QTest::newRow("tiny, exponent -4") << "0,000123"
                                       << "0,0000015"
                                       << "(1,230 ± 0,015)·10⁻⁴" << -7;
    QTest::newRow("standard form without 10⁰") << "1,234567"
                                               << "0,000012"
                                               << "(1,234567 ± 0,000012)" << -6;
    QTest::newRow("huge") << "1,2345E302"
                          << "3E300"
                          << "(1,23 ± 0,03)·10³⁰²" << 300;
    QTest::newRow("tiny") << "1E-299"
                          << "4,5E-300"
                          << "(1,0 ± 0,5)·10⁻²⁹⁹" << -300;
    // Means smaller than the error, and signs.
    QTest::newRow("mean below the error") << "0,000001"
                                          << "0,000015"
                                          << "(1 ± 15)·10⁻⁶" << -6;
    QTest::newRow("mean rounds to zero, standard") << "0,0000001"
                                                   << "0,000015"
                                                   << "(0,0 ± 1,5)·10⁻⁵" << -6;
    QTest::newRow("mean rounds to zero, fixed") << "-0,001"
                                                << "0,04"
                                                << "(0,00 ± 0,04)" << -2;
    QTest::newRow("zero mean") << "0"
                               << "0,04"
                               << "(0,00 ± 0,04)" << -2;
    QTest::newRow("negative mean") << "-12,316"
                                   << "0,0424"
                                   << "(-12,32 ± 0,04)" << -2;
    QTest::newRow("negative mean, standard") << "-12345"
                                             << "30"
                                             << "(-1,235 ± 0,003)·10⁴" << 1;
    QTest::newRow("mean rounds up a digit") << "9,996"
                                            << "0,04"
                                            << "(10,00 ± 0,04)" << -2;
}

void LabResultTest::rounds() {
    QFETCH(QString, mean);
    QFETCH(QString, error);
    QFETCH(QString, text);
    QFETCH(int, place);
    const RoundedResult rounded = RoundResult(read(mean), read(error));
    QVERIFY(!rounded.zeroError);
    QCOMPARE(rounded.text, text);
    QCOMPARE(rounded.place, place);
}

void LabResultTest::zeroErrorIsNotRounded() {
    const RoundedResult rounded = RoundResult(5.0L, 0.0L);
    QVERIFY(rounded.zeroError);
    QVERIFY(rounded.text.isEmpty());
}

void LabResultTest::tenfoldRule_data() {
    QTest::addColumn<QString>("random");
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("total");
    const int random = static_cast<int>(ErrorRule::Random);
    const int instrument = static_cast<int>(ErrorRule::Instrument);
    const int quadrature = static_cast<int>(ErrorRule::Quadrature);
    // Binary-exact values, so that 10 · Δx is exact and the boundary is the boundary.
    QTest::newRow("random exactly 10x") << "1,25"
                                        << "0,125" << random << "1,25";
    QTest::newRow("random just below 10x") << "1,25"
                                           << "0,125000001" << quadrature << "1,26";
    QTest::newRow("instrument exactly 10x") << "0,25"
                                            << "2,5" << instrument << "2,5";
    QTest::newRow("instrument just below 10x") << "0,250000001"
                                               << "2,5" << quadrature << "2,51";
    QTest::newRow("equal errors") << "0,03"
                                  << "0,03" << quadrature << "0,0424";
    QTest::newRow("3 and 4 give 5") << "3"
                                    << "4" << quadrature << "5";
    QTest::newRow("both zero") << "0"
                               << "0" << random << "0";
    QTest::newRow("no random error") << "0"
                                     << "0,5" << instrument << "0,5";
    QTest::newRow("no instrument error") << "0,5"
                                         << "0" << random << "0,5";
}

void LabResultTest::tenfoldRule() {
    QFETCH(QString, random);
    QFETCH(QString, instrument);
    QFETCH(int, rule);
    QFETCH(QString, total);
    const TotalError got = TotalErrorOf(read(random), read(instrument));
    QCOMPARE(static_cast<int>(got.rule), rule);
    QCOMPARE(NumberText(got.value, 3), total);
}

void LabResultTest::classAndLimit_data() {
    QTest::addColumn<QString>("accuracyClass");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("error");
    QTest::newRow("the help's ammeter") << "1,5"
                                        << "2"
                                        << "0,03";
    QTest::newRow("class 0,5 of 7,5") << "0,5"
                                      << "7,5"
                                      << "0,0375";
    QTest::newRow("spaces around") << " 2,5 "
                                   << " 100 "
                                   << "2,5";
    QTest::newRow("class zero") << "0"
                                << "10"
                                << "0";
    QTest::newRow("exponent") << "1"
                              << "1E3"
                              << "10";
}

void LabResultTest::classAndLimit() {
    QFETCH(QString, accuracyClass);
    QFETCH(QString, limit);
    QFETCH(QString, error);
    QCOMPARE(NumberText(InstrumentErrorFromClass(accuracyClass, limit), 18), error);
}

void LabResultTest::badInstrumentInput_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    const int direct = InstrumentInput::Direct;
    const int classForm = InstrumentInput::ClassAndLimit;
    QTest::newRow("negative error") << direct << "-0,1"
                                    << ""
                                    << "'-0,1' - неверное дробное значение";
    QTest::newRow("unreadable error") << direct << "0.1"
                                      << ""
                                      << "'0.1' - неверное дробное значение";
    QTest::newRow("negative class") << classForm << "-1"
                                    << "2"
                                    << "'-1' - неверное дробное значение";
    QTest::newRow("negative limit") << classForm << "1"
                                    << "-2"
                                    << "'-2' - неверное дробное значение";
    QTest::newRow("class without limit") << classForm << "1,5"
                                         << ""
                                         << "'' - неверное дробное значение";
    QTest::newRow("limit without class") << classForm << ""
                                         << "2"
                                         << "'' - неверное дробное значение";
    QTest::newRow("class in words") << classForm << "один"
                                    << "2"
                                    << "'один' - неверное дробное значение";
    QTest::newRow("product beyond the range") << classForm << "1E4000"
                                              << "1E4000"
                                              << "Нецелочисленное переполнение";
}

void LabResultTest::badInstrumentInput() {
    QFETCH(int, form);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    LabInputs inputs;
    inputs.instrument.form = static_cast<InstrumentInput::Form>(form);
    if (inputs.instrument.form == InstrumentInput::Direct) {
        inputs.instrument.error = first;
    } else {
        inputs.instrument.accuracyClass = first;
        inputs.instrument.limit = second;
    }
    const Calculation c = Calculate(exampleReadings, 2.776, Stage::Errors);
    try {
        LabResultOf(c, inputs);
        QFAIL("the input was taken");
    } catch (const EMireloError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

void LabResultTest::relativeError_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("text");
    QTest::newRow("two digits") << "0,0424264"
                                << "12,316"
                                << "0,34 %";
    QTest::newRow("negative mean") << "0,0424264"
                                   << "-12,316"
                                   << "0,34 %";
    QTest::newRow("half rounds away") << "0,125"
                                      << "1"
                                      << "13 %";
    QTest::newRow("over a hundred") << "5"
                                    << "1"
                                    << "5E2 %";
    QTest::newRow("huge") << "5"
                          << "1E-10"
                          << "5E12 %";
    QTest::newRow("tiny") << "1E-9"
                          << "1"
                          << "1E-7 %";
    QTest::newRow("zero error") << "0"
                                << "5"
                                << "0 %";
}

void LabResultTest::relativeError() {
    QFETCH(QString, total);
    QFETCH(QString, mean);
    QFETCH(QString, text);
    const RelativeError e = RelativeErrorOf(read(total), read(mean));
    QVERIFY(e.defined);
    QCOMPARE(e.text, text);
}

void LabResultTest::finalLine_data() {
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<double>("student");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("line");
    const int direct = InstrumentInput::Direct;
    const int classForm = InstrumentInput::ClassAndLimit;
    QTest::newRow("ammeter class 1,5 on a 2 mm limit")
        << exampleReadings << 2.776 << "d"
        << "мм" << classForm << "1,5"
        << "2"
        << "d = (12,32 ± 0,04) мм;  ε = 0,34 %;  p = 0,95";
    QTest::newRow("no instrument error, no unit") << exampleReadings << 2.776 << "x"
                                                  << "" << direct << ""
                                                  << ""
                                                  << "x = (12,316 ± 0,030);  ε = 0,24 %;  p = 0,95";
    QTest::newRow("empty name is x") << exampleReadings << 2.776 << "  "
                                     << " мм " << direct << ""
                                     << ""
                                     << "x = (12,316 ± 0,030) мм;  ε = 0,24 %;  p = 0,95";
    QTest::newRow("instrument error wins") << exampleReadings << 2.776 << "l"
                                           << "м" << direct << "0,5"
                                           << ""
                                           << "l = (12,3 ± 0,5) м;  ε = 4,1 %;  p = 0,95";
    QTest::newRow("equal readings, instrument error") << QStringList{"5", "5", "5"} << 2.92 << "x"
                                                      << "В" << direct << "0,1"
                                                      << ""
                                                      << "x = (5,00 ± 0,10) В;  ε = 2 %;  p = 0,90";
    QTest::newRow("equal readings, no instrument error")
        << QStringList{"5", "5", "5"} << 2.92 << "x"
        << "В" << direct << ""
        << ""
        << "x = 5 В;  погрешность равна нулю: укажите погрешность прибора";
    QTest::newRow("zero mean")
        << QStringList{"-1", "0", "1"} << 2.92 << "x"
        << "" << direct << ""
        << ""
        << "x = (0,0 ± 1,7);  ε = не определена (среднее равно нулю);  p = 0,90";
    QTest::newRow("ten readings, class 0,5 on a 100 s limit")
        << QStringList{"104,0", "101,0", "107,0", "100,0", "109,0",
                       "103,0", "105,0", "102,0", "108,0", "106,0"}
        << 2.262 << "t"
        << "с" << classForm << "0,5"
        << "100"
        << "t = (104,5 ± 2,2) с;  ε = 2,1 %;  p = 0,95";
}

void LabResultTest::finalLine() {
    QFETCH(QStringList, readings);
    QFETCH(double, student);
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(int, form);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, line);
    LabInputs inputs;
    inputs.name = name;
    inputs.unit = unit;
    inputs.instrument.form = static_cast<InstrumentInput::Form>(form);
    inputs.instrument.error = first;
    inputs.instrument.accuracyClass = first;
    inputs.instrument.limit = second;
    inputs.probabilityItem = student == 2.92 ? 0 : 1;
    const LabResult r = LabResultOf(Calculate(readings, student, Stage::Errors), inputs);
    QVERIFY(r.available);
    QCOMPARE(r.finalLine, line);
}

void LabResultTest::workedSolution() {
    LabInputs inputs = classAndLimitInputs("1,5", "2");
    inputs.name = "d";
    inputs.unit = "мм";
    inputs.probabilityItem = 1;
    const LabResult r = LabResultOf(Calculate(exampleReadings, 2.776, Stage::Errors), inputs);
    const QStringList expected{
        "1. Среднее арифметическое n = 5 измерений: x̄ = (x₁ + x₂ + … + xₙ) / n = 12,32.",
        "2. Сумма квадратов отклонений Δxᵢ = xᵢ − x̄: Σ(Δxᵢ)² = 0,00232; дисперсия S = √(Σ(Δxᵢ)² / "
        "(n(n − 1))) = √(0,00232 / 20) = 0,0108.",
        "3. Коэффициент Стьюдента при p = 0,95 и n = 5: t = 2,776; случайная погрешность Δx сл = "
        "t · S = 2,776 · 0,0108 = 0,03.",
        "   Погрешность прибора по классу точности K = 1,5 % и пределу измерений A = 2: Δx пр = "
        "K · A / 100 % = 1,5 % · 2 / 100 % = 0,03 мм.",
        "   Погрешности отличаются меньше чем в 10 раз: Δx = √(Δx сл² + Δx пр²) = √(0,03² + "
        "0,03²) = 0,0424 мм.",
        "4. Относительная погрешность: ε = Δx / |x̄| · 100 % = 0,0424 / 12,32 · 100 % = 0,34 %.",
        "5. Погрешность округляют до одной значащей цифры: Δx ≈ 0,04 мм;",
        "   среднее округляют до того же разряда: x̄ ≈ 12,32 мм.",
        "   Результат: d = (12,32 ± 0,04) мм;  ε = 0,34 %;  p = 0,95."};
    QCOMPARE(r.solution, expected);
    QCOMPARE(r.totalText, QStringLiteral("0,0424"));
    QCOMPARE(r.instrumentText, QStringLiteral("0,03"));
    QCOMPARE(r.relative.text, QStringLiteral("0,34 %"));
}

void LabResultTest::waitsForACalculation() {
    const Calculation tooFew = Calculate({"1", "2", "3"}, 2.92, Stage::Dispersion);
    const LabResult r = LabResultOf(tooFew, LabInputs());
    QVERIFY(!r.available);
    QVERIFY(r.missing.contains(QStringLiteral("Расчитать")));
    QVERIFY(r.finalLine.isEmpty());
    QVERIFY(r.solution.isEmpty());
}

QTEST_APPLESS_MAIN(LabResultTest)
#include "tst_labresult.moc"
