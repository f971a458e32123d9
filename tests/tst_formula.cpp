/*
 * Tests the formula module with Qt Test: reading text into expression trees against a fixed list
 * of known quantity names, evaluating them in long double, symbolic differentiation, printing,
 * combining errors and recognising products of powers. Most slots are data-driven: each `_data`
 * slot declares columns and adds rows, and QtTest then runs the slot of the same name once per
 * row, taking the row's values with QFETCH. The helpers below share the Names and Values tables. A
 * quantity's index in Names is the index that Evaluate, Derivative and AsPowerProduct use, and
 * Values gives the value at that same index. dump turns a tree into prefix text so that trees can
 * be compared as strings, and numericalDerivative gives Derivative a check that is independent of
 * it.
 */
#include "calc/DecimalText.h"
#include "calc/Errors.h"
#include "calc/FormulaDerivative.h"
#include "calc/FormulaEval.h"
#include "calc/FormulaParser.h"
#include "calc/FormulaPrint.h"
#include "calc/FormulaSimplify.h"
#include "calc/IndirectError.h"

#include <QtTest>

#include <cfloat>
#include <cmath>

// Registers long double with Qt's metatype system so that QTest::addColumn<long double> and
// QFETCH(long double, …) can carry extended-precision expected values.
Q_DECLARE_METATYPE(long double)

namespace {

// The order is part of the contract: entry i here pairs with entry i of Values and is the index
// passed to Evaluate, Derivative and Uses. The list covers Greek letters, an underscore, a
// subscript digit and "pi" as a plain name. It also holds a mathematical italic letter outside the
// Basic Multilingual Plane, which takes two UTF-16 units and is used to check that error positions
// count characters.
const QStringList Names{"a", "b", "c", "x", "y", "D", "h", "m", "ρ", "α", "m_1", "x₁", "pi", "𝑥"};

// The value of every name where formulas are evaluated; "pi" is a quantity, to be told from π.
const std::vector<long double> Values{1.3L,  0.7L, 2.1L,  0.4L, 1.9L, 12.32L, 30.12L,
                                      52.3L, 7.8L, 30.0L, 2.5L, 0.6L, 5.0L,   0.9L};

// A tree written out in full, operator first, so that a row shows how the text was read.
QString dump(const Expr &e) {
    // Leaves, the degree mark, negation and functions return from the switch; every other kind
    // falls through to the binary formatting below.
    switch (e->kind) {
    case NodeKind::Number:
        // A number prints through FloatToStr, so the row text must match that function's output
        // for the parsed value.
        return QString::fromStdString(FloatToStr(e->number));
    case NodeKind::Quantity:
        return e->name;
    case NodeKind::Pi:
        return "π";
    case NodeKind::Degrees:
        // The degree mark is kept as its own unary node, not folded into a multiplication by
        // π/180, so rows can tell "30°" apart from a product.
        return "(° " + dump(e->left) + ")";
    case NodeKind::Negate:
        return "(neg " + dump(e->left) + ")";
    case NodeKind::Function:
        return "(" + FunctionName(e->function) + " " + dump(e->left) + ")";
    default:
        break;
    }
    // Any kind not handled above is taken as binary, and anything that is not Add, Subtract,
    // Multiply or Divide prints as "^". A new binary kind would therefore show up as a power until
    // it gets its own sign here.
    const char *sign = e->kind == NodeKind::Add        ? "+"
                       : e->kind == NodeKind::Subtract ? "-"
                       : e->kind == NodeKind::Multiply ? "*"
                       : e->kind == NodeKind::Divide   ? "/"
                                                       : "^";
    // For example, "a+b*c" parses to Add(a, Multiply(b, c)) and prints as "(+ a (* b c))".
    return QString("(%1 %2 %3)").arg(sign, dump(e->left), dump(e->right));
}

// Keeps only the tree and drops the name on the left of "=". A text that does not read escapes as
// an EFormulaError, which QtTest reports as a failure unless the caller catches it.
Expr parsed(const QString &text) {
    return ParseFormula(text, Names).expression;
}

// Gives -1 for a name not in Names. The qsizetype result is narrowed to int because the formula
// functions take quantity indices as int.
int indexOf(const QString &name) {
    return static_cast<int>(Names.indexOf(name));
}

// The symmetric difference quotient with a step near the cube root of the extended epsilon
// times the value's size, so that its truncation and rounding errors are both near 1e-13.
long double numericalDerivative(const Expr &e, int quantity) {
    // Works on a copy so that only the chosen quantity moves and the shared Values stay intact for
    // the other checks.
    std::vector<long double> at = Values;
    const long double x = at[static_cast<std::size_t>(quantity)];
    // The step is 1e-6 for values up to 1 in size and grows with larger values. For example, x =
    // 0.4 gives a step of 1e-6, and D = 12.32 gives 1.232e-5.
    const long double step = 1e-6L * std::max(1.0L, std::fabs(x));
    at[static_cast<std::size_t>(quantity)] = x + step;
    const long double above = Evaluate(e, at);
    at[static_cast<std::size_t>(quantity)] = x - step;
    const long double below = Evaluate(e, at);
    // A central difference, whose truncation error shrinks with the square of the step. That is
    // what makes the 1e-8 relative tolerance in differentiates reachable.
    return (above - below) / (2 * step);
}

} // namespace

