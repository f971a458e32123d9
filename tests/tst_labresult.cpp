// The lab result's rules without a window: the instrument error, the tenfold rule, ε, the
// rounding to significant digits with its notation, and the whole result of a calculation.

#include "calc/Calculation.h"
#include "calc/DecimalText.h"
#include "calc/Errors.h"
#include "calc/LabResult.h"

#include <QtTest>

namespace {

// Checks the result rules directly on Calculation and LabResult values, with no window, under
// QTEST_APPLESS_MAIN. Test numbers are written with a decimal comma and E exponents and turned
// into long double by read, which uses StrToFloat. The data-driven slots cover rounding with
// RoundResult, the tenfold rule of TotalErrorOf, InstrumentErrorFromClass, and the errors bad
// instrument input throws. They also cover RelativeErrorOf with its zero-mean limit, and
// LabResultOf's final line and worked solution built from Calculate and a Student coefficient. The
// helpers in the second anonymous namespace read the solution's printed numbers as exact decimals,
// so the tests can check its wording against its own digits.
long double read(const QString &text) {
    return StrToFloat(text.toStdString());
}

// Their mean is 12,316; with t = 2,776 at Stage::Errors the random error is 0,0299, the value most
// rows here start from.
const QStringList exampleReadings{"12,31", "12,35", "12,29", "12,33", "12,30"};

// Sets only the class form and its two texts; name, unit and probability keep the defaults of
// LabInputs.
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
    void residueMean_data();
    void residueMean();
    void equalReadingsHaveNoRandomError();
    void solutionWordsFollowItsNumbers_data();
    void solutionWordsFollowItsNumbers();
    void finalLine_data();
    void finalLine();
    void workedSolution();
    void waitsForACalculation();
};

// Rule shown by the rows: an error whose first significant digit is 1 or 2 keeps two digits, any
// other keeps one, and the mean is rounded to the same decimal place. place is the power of ten of
// the last kept digit. Places 0 down to −4 are written in fixed notation, the rest as a bracket
// times a power of ten.
void LabResultTest::rounds_data() {
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("place");
    // The examples of the rule.
    QTest::newRow("first digit 4, one digit") << "12,316"
                                              << "0,0424"
                                              << "(12,32 ± 0,04)" << -2;
    // 0,096 has first digit 9, so one digit is kept and it carries to 0,1 at place −1; the mean 1
    // is then written as 1,0.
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
    // First digit 1 keeps two digits: 0,195 rounds half away to 0,20, so place is −2 and the mean
    // becomes 5,50.
    QTest::newRow("first digit 1, half") << "5,5"
                                         << "0,195"
                                         << "(5,50 ± 0,20)" << -2;
    // First digit 2 keeps two digits, and the carry to 3,0 keeps the place at −1 instead of moving
    // it.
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
    // 30 keeps one digit at place 1, and 12345 rounds to 12350 there. The standard form then
    // writes both as multiples of 10⁴.
    QTest::newRow("place 1 is standard") << "12345"
                                         << "30"
                                         << "(1,235 ± 0,003)·10⁴" << 1;
    QTest::newRow("place -5 is standard") << "0,123456"
                                          << "0,00003"
                                          << "(1,2346 ± 0,0003)·10⁻¹" << -5;
    QTest::newRow("tiny, exponent -4") << "0,000123"
                                       << "0,0000015"
                                       << "(1,230 ± 0,015)·10⁻⁴" << -7;
    // With an exponent of 0 the multiplier is left out, even at a place beyond the fixed range.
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
    // Rounded at place −6, the mean becomes zero, and the standard form takes its exponent from
    // the error, 1,5·10⁻⁵.
    QTest::newRow("mean rounds to zero, standard") << "0,0000001"
                                                   << "0,000015"
                                                   << "(0,0 ± 1,5)·10⁻⁵" << -6;
    // The fixed zero drops the mean's sign: −0,001 becomes 0,00.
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

// In every row the error is nonzero, so zeroError must be false before text and place are
// compared.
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

// A zero error sets the flag and leaves the text empty, with nothing rounded.
void LabResultTest::zeroErrorIsNotRounded() {
    const RoundedResult rounded = RoundResult(5.0L, 0.0L);
    QVERIFY(rounded.zeroError);
    QVERIFY(rounded.text.isEmpty());
}

// Each row gives the random and instrument errors, the expected ErrorRule as an int, and the total
// as NumberText writes it with 3 significant digits. A rule wins when its error is at least ten
// times the other; otherwise the two add in quadrature. For example √(0,03² + 0,03²) ≈ 0,0424.
void LabResultTest::tenfoldRule_data() {
    QTest::addColumn<QString>("random");
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("total");
    // QTest data columns hold the enum as int, so the rule values are cast once here.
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
    // When both errors are zero, the random rule is chosen and the total is 0.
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
    // The texts are read with StrToFloat, so the exact 10:1 rows reach TotalErrorOf with no
    // decimal rounding of their own.
    const TotalError got = TotalErrorOf(read(random), read(instrument));
    QCOMPARE(static_cast<int>(got.rule), rule);
    QCOMPARE(NumberText(got.value, 3), total);
}

// Δx пр = K · A / 100: 1,5 · 2 / 100 = 0,03; 0,5 · 7,5 / 100 = 0,0375; 1 · 1E3 / 100 = 10. The
// spaces around the texts must not matter.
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
    // 18 significant digits let the comparison show any excess digit that fewer digits would round
    // away.
    QCOMPARE(NumberText(InstrumentErrorFromClass(accuracyClass, limit), 18), error);
}

