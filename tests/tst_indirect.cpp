// The indirect quantity without a window: the density of the help's cylinder checked against
// the help's own formulas computed here independently, a formula that is no product of
// powers, measured quantities taken as their lab results give them, and every kind of stop
// with its message.

#include "calc/DecimalText.h"
#include "calc/IndirectResult.h"
#include "calc/Work.h"
#include "support/WorkFixtures.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

// Needed so a Work can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Work)

using namespace WorkFixture;

namespace {

// Item 1 gives p = 0,95 in the final line, and item 2 gives p = 0,99.
Work workOf(const QList<Quantity> &quantities, int probabilityItem = 1) {
    Work work;
    work.probabilityItem = probabilityItem;
    work.quantities = quantities;
    return work;
}

// The help's cylinder, weighed: m in grams, D and h in millimetres.
Work cylinder() {
    // Values and errors are texts with a decimal comma, as the lab's fields take them.
    return workOf({given(u"m"_s, u"г"_s, u"52,3"_s, u"0,1"_s),
                   given(u"D"_s, u"мм"_s, u"12,32"_s, u"0,04"_s),
                   given(u"h"_s, u"мм"_s, u"30,12"_s, u"0,05"_s)});
}

// The tolerance is relative, 1e-15 of the expected value, so an expected zero demands exact
// equality.
bool close(long double actual, long double expected) {
    return std::fabs(actual - expected) <= 1e-15L * std::fabs(expected);
}

} // namespace

class IndirectTest : public QObject {
    Q_OBJECT

private slots:
    void density();
    void notAPowerProduct();
    void measuredQuantities();
    void zeroErrors();
    void stops_data();
    void stops();
    void formulaAsTyped_data();
    void formulaAsTyped();
};

// ρ = 4m / (πD²h) by the help's steps; the numbers are the help's formulas evaluated here.
void IndirectTest::density() {
    const IndirectResult r =
        IndirectResultOf(cylinder(), IndirectQuantity{u"ρ = 4*m/(π*D^2*h)"_s, u"г/мм³"_s});
    QVERIFY2(r.reached, qPrintable(r.message));
    const long double m = 52.3L, dm = 0.1L, d = 12.32L, dd = 0.04L, h = 30.12L, dh = 0.05L;
    const long double mean = 4.0L * m / (PiValue * d * d * h);
    // Probable error is the root of the summed squares of the relative errors, and maximum error
    // is their plain sum. D's relative error is doubled because D is squared.
    const long double eps =
        std::sqrt((dm / m) * (dm / m) + (2 * dd / d) * (2 * dd / d) + (dh / h) * (dh / h));
    QVERIFY(close(r.mean, mean));
    QVERIFY(close(r.probable, eps * mean));
    QVERIFY(close(r.maximum, (dm / m + 2 * dd / d + dh / h) * mean));
    // By hand: ρ̄ = 209,2 / 14362,4 = 0,0145658; ε = √(1,912² + 6,494² + 1,660²)·10⁻³ =
    // 0,697 %; Δρ = 0,000102, two digits as its first is 1.
    QCOMPARE(r.finalLine, u"ρ = (1,457 ± 0,010)·10⁻² г/мм³;  ε = 0,70 %;  p = 0,95"_s);
    // The name comes from the left of the equals sign.
    QCOMPARE(r.name, u"ρ"_s);
    QVERIFY(r.powerProduct);
    QCOMPARE(r.terms.size(), std::size_t(3));
    QCOMPARE(r.terms.at(0).name, u"m"_s);
    // The derivative by D is kept unsimplified in quotient-rule form, with the minus sign U+2212.
    QCOMPARE(r.terms.at(1).derivativeText, u"−8 · m · π · D · h / (π · D² · h)²"_s);
    QCOMPARE(r.solution,
             (QStringList{
                 u"1. Средние значения и погрешности величин: m̄ = 52,3 г, Δm = 0,1 г; D̄ = "
                 "12,32 мм, ΔD = 0,04 мм; h̄ = 30,12 мм, Δh = 0,05 мм."_s,
                 u"2. Среднее значение: ρ̄ = 4 · m̄ / (π · D̄² · h̄) = 4 · 52,3 / (π · 12,32² · "
                 "30,12) = 0,0145658 г/мм³."_s,
                 u"3. Формула — произведение степеней величин. Её логарифм: ln ρ = ln(4 / π) + "
                 "ln m − 2 ln D − ln h;"_s,
                 u"   дифференциал (постоянные слагаемые исчезают): dρ / ρ = dm / m − 2 · dD / D "
                 "− dh / h."_s,
                 u"4. Максимальная относительная погрешность: ε max = Δm / m̄ + 2 · ΔD / D̄ + Δh "
                 "/ h̄ = 0,1 / 52,3 + 2 · 0,04 / 12,32 + 0,05 / 30,12 = 1,0 %."_s,
                 u"   Вероятная относительная погрешность: ε = √((Δm / m̄)² + (2 · ΔD / D̄)² + "
                 "(Δh / h̄)²) = √((0,1 / 52,3)² + (2 · 0,04 / 12,32)² + (0,05 / 30,12)²) = "
                 "0,70 %."_s,
                 u"5. Абсолютная погрешность: Δρ = ε · ρ̄ = 0,70 % · 0,0145658 = 0,000102 "
                 "г/мм³;"_s,
                 u"   максимальная: Δρ max = ε max · ρ̄ = 1,0 % · 0,0145658 = 0,000147 г/мм³."_s,
                 u"6. Первая значащая цифра погрешности Δρ = 0,000102 г/мм³ — 1, это 1 или 2: "
                 "её округляют до двух значащих цифр, Δρ ≈ 0,010·10⁻² г/мм³;"_s,
                 u"   среднее округляют до того же разряда: ρ̄ ≈ 1,457·10⁻² г/мм³."_s,
                 u"   Результат: ρ = (1,457 ± 0,010)·10⁻² г/мм³;  ε = 0,70 %;  p = 0,95."_s}));
}