// Each private slot is run by QtTest in declaration order, and a slot named X_data supplies the
// rows for slot X. The class is defined in this .cpp with Q_OBJECT, which is why the generated moc
// file is included at the end.
class FormulaTest : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void readsNumbers_data();
    void readsNumbers();
    void namesTheQuantity_data();
    void namesTheQuantity();
    void rejects_data();
    void rejects();
    void limitsLengthAndNesting();
    void evaluates_data();
    void evaluates();
    void stopsEvaluation_data();
    void stopsEvaluation();
    void differentiates_data();
    void differentiates();
    void printsDerivative_data();
    void printsDerivative();
    void printsFormula_data();
    void printsFormula();
    void addsErrors();
    void findsPowerProduct_data();
    void findsPowerProduct();
    void relativeErrorsAgree_data();
    void relativeErrorsAgree();
};

// Each row pairs input text with the prefix dump of the tree it must read as. Together the rows
// fix precedence, associativity and the Unicode spellings of operators.
void FormulaTest::parses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tree");
    QTest::newRow("product before sum") << "a+b*c"
                                        << "(+ a (* b c))";
    QTest::newRow("parentheses first") << "(a+b)*c"
                                       << "(* (+ a b) c)";
    QTest::newRow("difference from the left") << "a-b-c"
                                              << "(- (- a b) c)";
    QTest::newRow("quotient from the left") << "a/b/c"
                                            << "(/ (/ a b) c)";
    QTest::newRow("quotient and product in order") << "a/b*c"
                                                   << "(* (/ a b) c)";
    // Unary minus binds looser than a power but tighter than a product, as the "minus before
    // product" row shows, so "-a^2" negates the square.
    QTest::newRow("power before minus") << "-a^2"
                                        << "(neg (^ a 2))";
    QTest::newRow("power from the right") << "a^b^c"
                                          << "(^ a (^ b c))";
    QTest::newRow("signed exponent") << "a^-b"
                                     << "(^ a (neg b))";
    QTest::newRow("power before product") << "2*a^3"
                                          << "(* 2 (^ a 3))";
    QTest::newRow("minus before product") << "-a*b"
                                          << "(* (neg a) b)";
    QTest::newRow("double minus") << "--a"
                                  << "(neg (neg a))";
    // A leading plus adds no node at all, so the tree is just the quantity.
    QTest::newRow("plus sign") << "+a"
                               << "a";
    QTest::newRow("minus after sign") << "a*-b"
                                      << "(* a (neg b))";
    QTest::newRow("superscript two") << "D²"
                                     << "(^ D 2)";
    QTest::newRow("superscript three") << "x³"
                                       << "(^ x 3)";
    // Each superscript digit applies to the result so far, so "x²³" is (x²)³, not x^23.
    QTest::newRow("superscripts in a row") << "x²³"
                                           << "(^ (^ x 2) 3)";
    QTest::newRow("superscript before minus") << "-x²"
                                              << "(neg (^ x 2))";
    QTest::newRow("superscript of parentheses") << "(a+b)²"
                                                << "(^ (+ a b) 2)";
    QTest::newRow("superscript then power") << "x²^a"
                                            << "(^ (^ x 2) a)";
    QTest::newRow("degrees of a number") << "sin(30°)"
                                         << "(sin (° 30))";
    QTest::newRow("degrees of a name") << "cos(α°)"
                                       << "(cos (° α))";
    // The degree mark attaches before a superscript, so the square is taken of the angle in
    // radians.
    QTest::newRow("degrees before superscript") << "α°²"
                                                << "(^ (° α) 2)";
    QTest::newRow("middle dot") << "a·b"
                                << "(* a b)";
    QTest::newRow("multiplication sign") << "a×b"
                                         << "(* a b)";
    QTest::newRow("minus sign") << "a−b"
                                << "(- a b)";
    QTest::newRow("unary minus sign") << "−a"
                                      << "(neg a)";
    QTest::newRow("root of a name") << "√x"
                                    << "(sqrt x)";
    // The root sign takes only the next atom, superscripts included after it, so "√x²" is (√x)².
    // The sum case needs parentheses.
    QTest::newRow("root before superscript") << "√x²"
                                             << "(^ (sqrt x) 2)";
    QTest::newRow("root of parentheses") << "√(a+b)"
                                         << "(sqrt (+ a b))";
    QTest::newRow("root of a root") << "√√x"
                                    << "(sqrt (sqrt x))";
    QTest::newRow("root of a function") << "√sin(x)"
                                        << "(sqrt (sin x))";
    QTest::newRow("root before product") << "√a*b"
                                         << "(* (sqrt a) b)";
    QTest::newRow("pi letter") << "π*D"
                               << "(* π D)";
    // "pi" reads as a quantity only because it is listed in Names; π is always the constant.
    QTest::newRow("pi word is a quantity when known") << "pi"
                                                      << "pi";
    QTest::newRow("Greek and Cyrillic names") << "ρ*m"
                                              << "(* ρ m)";
    QTest::newRow("underscore and subscript") << "m_1+x₁"
                                              << "(+ m_1 x₁)";
    QTest::newRow("spaces and tabs") << " a \t*  b "
                                     << "(* a b)";
    QTest::newRow("density") << "4*m/(π*D^2*h)"
                             << "(/ (* 4 m) (* (* π (^ D 2)) h))";
    // One row per supported function name, named after it. For example, "ln" gives the text
    // "ln(x+1)" and the tree "(ln (+ x 1))".
    for (const char *name :
         {"sqrt", "sin", "cos", "tan", "asin", "acos", "atan", "ln", "lg", "exp", "abs"})
        QTest::newRow(name) << QString("%1(x+1)").arg(name) << QString("(%1 (+ x 1))").arg(name);
    QTest::newRow("function name before power") << "sin(x)^2"
                                                << "(^ (sin x) 2)";
    QTest::newRow("nested functions") << "ln(abs(exp(x)))"
                                      << "(ln (abs (exp x)))";
}

void FormulaTest::parses() {
    QFETCH(QString, text);
    QFETCH(QString, tree);
    QCOMPARE(dump(parsed(text)), tree);
}