// The messages here have no final full stop; the panel test expects the same ones with a full stop
// after its prefix.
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
    QTest::newRow("unreadable error quoted as typed") << direct << "0.1.2"
                                                      << ""
                                                      << "'0.1.2' - неверное дробное значение";
    QTest::newRow("negative class") << classForm << "-1"
                                    << "2"
                                    << "'-1' - неверное дробное значение";
    QTest::newRow("negative limit") << classForm << "1"
                                    << "-2"
                                    << "'-2' - неверное дробное значение";
    QTest::newRow("class without limit") << classForm << "1,5"
                                         << ""
                                         << "Укажите предел измерений A";
    QTest::newRow("limit without class") << classForm << ""
                                         << "2"
                                         << "Укажите класс точности K";
    // A negative class is reported even though the limit is missing, so the class is checked
    // before the limit.
    QTest::newRow("negative class, limit not given yet") << classForm << "-1"
                                                         << ""
                                                         << "'-1' - неверное дробное значение";
    QTest::newRow("limit of spaces") << classForm << "1,5"
                                     << "  "
                                     << "Укажите предел измерений A";
    QTest::newRow("class in words") << classForm << "один"
                                    << "2"
                                    << "'один' - неверное дробное значение";
    // Each factor reads on its own; the product is expected to give the overflow message.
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
    // A full calculation at Stage::Errors, so the only input left to fail is the instrument's.
    const Calculation c = Calculate(exampleReadings, 2.776, Stage::Errors);
    // QFAIL is reached only if LabResultOf accepts the input; otherwise the thrown text, decoded
    // as UTF-8, must equal the message.
    try {
        LabResultOf(c, inputs);
        QFAIL("the input was taken");
    } catch (const EMireloError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

// ε = Δx / |x̄| · 100 %, with two significant digits rounded half away. It is fixed down to four
// decimals and standard below that or from 100 % up. For example 0,996 / 1 · 100 = 99,6 carries to
// 1,0·10² %, and 2 / 1E-400 · 100 = 2,0·10⁴⁰² %.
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
    QTest::newRow("second digit kept: 2,03") << "0,0203"
                                             << "1"
                                             << "2,0 %";
    QTest::newRow("trailing zero kept") << "0,02"
                                        << "1"
                                        << "2,0 %";
    QTest::newRow("9,96 carries to 10") << "0,0996"
                                        << "1"
                                        << "10 %";
    QTest::newRow("0,996 carries to 1,0") << "0,00996"
                                          << "1"
                                          << "1,0 %";
    QTest::newRow("99,6 carries to 1,0·10²") << "0,996"
                                             << "1"
                                             << "1,0·10² %";
    QTest::newRow("over a hundred") << "5"
                                    << "1"
                                    << "5,0·10² %";
    QTest::newRow("603") << "6,03"
                         << "1"
                         << "6,0·10² %";
    QTest::newRow("huge") << "5"
                          << "1E-10"
                          << "5,0·10¹² %";
    QTest::newRow("beyond the double range") << "2"
                                             << "1E-400"
                                             << "2,0·10⁴⁰² %";
    QTest::newRow("last fixed place 10⁻⁴") << "0,000012"
                                           << "1"
                                           << "0,0012 %";
    QTest::newRow("below it, standard") << "0,0000012"
                                        << "1"
                                        << "1,2·10⁻⁴ %";
    QTest::newRow("tiny") << "1E-9"
                          << "1"
                          << "1,0·10⁻⁷ %";
    QTest::newRow("zero error") << "0"
                                << "5"
                                << "0 %";
}