// A sum: each partial derivative, its value and its term, and both errors from them.
void IndirectTest::notAPowerProduct() {
    // The formula has no name before an equals sign, so the result is named y, and a sum is not a
    // product of powers.
    const Work work = workOf({given(u"a"_s, QString(), u"2"_s, u"0,1"_s),
                              given(u"b"_s, QString(), u"0,5"_s, u"0,01"_s)});
    const IndirectResult r = IndirectResultOf(work, IndirectQuantity{u"a*sin(b) + a^2"_s, u"мм"_s});
    QVERIFY2(r.reached, qPrintable(r.message));
    QVERIFY(!r.powerProduct);
    QCOMPARE(r.name, u"y"_s);
    // The partial derivatives are ∂y/∂a = sin b + 2a, which gives sin 0,5 + 4 ≈ 4,479, and ∂y/∂b =
    // a·cos b, which gives 2·cos 0,5 ≈ 1,755.
    const long double da = std::sin(0.5L) + 4.0L, db = 2.0L * std::cos(0.5L);
    QVERIFY(close(r.terms.at(0).partial, da));
    QVERIFY(close(r.terms.at(1).partial, db));
    // Probable error is the root sum of squares of the terms ∂y/∂x·Δx, and maximum error is their
    // plain sum.
    QVERIFY(close(r.probable, std::hypot(da * 0.1L, db * 0.01L)));
    QVERIFY(close(r.maximum, da * 0.1L + db * 0.01L));
    // The mean is 2·sin 0,5 + 4 ≈ 4,959, and Δy ≈ √(0,448² + 0,0176²) ≈ 0,448. Its first digit, 4,
    // keeps one digit, 0,4, and the mean is rounded to the same place, 5,0. ε = 0,448 / 4,959 ≈
    // 9,0 %.
    QCOMPARE(r.finalLine, u"y = (5,0 ± 0,4) мм;  ε = 9,0 %;  p = 0,95"_s);
    QVERIFY(r.solution.contains(u"   ∂y/∂a = sin(b) + 2 · a = 4,479;  ∂y/∂a · Δa = 4,479 · 0,1 = "
                                "0,448;"_s));
    QVERIFY(r.solution.contains(u"   ∂y/∂b = a · cos(b) = 1,755;  ∂y/∂b · Δb = 1,755 · 0,01 = "
                                "0,0176."_s));
    QVERIFY(r.solution.contains(u"   максимальная: Δy max = |∂y/∂a · Δa| + |∂y/∂b · Δb| = |0,448| "
                                "+ |0,0176| = 0,465 мм."_s));
}