// The expected value is given as text and read by StrToFloat, so the parser must produce exactly
// the same long double as that reader. Both a comma and a point are accepted as the decimal
// separator.
void FormulaTest::readsNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reading");
    QTest::newRow("decimal comma") << "2,5"
                                   << "2,5";
    QTest::newRow("decimal point") << "2.5"
                                   << "2,5";
    QTest::newRow("exponent") << "1,5E-3"
                              << "1,5E-3";
    QTest::newRow("small exponent") << "1.5e+3"
                                    << "1,5e+3";
    QTest::newRow("no integer part") << ",25"
                                     << ",25";
    QTest::newRow("extended digits") << "0,1"
                                     << "0,1";
    // More digits than long double holds, so the parser must round them exactly as StrToFloat
    // does.
    QTest::newRow("many digits") << "3,14159265358979323846"
                                 << "3,14159265358979323846";
}

void FormulaTest::readsNumbers() {
    QFETCH(QString, text);
    QFETCH(QString, reading);
    const Expr e = parsed(text);
    QCOMPARE(e->kind, NodeKind::Number);
    // An exact comparison, not a tolerance: any reading that differs by one unit in the last place
    // fails.
    QCOMPARE(e->number, StrToFloat(reading.toStdString()));
}

// The name on the left of "=" need not be in Names, as "V" shows. Text without "=" is named y. A
// known name may stand on the left as long as the right side does not use it; compare the "itself
// on the right" row in rejects_data.
void FormulaTest::namesTheQuantity_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tree");
    QTest::newRow("named") << "V = π*D^2*h/4"
                           << "V"
                           << "(/ (* (* π (^ D 2)) h) 4)";
    QTest::newRow("unnamed is y") << "a+b"
                                  << "y"
                                  << "(+ a b)";
    QTest::newRow("Greek name") << "ρ=m"
                                << "ρ"
                                << "m";
    QTest::newRow("a known name not used") << "x = a*b"
                                           << "x"
                                           << "(* a b)";
}

void FormulaTest::namesTheQuantity() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, tree);
    const Formula f = ParseFormula(text, Names);
    QCOMPARE(f.name, name);
    QCOMPARE(dump(f.expression), tree);
}

// Positions are 1-based character indices of the offending character. When the text runs out, the
// position is one past the end. For example, "(a+b" reports 5, and "ρ = m/(d*h)" reports 8, the
// index of "d".
void FormulaTest::rejects_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("position");
    QTest::newRow("unknown quantity") << "ρ = m/(d*h)"
                                      << "неизвестная величина «d»" << 8;
    QTest::newRow("unknown quantity after a known one") << "V = a*d"
                                                        << "неизвестная величина «d»" << 7;
    QTest::newRow("missing closing at the end") << "(a+b"
                                                << "не хватает «)»" << 5;
    QTest::newRow("missing closing of a function") << "sin(a"
                                                   << "не хватает «)»" << 6;
    QTest::newRow("extra closing") << "a+b)"
                                   << "лишняя «)»" << 4;
    QTest::newRow("empty parentheses") << "()"
                                       << "не хватает числа или величины" << 2;
    QTest::newRow("sign at the end") << "a+"
                                     << "не хватает числа или величины" << 3;
    QTest::newRow("two signs") << "a*/b"
                               << "не хватает числа или величины" << 3;
    QTest::newRow("no sign between names") << "a b"
                                           << "не хватает знака действия" << 3;
    QTest::newRow("number before a name") << "2x"
                                          << "не хватает знака действия" << 2;
    QTest::newRow("number before pi") << "2π"
                                      << "не хватает знака действия" << 2;
    QTest::newRow("no sign inside parentheses") << "(a b)"
                                                << "не хватает знака действия" << 4;
    QTest::newRow("quantity before parentheses") << "a(b)"
                                                 << "не хватает знака действия" << 2;
    // An unknown function is reported at the first character of its name, not at the parenthesis
    // after it.
    QTest::newRow("unknown function") << "sinh(x)"
                                      << "неизвестная функция «sinh»" << 1;
    QTest::newRow("function without parentheses") << "sin x"
                                                  << "после «sin» нужна «(»" << 5;
    QTest::newRow("function at the end") << "2*ln"
                                         << "после «ln» нужна «(»" << 5;
    QTest::newRow("unknown character") << "a#b"
                                       << "непонятный знак «#»" << 2;
    QTest::newRow("unknown character after a function name") << "sin#"
                                                             << "непонятный знак «#»" << 4;
    QTest::newRow("degrees after parentheses") << "(a)°"
                                               << "знак «°» ставится после числа или величины" << 4;
    QTest::newRow("degrees alone") << "°"
                                   << "знак «°» ставится после числа или величины" << 1;
    QTest::newRow("degrees after pi") << "π°"
                                      << "знак «°» ставится после числа или величины" << 2;
    // 1E5000 lies beyond the long double range, so it is rejected while reading rather than during
    // evaluation.
    QTest::newRow("number out of range") << "1E5000"
                                         << "неверное число «1E5000»" << 1;
    QTest::newRow("empty") << ""
                           << "пустая строка" << 1;
    // Three spaces report position 4: blank text is measured to its end.
    QTest::newRow("spaces only") << "   "
                                 << "пустая строка" << 4;
    QTest::newRow("nothing after equals") << "V = "
                                          << "не хватает выражения справа от «=»" << 5;
    QTest::newRow("expression before equals") << "a+b = c"
                                              << "слева от «=» нужно имя величины" << 5;
    QTest::newRow("equals at the start") << "= a"
                                         << "слева от «=» нужно имя величины" << 1;
    QTest::newRow("second equals") << "V = a = b"
                                   << "лишний знак «=»" << 7;
    QTest::newRow("function name on the left") << "sin = a"
                                               << "слева от «=» нужно имя величины" << 1;
    // Here the position is 1, the name on the left, not the place where it reappears on the right.
    QTest::newRow("itself on the right") << "a = 2*a"
                                         << "величина «a» выражена через себя" << 1;
    QTest::newRow("root of a sign") << "√-x"
                                    << "не хватает числа или величины" << 2;
    QTest::newRow("superscript alone") << "²"
                                       << "не хватает числа или величины" << 1;
    // Positions count characters, not UTF-16 units: "𝑥" is one character.
    QTest::newRow("position after a wide character") << "𝑥+d"
                                                     << "неизвестная величина «d»" << 3;
}