void LabResultTest::relativeError() {
    QFETCH(QString, total);
    QFETCH(QString, mean);
    QFETCH(QString, text);
    // The third argument, the size a mean is judged against, is here just |mean|, so every row
    // stays defined.
    const RelativeError e = RelativeErrorOf(read(total), read(mean), std::fabs(read(mean)));
    QVERIFY(e.defined);
    QCOMPARE(e.text, text);
}

// ε is undefined when the mean is at most 10⁻¹² of the largest reading's size. 1 against 1E12 sits
// exactly on the limit and is undefined, while a hair above it is defined. 1E-15 against 1E-14, a
// tenth, is defined.
void LabResultTest::residueMean_data() {
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("largest");
    QTest::addColumn<bool>("defined");
    QTest::newRow("zero") << "0"
                          << "0" << false;
    QTest::newRow("zero among readings") << "0"
                                         << "5" << false;
    QTest::newRow("exactly 10⁻¹² of the largest") << "1"
                                                  << "1E12" << false;
    QTest::newRow("just above 10⁻¹²") << "1,0000000000000002"
                                      << "1E12" << true;
    QTest::newRow("the residue of -0,001 0,001 0") << "6,9E-21"
                                                   << "0,001" << false;
    QTest::newRow("negative residue") << "-1E-16"
                                      << "1,6" << false;
    QTest::newRow("a small mean of small readings") << "1E-15"
                                                    << "1E-14" << true;
}

// What the arithmetic leaves of a mean of zero is zero for ε.
void LabResultTest::residueMean() {
    QFETCH(QString, mean);
    QFETCH(QString, largest);
    QFETCH(bool, defined);
    // Δx is fixed at 0,5 because only definedness and the undefined text matter here.
    const RelativeError e = RelativeErrorOf(0.5L, read(mean), read(largest));
    QCOMPARE(e.defined, defined);
    if (!defined)
        QCOMPARE(e.text, UndefinedRelativeError);
}