// A measured quantity brings its lab result's mean and unrounded total error; a quantity the
// formula does not use is not looked at, even one that would stop.
void IndirectTest::measuredQuantities() {
    // D carries an instrument error of 0,03 and h has none. broken has a single reading, which
    // would stop as too few readings if the formula used it.
    Work work = workOf(
        {measured(u"D"_s, QString(), {u"12,31"_s, u"12,35"_s, u"12,29"_s, u"12,33"_s, u"12,30"_s},
                  direct(u"0,03"_s)),
         measured(u"h"_s, QString(), {u"30,1"_s, u"30,3"_s, u"30,2"_s}),
         given(u"m"_s, QString(), u"52,3"_s, u"0,1"_s),
         measured(u"broken"_s, QString(), {u"1"_s})});
    const IndirectResult r =
        IndirectResultOf(work, IndirectQuantity{u"ρ = 4*m/(π*D^2*h)"_s, u""_s});
    QVERIFY2(r.reached, qPrintable(r.message));
    // The expected values come from LabResultOf on the same quantity, so the terms must match
    // exactly rather than within a tolerance.
    const LabResult d = LabResultOf(CalculationOf(work, work.quantities.at(0)),
                                    LabInputsOf(work, work.quantities.at(0)));
    QCOMPARE(r.terms.at(0).mean, d.mean);
    // The term's error is the lab result's total error before rounding.
    QCOMPARE(r.terms.at(0).error, d.total.value);
    QCOMPARE(r.terms.at(0).meanText, d.meanText);
    const LabResult h = LabResultOf(CalculationOf(work, work.quantities.at(1)),
                                    LabInputsOf(work, work.quantities.at(1)));
    const long double mean = 4.0L * 52.3L / (PiValue * d.mean * d.mean * h.mean);
    const long double eps =
        std::sqrt(std::pow(0.1L / 52.3L, 2) + std::pow(2 * d.total.value / d.mean, 2) +
                  std::pow(h.total.value / h.mean, 2));
    QVERIFY(close(r.probable, eps * mean));
    // 4 · 52,3 / (π · 12,316² · 30,2) = 0,014536; ε = √(0,19² + 0,57² + 0,90²) % = 1,1 %.
    QCOMPARE(r.finalLine, u"ρ = (1,454 ± 0,016)·10⁻²;  ε = 1,1 %;  p = 0,95"_s);
    // The work's probability is every quantity's: at 0,99 the readings' errors grow.
    work.probabilityItem = 2;
    const IndirectResult at99 =
        IndirectResultOf(work, IndirectQuantity{u"ρ = 4*m/(π*D^2*h)"_s, u""_s});
    QVERIFY(at99.probable > r.probable);
    QVERIFY(at99.finalLine.endsWith(u"p = 0,99"_s));
}

// Errors that are all zero leave nothing to round, as for a given quantity.
void IndirectTest::zeroErrors() {
    const Work work = workOf(
        {given(u"a"_s, QString(), u"2"_s, u"0"_s), given(u"b"_s, QString(), u"3"_s, u"0"_s)});
    const IndirectResult r = IndirectResultOf(work, IndirectQuantity{u"s = a + b"_s, u"м"_s});
    QVERIFY2(r.reached, qPrintable(r.message));
    // With every error zero, the line has neither ± nor ε.
    QCOMPARE(r.finalLine, u"s = 5 м;  погрешность равна нулю"_s);
}