// The full message is a fixed prefix, the reason and the position in parentheses. The position is
// also checked through position(), so the two must agree. QFAIL ends the slot if the parse
// succeeds.
void FormulaTest::rejects() {
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QFETCH(int, position);
    try {
        ParseFormula(text, Names);
        QFAIL("the formula was read");
    } catch (const EFormulaError &e) {
        QCOMPARE(QString::fromStdString(e.message()),
                 QString("Формула: %1 (символ %2)").arg(reason).arg(position));
        QCOMPARE(e.position(), position);
    }
}

// The assertions fix MaxFormulaLength at 1000. The longest sum is "a" followed by 499 copies of
// "+a", which is 999 characters and 500 terms. One trailing space brings it to exactly 1000 and it
// still reads; two spaces make 1001 and it is rejected at character 1001. The limit therefore
// counts spaces too.
void FormulaTest::limitsLengthAndNesting() {
    const QString longest = QString("a") + QString("+a").repeated((MaxFormulaLength - 1) / 2);
    QCOMPARE(longest.size(), MaxFormulaLength - 1);
    QVERIFY(std::fabs(Evaluate(parsed(longest + " "), Values) - 1.3L * 500) < 1e-12L);
    try {
        parsed(longest + "  ");
        QFAIL("a formula of 1001 characters was read");
    } catch (const EFormulaError &e) {
        QCOMPARE(QString::fromStdString(e.message()),
                 QString("Формула: длиннее 1000 символов (символ 1001)"));
    }

    // nested(n) wraps x in n pairs of parentheses.
    const auto nested = [](int levels) {
        return QString("(").repeated(levels) + "x" + QString(")").repeated(levels);
    };
    // The allowed depth, MaxFormulaNesting (100, by the message below), still reads, and the
    // parentheses leave no nodes behind.
    QCOMPARE(dump(parsed(nested(MaxFormulaNesting))), QString("x"));
    // Checks that a text fails for depth, at the given position, with the depth message.
    const auto deepest = [](const QString &text, int position) {
        try {
            parsed(text);
            QFAIL(qPrintable("read: " + text));
        } catch (const EFormulaError &e) {
            QCOMPARE(e.position(), position);
            QCOMPARE(QString::fromStdString(e.message()),
                     QString("Формула: вложенность глубже 100 уровней (символ %1)").arg(position));
        }
    };
    // Each construct counts as a level: parentheses, unary minus, a power's right side, a function
    // call and a root sign. The reported position is the character that opens level 101. For "x^"
    // that is character 202, the 101st "^", and for "sin(" it is character 404, the 101st "(".
    deepest(nested(MaxFormulaNesting + 1), MaxFormulaNesting + 1);
    deepest(QString("-").repeated(MaxFormulaNesting + 1) + "x", MaxFormulaNesting + 1);
    deepest(QString("x^").repeated(MaxFormulaNesting + 1) + "x", 2 * MaxFormulaNesting + 2);
    deepest(QString("sin(").repeated(MaxFormulaNesting + 1) + "x", 4 * MaxFormulaNesting + 4);
    deepest(QString("√").repeated(MaxFormulaNesting + 1) + "x", MaxFormulaNesting + 1);

    // The deepest formula that reads is differentiated and printed; its derivative, longer
    // than a formula may be, is not read back.
    const Expr deep = parsed(QString("sin(").repeated(MaxFormulaNesting) + "x" +
                             QString(")").repeated(MaxFormulaNesting));
    // The chain rule through 100 sines gives a product of 100 cosines, so the printed text must
    // begin with the outer cosine.
    const Expr derivative = Derivative(deep, indexOf("x"));
    QVERIFY(FormulaText(derivative).startsWith("cos("));
    const long double exact = Evaluate(derivative, Values);
    // Checks, relative to the exact value, that the deep derivative still agrees with the
    // difference quotient to eight digits.
    QVERIFY(std::fabs(exact - numericalDerivative(deep, indexOf("x"))) < 1e-8L * std::fabs(exact));
}

// The expected values are long double literals, computed in the same precision the evaluator works
// in.
void FormulaTest::evaluates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<long double>("value");
    QTest::newRow("precedence") << "2+3*4^2" << 50.0L;
    QTest::newRow("minus before power") << "-2^2" << -4.0L;
    QTest::newRow("power from the right") << "2^3^2" << 512.0L;
    QTest::newRow("negative exponent") << "2^-2" << 0.25L;
    QTest::newRow("whole power of a negative number") << "(-2)^3" << -8.0L;
    // 0^0 is defined as 1, not an error.
    QTest::newRow("zero to the zero") << "0^0" << 1.0L;
    QTest::newRow("root") << "√16 + sqrt(9)" << 7.0L;
    QTest::newRow("decimal logarithm") << "lg(1000)" << 3.0L;
    QTest::newRow("natural logarithm") << "ln(exp(2))" << 2.0L;
    QTest::newRow("absolute value") << "abs(-2,5)" << 2.5L;
    QTest::newRow("pi") << "π" << 3.141592653589793238462643383279502884L;
    QTest::newRow("pi word") << "2*π" << 2 * 3.141592653589793238462643383279502884L;
    // The degree mark multiplies by π/180, so 180° evaluates to π.
    QTest::newRow("degrees") << "180°" << 3.141592653589793238462643383279502884L;
    QTest::newRow("sine of degrees") << "sin(90°)" << 1.0L;
    QTest::newRow("quantities") << "m/(a*b)" << 52.3L / (1.3L * 0.7L);
    // The expected value is computed with the same long double steps, so the row asks for
    // extended-precision arithmetic in that order rather than an exact 0.
    QTest::newRow("extended precision") << "1/3*3-1" << (1.0L / 3.0L * 3.0L - 1.0L);
}