// Each row runs Calculate on its readings with the given Student coefficient, then LabResultOf
// with the given name, unit and instrument texts. The whole final line is compared.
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
    // 0,5 is at least ten times 0,0299, so Δx = 0,5 alone; one digit leaves the mean 12,3, and ε =
    // 0,5 / 12,316 · 100 % ≈ 4,1 %.
    QTest::newRow("instrument error wins") << exampleReadings << 2.776 << "l"
                                           << "м" << direct << "0,5"
                                           << ""
                                           << "l = (12,3 ± 0,5) м;  ε = 4,1 %;  p = 0,95";
    // With no spread, Δx is the instrument's 0,1. Its first digit 1 keeps two digits, 0,10, the
    // mean is written 5,00, and ε = 0,1 / 5 · 100 % = 2,0 %.
    QTest::newRow("equal readings, instrument error")
        << QStringList{"5", "5", "5"} << 2.92 << "x"
        << "В" << direct << "0,1"
        << ""
        << "x = (5,00 ± 0,10) В;  ε = 2,0 %;  p = 0,90";
    // 1,6 three times leaves 2,8E-16 of arithmetic in the random error; it is not a scatter.
    QTest::newRow("1,6 three times, no instrument error")
        << QStringList{"1,6", "1,6", "1,6"} << 2.92 << "x"
        << "" << direct << ""
        << ""
        << "x = 1,6;  погрешность равна нулю: укажите погрешность прибора";
    // 0,01 keeps two digits, 0,010, so the mean is written to three decimals, 1,600; ε = 0,625 %
    // rounds half away to 0,63 %.
    QTest::newRow("1,6 three times, instrument error")
        << QStringList{"1,6", "1,6", "1,6"} << 2.92 << "x"
        << "" << direct << "0,01"
        << ""
        << "x = (1,600 ± 0,010);  ε = 0,63 %;  p = 0,90";
    QTest::newRow("equal as read, written differently")
        << QStringList{"2,5", "2,50", "25E-1"} << 2.92 << "x"
        << "" << direct << ""
        << ""
        << "x = 2,5;  погрешность равна нулю: укажите погрешность прибора";
    QTest::newRow("equal readings: x̄ is the reading, beyond the double's digits")
        << QStringList{"1,00000000000000001", "1,00000000000000001", "1,00000000000000001"} << 2.92
        << "x"
        << "" << direct << ""
        << ""
        << "x = 1,00000000000000001;  погрешность равна нулю: укажите погрешность прибора";
    QTest::newRow("a residue mean leaves ε undefined")
        << QStringList{"-0,001", "0,001", "0"} << 2.92 << "x"
        << "" << direct << ""
        << ""
        << "x = (0,0000 ± 0,0017);  ε не определена: среднее равно нулю;  p = 0,90";
    // The mean is 1 against a largest reading of 1E12, exactly the 10⁻¹² limit, so ε is undefined.
    // With 6 instead of 3 the mean is 2, ε is defined, and ε ≈ 1,69E12 / 2 · 100 % gives 8,4·10¹³
    // %.
    QTest::newRow("a mean of 10⁻¹² of the largest reading")
        << QStringList{"1E12", "-1E12", "3"} << 2.92 << "x"
        << "" << direct << ""
        << ""
        << "x = (0,0 ± 1,7)·10¹²;  ε не определена: среднее равно нулю;  p = 0,90";
    QTest::newRow("a mean of twice that, ε in the standard form")
        << QStringList{"1E12", "-1E12", "6"} << 2.92 << "x"
        << "" << direct << ""
        << ""
        << "x = (0,0 ± 1,7)·10¹²;  ε = 8,4·10¹³ %;  p = 0,90";
    QTest::newRow("ε over a hundred percent") << QStringList{"100", "101", "10"} << 2.92 << "x"
                                              << "" << direct << ""
                                              << ""
                                              << "x = (7 ± 9)·10¹;  ε = 1,3·10² %;  p = 0,90";
    QTest::newRow("a full stop in the instrument error")
        << exampleReadings << 2.776 << "l"
        << "м" << direct << "0.5"
        << ""
        << "l = (12,3 ± 0,5) м;  ε = 4,1 %;  p = 0,95";
    QTest::newRow("full stops in the class and the limit")
        << exampleReadings << 2.776 << "d"
        << "мм" << classForm << "1.5"
        << "2.0"
        << "d = (12,32 ± 0,04) мм;  ε = 0,34 %;  p = 0,95";
    QTest::newRow("equal readings, no instrument error")
        << QStringList{"5", "5", "5"} << 2.92 << "x"
        << "В" << direct << ""
        << ""
        << "x = 5 В;  погрешность равна нулю: укажите погрешность прибора";
    QTest::newRow("zero mean")
        << QStringList{"-1", "0", "1"} << 2.92 << "x"
        << "" << direct << ""
        << ""
        << "x = (0,0 ± 1,7);  ε не определена: среднее равно нулю;  p = 0,90";
    // The mean is 104,5 and Δx пр = 0,5 · 100 / 100 = 0,5. S = √(82,5 / 90) ≈ 0,957, so Δx сл ≈
    // 2,262 · 0,957 ≈ 2,17, and together Δx ≈ 2,22, two digits 2,2. Then ε ≈ 2,22 / 104,5 · 100 %
    // ≈ 2,1 %.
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
    // first fills both the error and the class field, so one row shape serves either form; the
    // row's form decides which one is read.
    LabInputs inputs;
    inputs.name = name;
    inputs.unit = unit;
    inputs.instrument.form = static_cast<InstrumentInput::Form>(form);
    inputs.instrument.error = first;
    inputs.instrument.accuracyClass = first;
    inputs.instrument.limit = second;
    // 2.92 maps to probability item 0 (p = 0,90); any other coefficient maps to item 1 (p = 0,95).
    inputs.probabilityItem = student == 2.92 ? 0 : 1;
    const LabResult r = LabResultOf(Calculate(readings, student, Stage::Errors), inputs);
    QVERIFY(r.available);
    QCOMPARE(r.finalLine, line);
    // Computer notation stays out of the result and its solution.
    static const QRegularExpression eNotation(QStringLiteral("\\dE-?\\d"));
    for (const QString &text : r.solution)
        QVERIFY2(!eNotation.match(text).hasMatch(), qPrintable(text));
}