void IndirectTest::stops_data() {
    QTest::addColumn<Work>("work");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("message");

    // b = 0 drives the division, logarithm, root and derivative stops, while a = 2 puts asin out
    // of range and makes exp(20000) overflow.
    const Work ab = workOf(
        {given(u"a"_s, QString(), u"2"_s, u"0,1"_s), given(u"b"_s, QString(), u"0"_s, u"0,1"_s)});
    QTest::newRow("a formula that does not read")
        << cylinder() << u"ρ = 4*m/(π*d^2*h)"_s
        << u"Формула: неизвестная величина «d» (символ 12)"_s;
    QTest::newRow("an empty formula")
        << cylinder() << u"  "_s << u"Формула: пустая строка (символ 3)"_s;
    QTest::newRow("the name of a quantity of the work")
        << cylinder() << u" D = 4*m/h"_s
        << u"Формула: имя «D» уже носит величина работы (символ 2)"_s;
    QTest::newRow("no quantity in the formula")
        << cylinder() << u"y = 2*π"_s << u"В формуле нет ни одной величины работы."_s;
    QTest::newRow("too few readings")
        << workOf({measured(u"x"_s, QString(), {u"1"_s, u"2"_s})}) << u"y = 2*x"_s
        << u"x: Нужно от 3 до 10 показаний, получено 2."_s;
    QTest::newRow("an unreadable reading")
        << workOf({measured(u"x"_s, QString(), {u"1"_s, u"2"_s, u"1,2,3"_s})}) << u"y = 2*x"_s
        << u"x: '1,2,3' - неверное дробное значение."_s;
    QTest::newRow("equal readings with no instrument error")
        << workOf({measured(u"x"_s, QString(), {u"5"_s, u"5"_s, u"5"_s})}) << u"y = 2*x"_s
        << u"x: погрешность равна нулю: укажите погрешность прибора."_s;
    QTest::newRow("an unreadable instrument error")
        << workOf({measured(u"x"_s, QString(), {u"1"_s, u"2"_s, u"3"_s}, direct(u"abc"_s))})
        << u"y = 2*x"_s << u"x: Погрешность прибора Δx пр: 'abc' - неверное дробное значение."_s;
    QTest::newRow("an unreadable given value")
        << workOf({given(u"m"_s, QString(), u"5,2,1"_s, u"0,1"_s)}) << u"y = 2*m"_s
        << u"m: Значение: '5,2,1' - неверное дробное значение."_s;
    QTest::newRow("a negative given error")
        << workOf({given(u"m"_s, QString(), u"5"_s, u"-0,1"_s)}) << u"y = 2*m"_s
        << u"m: Погрешность Δx: '-0,1' - неверное дробное значение."_s;
    QTest::newRow("the mean divides by zero")
        << ab << u"y = a/b"_s << u"Среднее значение ȳ: Нецелочисленное деление на ноль."_s;
    QTest::newRow("zero by zero") << ab << u"y = b/b^2"_s
                                  << u"Среднее значение ȳ: Неверная операция с дробными числами."_s;
    QTest::newRow("a derivative divides by zero")
        << ab << u"y = sqrt(b)"_s << u"∂y/∂b: Нецелочисленное деление на ноль."_s;
    QTest::newRow("a logarithm of zero")
        << ab << u"y = ln(b)"_s << u"Среднее значение ȳ: Логарифм неположительного числа: ln(b)"_s;
    QTest::newRow("a root of a negative number")
        << ab << u"y = √(b - a)"_s
        << u"Среднее значение ȳ: Корень из отрицательного числа: √(b − a)"_s;
    QTest::newRow("asin beyond 1")
        << ab << u"y = asin(a)"_s
        << u"Среднее значение ȳ: Арксинус числа больше 1 по модулю: asin(a)"_s;
    QTest::newRow("an overflow") << ab << u"y = exp(a*10000)"_s
                                 << u"Среднее значение ȳ: Нецелочисленное переполнение."_s;
}

void IndirectTest::stops() {
    QFETCH(Work, work);
    QFETCH(QString, formula);
    QFETCH(QString, message);
    const IndirectResult r = IndirectResultOf(work, IndirectQuantity{formula, u"м"_s});
    // A stop returns no solution steps, only the exact message.
    QVERIFY(!r.reached);
    QCOMPARE(r.message, message);
    QVERIFY(r.solution.isEmpty());
}

void IndirectTest::formulaAsTyped_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("position");

    // A formula that reads has no message and position 0.
    QTest::newRow("reads") << u"ρ = 4*m/(π*D^2*h)"_s << QString() << 0;
    QTest::newRow("without a name") << u"m/h"_s << QString() << 0;
    // An empty formula is reported at position 1, one past its end, as an unclosed bracket is
    // reported at 15, one past the fourteen characters of its formula.
    QTest::newRow("not yet a formula") << QString() << u"Формула: пустая строка (символ 1)"_s << 1;
    QTest::newRow("unknown quantity")
        << u"V = π*d^2*h/4"_s << u"Формула: неизвестная величина «d» (символ 7)"_s << 7;
    QTest::newRow("a bracket left open")
        << u"V = π*(D^2*h/4"_s << u"Формула: не хватает «)» (символ 15)"_s << 15;
    // The computed quantity's own name is not known on the right of its formula.
    QTest::newRow("the computed quantity in its formula")
        << u"V = V*2"_s << u"Формула: неизвестная величина «V» (символ 5)"_s << 5;
    QTest::newRow("a quantity's name on the left")
        << u"h = m/D"_s << u"Формула: имя «h» уже носит величина работы (символ 1)"_s << 1;
}

// The problem the window's formula field shows as the user types, with its place.
void IndirectTest::formulaAsTyped() {
    QFETCH(QString, formula);
    QFETCH(QString, message);
    QFETCH(int, position);
    // CheckFormula returns nothing for a formula that reads. Otherwise its position must equal the
    // symbol number quoted in its message.
    const std::optional<FormulaProblem> problem = CheckFormula(cylinder(), formula);
    QCOMPARE(problem.has_value(), !message.isEmpty());
    if (!problem)
        return;
    QCOMPARE(problem->message, message);
    QCOMPARE(problem->position, position);
}

QTEST_APPLESS_MAIN(IndirectTest)
#include "tst_indirect.moc"