void FormulaTest::evaluates() {
    QFETCH(QString, text);
    QFETCH(long double, value);
    const long double got = Evaluate(parsed(text), Values);
    // The tolerance is 4 LDBL_EPSILON, relative to the value when its size exceeds 1 and absolute
    // below that. On failure the value obtained is shown to 18 significant digits.
    QVERIFY2(std::fabs(got - value) <= 4 * LDBL_EPSILON * std::max(1.0L, std::fabs(value)),
             qPrintable(QString::fromStdString(FloatToStrF(got, ffGeneral, 18, 0))));
}

// Some messages are generic. Others name the failing call, printed from the tree with "−" and
// spaced operators, so "ln(x-x)" is reported as "ln(x − x)".
void FormulaTest::stopsEvaluation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("division by zero") << "1/(x-x)"
                                      << "Нецелочисленное деление на ноль";
    // 0/0 gives a different message from a nonzero number divided by zero.
    QTest::newRow("zero by zero") << "(x-x)/(a-a)"
                                  << "Неверная операция с дробными числами";
    QTest::newRow("zero to a negative power") << "(x-x)^-1"
                                              << "Нецелочисленное деление на ноль";
    QTest::newRow("overflow of exp") << "exp(20000)"
                                     << "Нецелочисленное переполнение";
    QTest::newRow("overflow of a power") << "10^5000"
                                         << "Нецелочисленное переполнение";
    QTest::newRow("overflow of a product") << "1E4900*1E4900"
                                           << "Нецелочисленное переполнение";
    QTest::newRow("logarithm of zero") << "ln(x-x)"
                                       << "Логарифм неположительного числа: ln(x − x)";
    QTest::newRow("decimal logarithm of a negative") << "lg(-a)"
                                                     << "Логарифм неположительного числа: lg(−a)";
    QTest::newRow("root of a negative") << "√(b-a)"
                                        << "Корень из отрицательного числа: √(b − a)";
    QTest::newRow("arcsine beyond one") << "asin(a)"
                                        << "Арксинус числа больше 1 по модулю: asin(a)";
    QTest::newRow("arccosine beyond minus one") << "acos(-a)"
                                                << "Арккосинус числа больше 1 по модулю: acos(−a)";
    QTest::newRow("negative to a fraction")
        << "(-a)^0,5"
        << "Степень отрицательного числа с дробным показателем: (−a)^0,5";
}

// Every failure here must arrive as EMireloError or a type derived from it; any other exception
// type escapes the catch.
void FormulaTest::stopsEvaluation() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        Evaluate(parsed(text), Values);
        QFAIL("the formula was evaluated");
    } catch (const EMireloError &e) {
        QCOMPARE(QString::fromStdString(e.message()), message);
    }
}

// The rows name only the variable. The derivative is checked numerically and by printing it, not
// against fixed text.
void FormulaTest::differentiates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("variable");
    QTest::newRow("sum") << "x+a*x+3"
                         << "x";
    QTest::newRow("difference") << "a-x^2"
                                << "x";
    QTest::newRow("product") << "x*sin(x)"
                             << "x";
    QTest::newRow("product of three") << "x*y*x^2"
                                      << "x";
    QTest::newRow("quotient") << "x/(1+x^2)"
                              << "x";
    QTest::newRow("quotient by a variable") << "a/x"
                                            << "x";
    QTest::newRow("quotient of a variable") << "x/a"
                                            << "x";
    QTest::newRow("whole power") << "x^5"
                                 << "x";
    QTest::newRow("negative power") << "x^-3"
                                    << "x";
    QTest::newRow("fractional power") << "x^(2/3)"
                                      << "x";
    QTest::newRow("decimal power") << "x^0,37"
                                   << "x";
    QTest::newRow("variable exponent") << "a^x"
                                       << "x";
    QTest::newRow("variable base and exponent") << "x^x"
                                                << "x";
    QTest::newRow("tower") << "x^y^x"
                           << "x";
    QTest::newRow("superscripts") << "x²*y³"
                                  << "y";
    QTest::newRow("minus") << "-x^3"
                           << "x";
    QTest::newRow("degrees") << "sin(α°)*cos(α°)"
                             << "α";
    QTest::newRow("chain through sqrt") << "sqrt(1+x^2)"
                                        << "x";
    QTest::newRow("chain through root sign") << "√(x*y)"
                                             << "y";
    QTest::newRow("chain through sin") << "sin(x^2)"
                                       << "x";
    QTest::newRow("chain through cos") << "cos(3*x)"
                                       << "x";
    QTest::newRow("chain through tan") << "tan(x^2)"
                                       << "x";
    QTest::newRow("chain through asin") << "asin(x^2)"
                                        << "x";
    QTest::newRow("chain through acos") << "acos(x/2)"
                                        << "x";
    QTest::newRow("chain through atan") << "atan(x^3)"
                                        << "x";
    QTest::newRow("chain through ln") << "ln(1+x^2)"
                                      << "x";
    QTest::newRow("chain through lg") << "lg(x*y)"
                                      << "x";
    QTest::newRow("chain through exp") << "exp(-x^2)"
                                       << "x";
    QTest::newRow("chain through abs") << "abs(x-1)"
                                       << "x";
    QTest::newRow("chain of chains") << "ln(sin(exp(x)))"
                                     << "x";
    QTest::newRow("density by m") << "4*m/(π*D^2*h)"
                                  << "m";
    QTest::newRow("density by D") << "4*m/(π*D^2*h)"
                                  << "D";
    QTest::newRow("density by h") << "4*m/(π*D^2*h)"
                                  << "h";
    QTest::newRow("pendulum") << "4*π^2*a/y^2"
                              << "y";
    QTest::newRow("Greek and subscript names") << "ρ*x₁^2/m_1"
                                               << "x₁";
    // (x+a)² − x² reduces to 2ax + a², whose derivative is 2a, so cancelling x² must not lose the
    // linear term.
    QTest::newRow("cancellation") << "(x+a)^2-x^2"
                                  << "x";
    QTest::newRow("signed powers of one base") << "-x^-1*-x^-2*x^5"
                                               << "x";
}