// The same inputs as the panel test's example, checked line by line. The instrument and rule lines
// sit between step 3 and step 4, and the last three lines give step 5 and the result.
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
        "t · S = 2,776 · 0,0108 = 0,0299.",
        "   Погрешность прибора по классу точности K = 1,5 % и пределу измерений A = 2: Δx пр = "
        "K · A / 100 % = 1,5 % · 2 / 100 % = 0,03 мм.",
        "   Погрешности отличаются меньше чем в 10 раз: Δx = √(Δx сл² + Δx пр²) = √(0,0299² + "
        "0,03²) = 0,0424 мм.",
        "4. Относительная погрешность: ε = Δx / |x̄| · 100 % = 0,0424 / 12,32 · 100 % = 0,34 %.",
        "5. Первая значащая цифра погрешности Δx = 0,0424 мм — 4: её округляют до одной значащей "
        "цифры, Δx ≈ 0,04 мм;",
        "   среднее округляют до того же разряда: x̄ ≈ 12,32 мм.",
        "   Результат: d = (12,32 ± 0,04) мм;  ε = 0,34 %;  p = 0,95."};
    QCOMPARE(r.solution, expected);
    QCOMPARE(r.totalText, QStringLiteral("0,0424"));
    QCOMPARE(r.instrumentText, QStringLiteral("0,03"));
    QCOMPARE(r.relative.text, QStringLiteral("0,34 %"));
}

// Readings equal as read have no random error, whatever the arithmetic leaves of their
// deviations; the result list keeps the calculation's own texts.
void LabResultTest::equalReadingsHaveNoRandomError() {
    const Calculation c = Calculate({"1,6", "1,6", "1,6"}, 2.92, Stage::Errors);
    QCOMPARE(c.absolute, QStringLiteral("2,8E-16"));
    QCOMPARE(c.mean, QStringLiteral("1,6"));
    LabInputs inputs;
    inputs.unit = "мм";
    const LabResult r = LabResultOf(c, inputs);
    QVERIFY(r.equalReadings);
    QCOMPARE(r.random, 0.0L);
    QCOMPARE(r.mean, read("1,6"));
    QVERIFY(r.rounded.zeroError);
    const QStringList expected{
        "1. Среднее арифметическое n = 3 измерений: x̄ = (x₁ + x₂ + … + xₙ) / n = 1,6.",
        "2. Все показания равны, их отклонения Δxᵢ = xᵢ − x̄ равны нулю: Σ(Δxᵢ)² = 0; дисперсия "
        "S = 0.",
        "3. Коэффициент Стьюдента при p = 0,90 и n = 3: t = 2,92; случайная погрешность Δx сл = "
        "t · S = 2,92 · 0 = 0.",
        "   Погрешность прибора не указана: Δx = Δx сл = 0 мм.",
        "4. Относительная погрешность: ε = Δx / |x̄| · 100 % = 0 / 1,6 · 100 % = 0 %.",
        "5. Погрешность равна нулю, округлять результат не до чего: укажите погрешность прибора.",
        "   Результат: x = 1,6 мм;  погрешность равна нулю: укажите погрешность прибора."};
    QCOMPARE(r.solution, expected);
}

namespace {

// A number of the solution as an exact decimal: its significant digits and the power of ten
// just above the first, so that comparing needs no floating point.
struct Exact {
    // Significant digits from the first nonzero one, with trailing zeros dropped, so 0,030 and
    // 0,03 compare equal.
    QString digits;
    int exponent = 0;
};

Exact exactOf(QString text) {
    static const QString superscripts = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    int power = 0;
    if (const qsizetype at = text.indexOf(QStringLiteral("·10")); at >= 0) {
        QString digits;
        for (const QChar c : text.mid(at + 3))
            digits += c == u'⁻' ? QChar(u'-')
                                : QChar(static_cast<char16_t>(u'0' + superscripts.indexOf(c)));
        power = digits.toInt();
        text.truncate(at);
    }
    // The sign is dropped, so only sizes are compared.
    text.remove(u'-');
    const qsizetype comma = text.indexOf(u',');
    const int integerDigits = static_cast<int>(comma < 0 ? text.size() : comma);
    text.remove(u',');
    const qsizetype first = text.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    // A text with no nonzero digit returns an empty Exact, which compareExact treats as zero.
    if (first < 0)
        return {};
    QString digits = text.mid(first);
    while (digits.endsWith(u'0'))
        digits.chop(1);
    return {digits, integerDigits - static_cast<int>(first) + power};
}

// Returns −1, 0 or 1. Both digit strings start at the first significant digit and have no trailing
// zeros, so with equal exponents a text comparison orders them by size: 299 before 3, and 29
// before 299.
int compareExact(const Exact &a, const Exact &b) {
    if (a.digits.isEmpty() || b.digits.isEmpty())
        return b.digits.isEmpty() - a.digits.isEmpty();
    if (a.exponent != b.exponent)
        return a.exponent < b.exponent ? -1 : 1;
    const int order = QString::compare(a.digits, b.digits);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Raising b's exponent by one multiplies it by ten, so this tests a ≥ 10 · b exactly, with no
// floating point.
bool atLeastTenTimes(const Exact &a, Exact b) {
    ++b.exponent;
    return compareExact(a, b) >= 0;
}

// A fixed-notation text rounded half away from zero to `decimals` places, by its digits.
QString roundedText(const QString &text, int decimals) {
    const bool negative = text.startsWith(u'-');
    QString digits = text.mid(negative ? 1 : 0);
    qsizetype comma = digits.indexOf(u',');
    if (comma < 0) {
        comma = digits.size();
        digits += u',';
    }
    // Zero padding makes sure the digit after the kept places exists even when the text is
    // shorter, such as 12,3 rounded to two places.
    digits += QString(decimals + 1, u'0');
    QString kept = digits.left(comma + 1 + decimals);
    const bool up = digits.at(comma + 1 + decimals) >= u'5';
    // With no decimals the kept text ends in the comma, which is dropped before any carry.
    if (decimals == 0)
        kept.chop(1);
    // The carry runs right to left, skipping the comma. Each 9 becomes 0 and passes the carry on,
    // and a carry out of the first digit adds a leading 1.
    for (qsizetype i = kept.size() - 1; up && i >= 0; --i) {
        if (kept[i] == u',')
            continue;
        if (kept[i] == u'9') {
            kept[i] = u'0';
            if (i == 0)
                kept.prepend(u'1');
            continue;
        }
        kept[i] = QChar(kept[i].unicode() + 1);
        break;
    }
    return (negative ? QStringLiteral("-") : QString()) + kept;
}

// The number after the last "= " of a line, without the unit and the full stop.
QString lastValue(const QString &line, const QString &unit) {
    QString value = line.mid(line.lastIndexOf(QStringLiteral("= ")) + 2);
    value.chop(1);
    if (!unit.isEmpty() && value.endsWith(u' ' + unit))
        value.chop(unit.size() + 1);
    return value;
}

} // namespace

// Each row gives an instrument error, empty for none, and the start of the tenfold-rule line
// expected after trimming. The row names note where the printed digits decide the case.
void LabResultTest::solutionWordsFollowItsNumbers_data() {
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<QString>("rule");
    // The readings of the help: Δx сл = 0,029898…, the window's 0,03.
    QTest::newRow("first digit 2, though the window writes 0,03") << ""
                                                                  << "";
    QTest::newRow("0,0299 and 0,003 differ less than tenfold") << "0,003"
                                                               << "Погрешности";
    QTest::newRow("0,00299 just under a tenth: more digits show it") << "0,00299"
                                                                     << "Погрешности";
    QTest::newRow("the random error rules") << "0,002"
                                            << "Δx сл ≥";
    QTest::newRow("a hair above a tenth needs more digits") << "0,0029899"
                                                            << "Погрешности";
    QTest::newRow("the instrument's error rules") << "0,5"
                                                  << "Δx пр ≥";
    QTest::newRow("first digit 1 of 0,1002") << "0,0956"
                                             << "Погрешности";
    QTest::newRow("a first digit 9 carried to 0,1") << "0,092"
                                                    << "Погрешности";
}

// The numbers the solution writes decide what its words say: the case of the tenfold rule, the
// first digit of Δx, and x̄ rounded from the x̄ it wrote.
void LabResultTest::solutionWordsFollowItsNumbers() {
    QFETCH(QString, instrument);
    QFETCH(QString, rule);
    LabInputs inputs;
    inputs.unit = "мм";
    inputs.instrument.error = instrument;
    const LabResult r = LabResultOf(Calculate(exampleReadings, 2.776, Stage::Errors), inputs);
    const QStringList &lines = r.solution;
    // Eight lines without an instrument error, and one line more when one is given.
    QCOMPARE(lines.size(), instrument.isEmpty() ? 8 : 9);

    // lines[2] is step 3, which ends with Δx сл, and must match randomText.
    const QString random = lastValue(lines[2], QString());
    QCOMPARE(random, r.randomText);
    if (!instrument.isEmpty()) {
        const Exact shownRandom = exactOf(random);
        // lines[3] is the instrument line, and lines[4] the line that states the case of the rule.
        const Exact shownInstrument = exactOf(lastValue(lines[3], inputs.unit));
        const QString &ruleLine = lines[4];
        QVERIFY2(ruleLine.trimmed().startsWith(rule), qPrintable(ruleLine));
        // The words must agree with the printed numbers compared exactly: the random error rules
        // when its text is at least ten times the instrument's, and the instrument rules in the
        // mirror case.
        const bool randomRules = atLeastTenTimes(shownRandom, shownInstrument);
        const bool instrumentRules = !randomRules && atLeastTenTimes(shownInstrument, shownRandom);
        QCOMPARE(ruleLine.contains(QStringLiteral("Δx сл ≥ 10")), randomRules);
        QCOMPARE(ruleLine.contains(QStringLiteral("Δx пр ≥ 10")), instrumentRules);
    }

    // Groups: 1, Δx as written; 2, its first digit; 3, the clause added for 1 or 2; 4, the word
    // for one or two digits; 5, the rounded Δx.
    static const QRegularExpression step5(QStringLiteral(
        "^5\\. Первая значащая цифра погрешности Δx = (\\S+) мм — (\\d)(, это 1 или 2)?: её "
        "округляют до (одной|двух) значащ\\S+ цифры?, Δx ≈ (\\S+) мм;$"));
    // Step 5 is the third line from the end, before the mean line and the result.
    const QRegularExpressionMatch named = step5.match(lines[lines.size() - 3]);
    QVERIFY2(named.hasMatch(), qPrintable(lines[lines.size() - 3]));
    QCOMPARE(named.captured(1), r.totalText);
    // The first digit named in the words must be the first significant digit of the Δx printed
    // before it.
    const QString firstDigit = exactOf(named.captured(1)).digits.left(1);
    QCOMPARE(named.captured(2), firstDigit);
    const bool twoDigits = firstDigit == u"1" || firstDigit == u"2";
    QCOMPARE(named.captured(3).isEmpty(), !twoDigits);
    QCOMPARE(named.captured(4), twoDigits ? QStringLiteral("двух") : QStringLiteral("одной"));

    const QString roundedError = named.captured(5);
    // The number of decimals in the rounded Δx, for example 2 for 0,04, gives the place the mean
    // must be rounded to.
    const int decimals = static_cast<int>(roundedError.size() - roundedError.indexOf(u',') - 1);
    static const QRegularExpression meanStep(QStringLiteral("x̄ ≈ (\\S+) мм\\.$"));
    const QRegularExpressionMatch mean = meanStep.match(lines[lines.size() - 2]);
    QVERIFY(mean.hasMatch());
    // The rounded mean must equal step 1's printed x̄ rounded to that place, for example 12,32 at
    // two decimals staying 12,32.
    QCOMPARE(roundedText(lastValue(lines[0], QString()), decimals), mean.captured(1));
}

// A calculation stopped at Stage::Dispersion is not enough: the result is unavailable, has an
// empty line and solution, and its missing text names the calculate button.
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