// The slot makes four checks: the derivative is nonzero, it matches the difference quotient, its
// printed text evaluates to the same value, and the derivative by an unused quantity is zero.
void FormulaTest::differentiates() {
    QFETCH(QString, text);
    QFETCH(QString, variable);
    const Expr e = parsed(text);
    const Expr derivative = Derivative(e, indexOf(variable));
    const long double exact = Evaluate(derivative, Values);
    const long double numerical = numericalDerivative(e, indexOf(variable));
    const QString shown = FormulaText(derivative);
    // The check that follows is relative to the exact value, so a zero derivative at Values would
    // leave it with no margin. Each row is chosen to be nonzero there.
    QVERIFY2(exact != 0.0L, qPrintable(shown));
    QVERIFY2(std::fabs(exact - numerical) <= 1e-8L * std::fabs(exact),
             qPrintable(shown + ": " + QString::fromStdString(FloatToStr(exact)) + " against " +
                        QString::fromStdString(FloatToStr(numerical))));
    // What the solution shows is the same derivative.
    const long double printed = Evaluate(parsed(shown), Values);
    QVERIFY2(std::fabs(printed - exact) <= 1e-13L * std::fabs(exact), qPrintable(shown));
    // Every other quantity's derivative is zero, whatever the formula holds.
    QVERIFY(IsNumber(Derivative(e, indexOf("c")), 0.0L));
}

// These rows fix the exact printed form after simplification: " · " and " / " with spaces, "−" for
// minus, superscripts for squares and cubes, and √ for square roots.
void FormulaTest::printsDerivative_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("derivative");
    QTest::newRow("square") << "x^2"
                            << "x"
                            << "2 · x";
    QTest::newRow("cube") << "x³"
                          << "x"
                          << "3 · x²";
    QTest::newRow("number factor") << "3*x"
                                   << "x"
                                   << "3";
    QTest::newRow("decimal factor") << "1,5*x"
                                    << "x"
                                    << "1,5";
    QTest::newRow("other factor") << "x*y"
                                  << "x"
                                  << "y";
    QTest::newRow("constants fold") << "2*x*3"
                                    << "x"
                                    << "6";
    QTest::newRow("half square") << "x^2/2"
                                 << "x"
                                 << "x";
    // The numbers fold as an exact fraction: 3 from the power times 4, over 6, is 2, so no decimal
    // like 2,0000… appears.
    QTest::newRow("fraction stays exact") << "x^3/6*4"
                                          << "x"
                                          << "2 · x²";
    QTest::newRow("square root") << "sqrt(x)"
                                 << "x"
                                 << "1 / (2 · √x)";
    // A power of 1/2 typed as a power stays a power in the derivative, printed as x^(−1 / 2) / 2,
    // while sqrt(x) prints with a root sign.
    QTest::newRow("half power") << "x^(1/2)"
                                << "x"
                                << "x^(−1 / 2) / 2";
    QTest::newRow("other quantity") << "a*x+b"
                                    << "b"
                                    << "1";
    QTest::newRow("unused quantity") << "a*x+b"
                                     << "y"
                                     << "0";
    QTest::newRow("self cancelling") << "x-x"
                                     << "x"
                                     << "0";
    QTest::newRow("sine") << "sin(x)"
                          << "x"
                          << "cos(x)";
    QTest::newRow("cosine") << "cos(2*x)"
                            << "x"
                            << "−2 · sin(2 · x)";
    QTest::newRow("logarithm") << "ln(x)"
                               << "x"
                               << "1 / x";
    QTest::newRow("quotient by a variable") << "x/y"
                                            << "y"
                                            << "−x / y²";
    // The chain rule through the degree mark contributes its factor π / 180 after the cosine.
    QTest::newRow("degrees") << "sin(α°)"
                             << "α"
                             << "cos(α°) · π / 180";
    QTest::newRow("power of a number") << "2^x"
                                       << "x"
                                       << "2^x · ln(2)";
    QTest::newRow("density by m") << "4*m/(π*D^2*h)"
                                  << "m"
                                  << "4 / (π · D² · h)";
    QTest::newRow("volume by D") << "π*D^2*h/4"
                                 << "D"
                                 << "π · D · h / 2";
    // The derivative of 4π²a·y⁻² by y is −2 · 4 = −8 times π²a / y³.
    QTest::newRow("pendulum by T") << "4*π^2*a/y^2"
                                   << "y"
                                   << "−8 · π² · a / y³";
    QTest::newRow("common factor cancels") << "sqrt(a^2+b^2)"
                                           << "a"
                                           << "a / √(a² + b²)";
    QTest::newRow("powers of one base add up") << "(x^2)^3"
                                               << "x"
                                               << "6 · x^5";
    QTest::newRow("numbers of a product multiply") << "-2*x*3*a"
                                                   << "a"
                                                   << "−6 · x";
    // The base (−x) stays in parentheses as a unit, and the sign from the chain rule joins the
    // number 3 as −3.
    QTest::newRow("sign factor in parentheses") << "a*(-x)^3"
                                                << "x"
                                                << "−3 · a · (−x)²";
    QTest::newRow("powers that cancel") << "x³*x^-2"
                                        << "x"
                                        << "1";
    QTest::newRow("power cancels") << "x*a/x^3"
                                   << "a"
                                   << "1 / x²";
    // A quotient typed among a product's factors: its numbers fold with the others.
    QTest::newRow("half before the product") << "1/2*m*x^2"
                                             << "x"
                                             << "m · x";
    // The quotient 12/a joins the product's factors: 12 times the exponent 3 gives 36, and a moves
    // into the denominator.
    QTest::newRow("quotient among the factors") << "12/a*h^2*m^3"
                                                << "m"
                                                << "36 · h² · m² / a";
    QTest::newRow("factor 1 as typed") << "1*π*x^2*a"
                                       << "x"
                                       << "2 · π · x · a";
    // Dividing by a quotient flips it: x/(2·(a/b)) by x gives b / (2 · a).
    QTest::newRow("quotient among the divisors") << "x/(2*(a/b))"
                                                 << "x"
                                                 << "b / (2 · a)";
}

void FormulaTest::printsDerivative() {
    QFETCH(QString, text);
    QFETCH(QString, variable);
    QFETCH(QString, derivative);
    QCOMPARE(FormulaText(Derivative(parsed(text), indexOf(variable))), derivative);
}

// The printed form always starts with the name and " = ", y when none was typed. A negative
// operand in a product or difference gets parentheses. Numbers print with a decimal comma and
// without an exponent where the rows show it, so 1,5E-3 prints as 0,0015.
void FormulaTest::printsFormula_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    QTest::newRow("volume") << "V = pi*D^2*h/4"
                            << "V = pi · D² · h / 4";
    QTest::newRow("density") << "ρ=4*m/(π*D^2*h)"
                             << "ρ = 4 · m / (π · D² · h)";
    QTest::newRow("unnamed") << "a-(b-c)"
                             << "y = a − (b − c)";
    QTest::newRow("signs in parentheses") << "a*-b--c"
                                          << "y = a · (−b) − (−c)";
    // The power stays right-associative when printed, so b^c needs no parentheses, but the
    // negative base does.
    QTest::newRow("power base") << "(-a)^b^c"
                                << "y = (−a)^b^c";
    QTest::newRow("power of a power") << "(a^b)^c"
                                      << "y = (a^b)^c";
    QTest::newRow("root powered") << "√x^2"
                                  << "y = (√x)²";
    QTest::newRow("root of a sum") << "sqrt(a+b)"
                                   << "y = √(a + b)";
    QTest::newRow("decimal numbers") << "1.5*x+1,5E-3"
                                     << "y = 1,5 · x + 0,0015";
    QTest::newRow("degrees") << "sin(30°)"
                             << "y = sin(30°)";
    QTest::newRow("quotient of a product") << "a/(b*c)"
                                           << "y = a / (b · c)";
    // A negative exponent is always put in parentheses after "^".
    QTest::newRow("negative exponent") << "a^-2"
                                       << "y = a^(−2)";
}

// Round trip: the printed text must read back into the same tree, so printing never changes
// grouping or numbers in a way the parser would read differently.
void FormulaTest::printsFormula() {
    QFETCH(QString, text);
    QFETCH(QString, printed);
    const Formula f = ParseFormula(text, Names);
    QCOMPARE(FormulaText(f), printed);
    const Formula back = ParseFormula(printed, Names);
    QCOMPARE(dump(back.expression), dump(f.expression));
}

// With partials 3 and −4 and errors of 1, the probable error is √(3² + 4²) = 5 and the maximum
// error is 3 + 4 = 7. In the third case, √((0.5·0)² + (2·0.25)²) = 0.5.
void FormulaTest::addsErrors() {
    QCOMPARE(ProbableError({3.0L, -4.0L}, {1.0L, 1.0L}), 5.0L);
    QCOMPARE(MaximumError({3.0L, -4.0L}, {1.0L, 1.0L}), 7.0L);
    QCOMPARE(ProbableError({0.5L, 2.0L}, {0.0L, 0.25L}), 0.5L);
    // The square of 1E4000·1E4000 is 1E8000, beyond long double, so EOverflow is expected even
    // though its root, 1E4000, would fit.
    QVERIFY_THROWS_EXCEPTION(EOverflow, ProbableError({1E4000L}, {1E4000L}));
    // The sum 6E4931 + 6E4931 = 1.2E4932 exceeds LDBL_MAX, which is about 1.19E4932.
    QVERIFY_THROWS_EXCEPTION(EOverflow, MaximumError({6E4931L, 6E4931L}, {1.0L, 1.0L}));
}

// An empty exponents column means the formula is not a product of powers and AsPowerProduct must
// return nothing. Exponents are listed sorted by name, and the case-sensitive sort puts "D" before
// "h".
void FormulaTest::findsPowerProduct_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<long double>("constant");
    // Each used quantity's exponent as it prints: "name exponent; …".
    QTest::addColumn<QString>("exponents");
    QTest::newRow("density") << "4*m/(π*D^2*h)" << 4 / PiValue << "D −2; h −1; m 1";
    QTest::newRow("pendulum") << "4*π^2*a/y^2" << 4 * PiValue * PiValue << "a 1; y −2";
    QTest::newRow("roots") << "x²*√y/3" << 1.0L / 3 << "x 2; y 1 / 2";
    QTest::newRow("root of a quotient") << "sqrt(a/(b*x))" << 1.0L << "a 1 / 2; b −1 / 2; x −1 / 2";
    // Raising the product to the power 1/3 gives the constant ∛2 and multiplies each exponent by
    // 1/3, so b³ becomes b¹.
    QTest::newRow("power of a product") << "(2*a*b^3)^(1/3)" << std::cbrt(2.0L) << "a 1 / 3; b 1";
    QTest::newRow("decimal exponent") << "a^1,5" << 1.0L << "a 1,5";
    QTest::newRow("sign") << "-a/b" << -1.0L << "a 1; b −1";
    // sin(30°) has no quantity in it, so it folds into the constant 0.5.
    QTest::newRow("constant function") << "sin(30°)*x" << 0.5L << "x 1";
    QTest::newRow("degrees") << "α°" << PiValue / 180 << "α 1";
    // x/x still lists x with exponent 0, because the quantity appears in the text.
    QTest::newRow("a quantity over itself") << "x/x" << 1.0L << "x 0";
    QTest::newRow("a sum") << "a+x" << 0.0L << "";
    QTest::newRow("a difference inside") << "(a-b)*x" << 0.0L << "";
    QTest::newRow("a quantity in an exponent") << "2^x" << 0.0L << "";
    QTest::newRow("a function of a quantity") << "a*sin(x)" << 0.0L << "";
    QTest::newRow("a logarithm of a quantity") << "ln(x)" << 0.0L << "";
}

// AsPowerProduct gets the number of names so that its exponent vector has one entry per entry of
// Names, indexed the same way.
void FormulaTest::findsPowerProduct() {
    QFETCH(QString, text);
    QFETCH(long double, constant);
    QFETCH(QString, exponents);
    const auto f = AsPowerProduct(parsed(text), static_cast<int>(Names.size()));
    if (exponents.isEmpty()) {
        QVERIFY(!f);
        return;
    }
    QVERIFY(f);
    const long double c = Evaluate(f->constant, Values);
    // Relative tolerance of 4 LDBL_EPSILON; on failure the constant's printed form is shown.
    QVERIFY2(std::fabs(c - constant) <= 4 * LDBL_EPSILON * std::fabs(constant),
             qPrintable(FormulaText(f->constant)));
    QStringList shown;
    for (int i = 0; i < Names.size(); ++i) {
        const Expr &a = f->exponent[static_cast<std::size_t>(i)];
        // A quantity is listed if its exponent is nonzero or the text uses it. This drops unused
        // quantities but keeps a zero such as "x 0" from x/x.
        if (!IsNumber(a, 0.0L) || Uses(parsed(text), i))
            shown << Names[i] + " " + FormulaText(a);
    }
    shown.sort();
    QCOMPARE(shown.join("; "), exponents);
}

// The b column overrides b's value, so a negative mean tests that the relative errors take
// absolute values.
void FormulaTest::relativeErrorsAgree_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<long double>("b");
    QTest::newRow("density") << "4*m/(π*D^2*h)" << 0.7L;
    QTest::newRow("pendulum") << "4*π^2*a/y^2" << 0.7L;
    QTest::newRow("roots and a negative mean") << "b^3*√a/x" << -0.7L;
    QTest::newRow("power of a quotient") << "(a/(b*x))^(2/3)" << 0.7L;
    QTest::newRow("degrees") << "-α°*m*b" << -0.7L;
}

// For a product of powers the logarithm's relative errors are the partial derivatives' errors
// over |ȳ|.
void FormulaTest::relativeErrorsAgree() {
    QFETCH(QString, text);
    QFETCH(long double, b);
    const Expr e = parsed(text);
    const auto f = AsPowerProduct(e, static_cast<int>(Names.size()));
    QVERIFY(f);
    std::vector<long double> means = Values;
    // Only b's mean is replaced; every other quantity keeps its value from Values.
    means[static_cast<std::size_t>(indexOf("b"))] = b;
    std::vector<long double> errors;
    std::vector<long double> partials;
    for (int i = 0; i < Names.size(); ++i) {
        // Each error is 1% of the mean's size plus 0.001 per index, so every error is positive and
        // all differ. For example, x at index 3 with mean 0.4 gets 0.004 + 0.003 = 0.007.
        errors.push_back(0.01L * std::fabs(means[static_cast<std::size_t>(i)]) + 0.001L * i);
        // The partial derivatives come from Derivative evaluated at the same means, for the
        // comparison below.
        partials.push_back(Evaluate(Derivative(e, i), means));
    }
    // The mean result's absolute value, which divides both absolute errors.
    const long double y = std::fabs(Evaluate(e, means));
    const long double probable = ProbableRelativeError(*f, means, errors);
    const long double maximum = MaximumRelativeError(*f, means, errors);
    // The probable error must be strictly below the maximum error: every row's formula has at
    // least two used quantities with nonzero errors.
    QVERIFY(probable > 0.0L && probable < maximum);
    // The power-product route must agree with the partial-derivative route to within 1e-16 of the
    // probable error.
    QVERIFY(std::fabs(probable - ProbableError(partials, errors) / y) <= 1e-16L * probable);
    QVERIFY(std::fabs(maximum - MaximumError(partials, errors) / y) <= 1e-16L * maximum);
}

// Generates main without creating a Qt application object, since these tests need no event loop or
// GUI.
QTEST_APPLESS_MAIN(FormulaTest)
#include "tst_formula.moc"
