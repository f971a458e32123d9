/*
 * Builds the result of a quantity computed by a formula from the work's quantities, together with
 * its worked solution. IndirectResultOf hands the work to compute. compute parses the formula,
 * gathers each used quantity's mean and error through termOf, and evaluates ȳ and each partial
 * derivative at the means. It then finds the probable and maximum errors, ε and the rounded
 * result. Any failure is thrown as Stop, which only IndirectResultOf catches, so fields already
 * set stay filled. The solution is givenLines, then meanLine, then either powerProductLines or
 * partialLines, then roundingLines, each reading fields compute has already set.
 */
#include "calc/IndirectResult.h"

#include "calc/DecimalText.h"
#include "calc/Errors.h"
#include "calc/FormulaDerivative.h"
#include "calc/FormulaEval.h"
#include "calc/FormulaPrint.h"
#include "calc/FormulaSimplify.h"
#include "calc/IndirectError.h"
#include "calc/Rules.h"

#include <cmath>

namespace {

// Indent starts the continuation lines of a numbered step. Minus is the typographic sign written
// where number texts start with an ASCII hyphen.
const QString Indent = QStringLiteral("   ");
const QString Minus = QStringLiteral("−");

// What stops the result: the message with its full stop.
struct Stop {
    // Stop does not derive from std::exception, so the catch blocks for std::exception in termOf
    // and compute let a Stop pass through with its message unchanged.
    QString message;
};

// Puts what was being computed, such as a quantity's name and ": ", before the shown message of
// the failing call.
[[noreturn]] void stop(const QString &what, const std::exception &error) {
    throw Stop{WithFullStop(what + ShownMessage(error))};
}

// The names are in the work's order, so each name's position is the quantity index that the parser
// and `renamed` use.
QStringList workNames(const Work &work) {
    QStringList names;
    for (const Quantity &quantity : work.quantities)
        names << quantity.name;
    return names;
}

// The 1-based position of the first character that is not a space.
int firstCharacter(const QString &text) {
    // Counts UCS-4 code points, so a character outside the basic plane takes one position. An
    // empty or all-space text gives 1.
    const QList<uint> characters = text.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (!QChar::isSpace(characters.at(i)))
            return static_cast<int>(i) + 1;
    }
    return 1;
}

QString withUnit(const QString &text, const QString &unit) {
    return unit.isEmpty() ? text : text + u' ' + unit;
}

// The mean of a quantity: a macron over its name, as x̄ in the lab result's solution.
QString bar(const QString &name) {
    // U+0304 is a combining macron, drawn over the name's last character.
    return name + QChar(0x0304);
}

// A number written where a name stood: one with a sign goes in parentheses.
QString operandText(const QString &number) {
    // Number texts start with an ASCII hyphen when negative: "-2,5" becomes "(−2,5)", so a product
    // reads "a · (−2,5)" rather than "a · -2,5".
    if (number.startsWith(u'-'))
        return QStringLiteral("(") + Minus + number.mid(1) + QStringLiteral(")");
    return number;
}

// The tree with each quantity printed as `names[i]`; nothing is simplified.
Expr renamed(const Expr &e, const QStringList &names) {
    switch (e->kind) {
    case NodeKind::Quantity:
        // A quantity index beyond `names` keeps the node's own name.
        return QuantityNode(e->quantity, names.value(e->quantity, e->name));
    case NodeKind::Degrees:
    case NodeKind::Negate:
        return UnaryNode(e->kind, renamed(e->left, names));
    case NodeKind::Function:
        return FunctionNode(e->function, renamed(e->left, names));
    default:
        break;
    }
    // Leaves such as numbers are returned as the same shared node, not copied.
    if (IsBinary(e->kind))
        return BinaryNode(e->kind, renamed(e->left, names), renamed(e->right, names));
    return e;
}

// Δy with enough significant digits, from `least`, for its first digit to be the value's.
int errorPrecision(long double error, int least) {
    // Example: Δy = 9,996 shows as 10,0 at three digits, whose first digit is 1, so four digits
    // are returned. Zero gives `least`, and 18 is returned when no smaller precision keeps the
    // first digit.
    const DecimalDigits exact = ExpansionOf(error);
    if (exact.zero())
        return least;
    for (int p = least; p < 18; ++p) {
        DecimalDigits shown = exact;
        RoundAtPlace(shown, shown.exponent - p);
        if (shown.digits[0] == exact.digits[0])
            return p;
    }
    return 18;
}

QString errorText(long double error) {
    return LabNumberText(error, errorPrecision(error, 3));
}

// Turns an infinite or NaN product into EOverflow, so the caller's catch can name the step that
// overflowed.
long double finite(long double value) {
    if (!std::isfinite(value))
        throw EOverflow();
    return value;
}

// The mean and the error of one quantity the formula uses.
IndirectTerm termOf(const Work &work, int index) {
    const Quantity &quantity = work.quantities.at(index);
    IndirectTerm term;
    term.quantity = index;
    term.name = quantity.name;
    term.unit = quantity.unit.trimmed();
    // The quantity's own result must be reached first; if it is not, its line text says why, and
    // that stops the indirect result.
    const QuantityLine line = QuantityFinalLine(work, quantity);
    if (!line.reached)
        throw Stop{quantity.name + QStringLiteral(": ") + line.text};
    try {
        if (quantity.kind == Quantity::Measured) {
            const LabResult lab =
                LabResultOf(CalculationOf(work, quantity), LabInputsOf(work, quantity));
            // A measured quantity with zero total error stops the result. Because Stop is not a
            // std::exception, the catch below lets it through without a second prefix.
            if (lab.rounded.zeroError)
                throw Stop{quantity.name + QStringLiteral(": ") + WithFullStop(ZeroErrorText)};
            term.mean = lab.mean;
            term.error = lab.total.value;
            term.meanText = lab.meanText;
            term.errorText = lab.totalText;
        } else {
            const GivenResult given = GivenResultOf(quantity);
            term.mean = given.value;
            term.error = given.error;
            // A given quantity's texts are as typed, trimmed, with a full stop turned into the
            // decimal comma.
            term.meanText = QString(quantity.value).trimmed().replace(u'.', u',');
            term.errorText = QString(quantity.error).trimmed().replace(u'.', u',');
        }
    } catch (const std::exception &e) {
        stop(quantity.name + QStringLiteral(": "), e);
    }
    return term;
}

QString derivativeName(const IndirectResult &r, const IndirectTerm &t) {
    return QStringLiteral("∂%1/∂%2").arg(r.name, t.name);
}

// "a", "−", "2 ", "(1 / 2) ": an exponent as the factor before a logarithm or a fraction.
struct Coefficient {
    bool negative = false;
    QString factor; // empty for 1
};

// Examples: "−(1 / 2)" gives a negative coefficient with factor "(1 / 2)". "−2" gives negative
// with "2", and "1" gives an empty factor. Any text other than digits and commas is wrapped in
// parentheses.
Coefficient coefficientOf(const Expr &exponent) {
    Coefficient c;
    QString text = FormulaText(exponent);
    if (text.startsWith(Minus)) {
        c.negative = true;
        text = text.mid(Minus.size());
        // The outer parentheses are removed only when the text both starts and ends with one.
        if (text.startsWith(u'(') && text.endsWith(u')'))
            text = text.mid(1, text.size() - 2);
    }
    if (text == u"1")
        return c;
    bool plain = true;
    for (const QChar ch : text)
        plain = plain && (ch.isDigit() || ch == u',');
    c.factor = plain ? text : u'(' + text + u')';
    return c;
}

// Terms joined by " + " and " − " by their signs.
QString joined(const QList<std::pair<bool, QString>> &terms) {
    QString out;
    // The first term carries its sign directly, and later ones use the sign as a separator: (−,
    // a), (+, b) gives "−a + b".
    for (const auto &[negative, text] : terms) {
        if (out.isEmpty())
            out = negative ? Minus + text : text;
        else
            out += (negative ? QStringLiteral(" − ") : QStringLiteral(" + ")) + text;
    }
    return out;
}

QStringList givenLines(const IndirectResult &r) {
    QStringList parts;
    for (const IndirectTerm &t : r.terms)
        parts << QStringLiteral("%1 = %2, Δ%3 = %4")
                     .arg(bar(t.name), withUnit(t.meanText, t.unit), t.name,
                          withUnit(t.errorText, t.unit));
    QStringList lines;
    lines << QStringLiteral("1. Средние значения и погрешности величин: %1.")
                 .arg(parts.join(QStringLiteral("; ")));
    return lines;
}

QString meanLine(const Work &work, const IndirectResult &r) {
    // Both lists start as every work name, so they can be indexed by t.quantity, which is a work
    // index. Names of quantities the formula does not use never reach the printed tree.
    QStringList bars = workNames(work);
    QStringList numbers = bars;
    for (const IndirectTerm &t : r.terms) {
        bars[t.quantity] = bar(t.name);
        numbers[t.quantity] = operandText(t.meanText);
    }
    return QStringLiteral("2. Среднее значение: %1 = %2 = %3 = %4.")
        .arg(bar(r.name), FormulaText(renamed(r.formula.expression, bars)),
             FormulaText(renamed(r.formula.expression, numbers)), withUnit(r.meanText, r.unit));
}

QString percentOf(long double fraction) {
    // With mean and largest reading both 1 the residue test never holds, so this is the fraction
    // times 100 with two significant digits and " %": 0,0123 gives "1,2 %".
    return RelativeErrorOf(fraction, 1.0L, 1.0L).text;
}

QStringList powerProductLines(const IndirectResult &r, const PowerProduct &f,
                              const std::vector<long double> &means,
                              const std::vector<long double> &errors) {
    QList<std::pair<bool, QString>> logarithm;
    QList<std::pair<bool, QString>> differential;
    QStringList maximum;
    QStringList maximumNumbers;
    QStringList probable;
    QStringList probableNumbers;
    // ln C is written only when C is not the number 1. C may still be any other constant tree.
    if (!IsNumber(f.constant, 1.0L))
        logarithm.append({false, QStringLiteral("ln(%1)").arg(FormulaText(f.constant))});
    for (const IndirectTerm &t : r.terms) {
        const Expr &exponent = f.exponent.at(static_cast<std::size_t>(t.quantity));
        // A quantity with exponent 0 drops out of the logarithm and out of both relative errors.
        if (IsNumber(exponent, 0.0L))
            continue;
        const Coefficient c = coefficientOf(exponent);
        const QString factor = c.factor.isEmpty() ? QString() : c.factor + QStringLiteral(" · ");
        // Logarithm terms put the factor before a space ("2 ln x"); differential and error terms
        // put it before " · " ("2 · dx / x").
        logarithm.append({c.negative, (c.factor.isEmpty() ? QString() : c.factor + u' ') +
                                          QStringLiteral("ln ") + t.name});
        differential.append({c.negative, factor + QStringLiteral("d%1 / %1").arg(t.name)});
        const QString relative = QStringLiteral("Δ%1 / %2").arg(t.name, bar(t.name));
        const QString relativeNumbers =
            QStringLiteral("%1 / %2").arg(operandText(t.errorText), operandText(t.meanText));
        maximum << factor + relative;
        maximumNumbers << factor + relativeNumbers;
        probable << u'(' + factor + relative + QStringLiteral(")²");
        probableNumbers << u'(' + factor + relativeNumbers + QStringLiteral(")²");
    }
    const QString plus = QStringLiteral(" + ");
    // Each relative error divides by x̄ᵢ, so `means` must be non-zero at every index; compute
    // replaces zeros before calling.
    const QString epsMaximum = percentOf(MaximumRelativeError(f, means, errors));
    const QString epsProbable = percentOf(ProbableRelativeError(f, means, errors));
    QStringList lines;
    lines << QStringLiteral("3. Формула — произведение степеней величин. Её логарифм: ln %1 = %2;")
                 .arg(r.name, logarithm.isEmpty() ? QStringLiteral("0") : joined(logarithm));
    lines << Indent + QStringLiteral("дифференциал (постоянные слагаемые исчезают): d%1 / %1 = %2.")
                          .arg(r.name,
                               differential.isEmpty() ? QStringLiteral("0") : joined(differential));
    lines << QStringLiteral("4. Максимальная относительная погрешность: ε max = %1 = %2 = %3.")
                 .arg(maximum.join(plus), maximumNumbers.join(plus), epsMaximum);
    lines << Indent + QStringLiteral("Вероятная относительная погрешность: ε = √(%1) = √(%2) = %3.")
                          .arg(probable.join(plus), probableNumbers.join(plus), epsProbable);
    // The value after ε · ȳ is r.probableText, the Δy found from the partial derivatives. The
    // rounding step therefore uses the same number for both kinds of solution.
    lines << QStringLiteral("5. Абсолютная погрешность: Δ%1 = ε · %2 = %3 · %4 = %5;")
                 .arg(r.name, bar(r.name), epsProbable, operandText(r.meanText),
                      withUnit(r.probableText, r.unit));
    lines << Indent + QStringLiteral("максимальная: Δ%1 max = ε max · %2 = %3 · %4 = %5.")
                          .arg(r.name, bar(r.name), epsMaximum, operandText(r.meanText),
                               withUnit(r.maximumText, r.unit));
    return lines;
}

QStringList partialLines(const IndirectResult &r) {
    QStringList lines;
    lines << QStringLiteral("3. Частные производные при средних значениях и слагаемые "
                            "погрешности:");
    QStringList squares;
    QStringList squareNumbers;
    QStringList magnitudes;
    QStringList magnitudeNumbers;
    for (const IndirectTerm &t : r.terms) {
        const QString d = derivativeName(r, t);
        const QString product = QStringLiteral("%1 · Δ%2").arg(d, t.name);
        lines << Indent + QStringLiteral("%1 = %2 = %3;  %4 = %5 · %6 = %7;")
                              .arg(d, t.derivativeText, t.partialText, product,
                                   operandText(t.partialText), operandText(t.errorText),
                                   t.termText);
        squares << u'(' + product + QStringLiteral(")²");
        squareNumbers << operandText(t.termText) + u'²';
        magnitudes << u'|' + product + u'|';
        magnitudeNumbers << u'|' + t.termText + u'|';
    }
    // compute stops when no quantity is used, so the last line is a term line, and its closing ';'
    // becomes '.'.
    lines.last().back() = u'.';
    const QString plus = QStringLiteral(" + ");
    lines << QStringLiteral("4. Вероятная погрешность: Δ%1 = √(%2) = √(%3) = %4;")
                 .arg(r.name, squares.join(plus), squareNumbers.join(plus),
                      withUnit(r.probableText, r.unit));
    lines << Indent + QStringLiteral("максимальная: Δ%1 max = %2 = %3 = %4.")
                          .arg(r.name, magnitudes.join(plus), magnitudeNumbers.join(plus),
                               withUnit(r.maximumText, r.unit));
    // As compute calls RelativeErrorOf, the relative error is undefined only when ȳ is zero.
    if (r.relative.defined)
        lines << QStringLiteral("5. Относительная погрешность: ε = Δ%1 / |%2| · 100 % = %3 / %4 · "
                                "100 % = %5.")
                     .arg(r.name, bar(r.name), r.probableText,
                          r.meanText.startsWith(u'-') ? r.meanText.mid(1) : r.meanText,
                          r.relative.text);
    else
        lines << QStringLiteral("5. Относительная погрешность не определена: среднее равно нулю.");
    return lines;
}

QStringList roundingLines(const IndirectResult &r) {
    QStringList lines;
    // RoundResult marks a zero probable Δy; there is then no place to round to.
    if (r.rounded.zeroError) {
        lines << QStringLiteral("6. Погрешность равна нулю, округлять результат не до чего.");
    } else {
        // The standard form's power of ten, as the rounded result writes it.
        const QString power = r.rounded.text.mid(r.rounded.text.lastIndexOf(u')') + 1);
        // Two digits are kept exactly when the first digit is 1 or 2.
        const QString digits =
            r.rounded.digits == 2
                ? QStringLiteral("%1, это 1 или 2: её округляют до двух значащих цифр")
                : QStringLiteral("%1: её округляют до одной значащей цифры");
        lines << QStringLiteral("6. Первая значащая цифра погрешности Δ%1 = %2 — %3, Δ%1 ≈ %4;")
                     .arg(r.name, withUnit(r.probableText, r.unit),
                          digits.arg(r.rounded.firstDigit),
                          withUnit(r.rounded.error + power, r.unit));
        lines << Indent + QStringLiteral("среднее округляют до того же разряда: %1 ≈ %2.")
                              .arg(bar(r.name), withUnit(r.rounded.mean + power, r.unit));
    }
    // finalLine has no full stop of its own; one is added here.
    lines << Indent + QStringLiteral("Результат: ") + r.finalLine + u'.';
    return lines;
}

long double evaluated(const Expr &e, const std::vector<long double> &values, const QString &what) {
    try {
        // stop is [[noreturn]], so no value has to follow the catch.
        return Evaluate(e, values);
    } catch (const std::exception &error) {
        stop(what + QStringLiteral(": "), error);
    }
}

// `formula` as typed: the positions of its problems are the user's.
void compute(const Work &work, const QString &formula, IndirectResult &r) {
    try {
        // The untrimmed text is parsed, so positions in the parser's messages match what the user
        // typed.
        r.formula = ParseIndirectFormula(work, formula);
    } catch (const std::exception &e) {
        throw Stop{WithFullStop(ShownMessage(e))};
    }
    r.name = r.formula.name;
    const auto count = static_cast<std::size_t>(work.quantities.size());
    // The vector is sized to every work quantity, with zeros for quantities the formula leaves
    // out, so evaluation and the error sums index by quantity. An unused quantity's partial also
    // stays 0 and adds nothing to either error.
    std::vector<long double> means(count, 0.0L);
    std::vector<long double> errors(count, 0.0L);
    for (int i = 0; i < static_cast<int>(count); ++i) {
        // Only used quantities are read, so a failing unused quantity does not stop the result.
        if (!Uses(r.formula.expression, i))
            continue;
        r.terms.push_back(termOf(work, i));
        means[static_cast<std::size_t>(i)] = r.terms.back().mean;
        errors[static_cast<std::size_t>(i)] = r.terms.back().error;
    }
    // A constant has no error to find.
    if (r.terms.empty())
        throw Stop{QStringLiteral("В формуле нет ни одной величины работы.")};
    r.mean =
        evaluated(r.formula.expression, means, QStringLiteral("Среднее значение ") + bar(r.name));
    std::vector<long double> partials(count, 0.0L);
    for (IndirectTerm &t : r.terms) {
        const QString what = derivativeName(r, t);
        t.derivative = Derivative(r.formula.expression, t.quantity);
        t.derivativeText = FormulaText(t.derivative);
        // Each derivative is evaluated at the means of all quantities.
        t.partial = evaluated(t.derivative, means, what);
        try {
            // The product ∂f/∂xᵢ · Δxᵢ can overflow even when both factors are finite.
            t.term = finite(t.partial * t.error);
        } catch (const std::exception &e) {
            stop(what + QStringLiteral(" · Δ") + t.name + QStringLiteral(": "), e);
        }
        partials[static_cast<std::size_t>(t.quantity)] = t.partial;
        // Partials are shown with four significant digits and terms with three.
        t.partialText = LabNumberText(t.partial, 4);
        t.termText = LabNumberText(t.term, 3);
    }
    try {
        r.probable = ProbableError(partials, errors);
        r.maximum = MaximumError(partials, errors);
        // Passing ȳ as both mean and largest reading makes the residue test hold only for ȳ = 0.
        // For any non-zero ȳ, |ȳ| · 10¹² is greater than ȳ, whatever its sign.
        r.relative = RelativeErrorOf(r.probable, r.mean, r.mean);
    } catch (const std::exception &e) {
        stop(QStringLiteral("Погрешность Δ") + r.name + QStringLiteral(": "), e);
    }
    // Rounding uses the probable error; the maximum error is only shown.
    r.rounded = RoundResult(r.mean, r.probable);
    // Precision starts at six digits and grows until the written ȳ rounds at the result's place
    // the same way ȳ does.
    r.meanText = LabNumberText(r.mean, MeanPrecision(r.mean, r.rounded, 6));
    r.probableText = errorText(r.probable);
    r.maximumText = errorText(r.maximum);
    r.finalLine = FinalLine(r.name, r.unit, r.meanText, r.rounded, r.relative, r.probability,
                            GivenZeroErrorText);

    // The logarithm needs positive factors.
    std::optional<PowerProduct> product =
        AsPowerProduct(r.formula.expression, static_cast<int>(count));
    // Requires a power-product form, a positive ȳ and a positive mean for each used quantity;
    // otherwise the partial-derivative steps are written.
    bool positive = product && r.mean > 0.0L;
    for (const IndirectTerm &t : r.terms)
        positive = positive && t.mean > 0.0L;
    QStringList steps;
    if (positive) {
        try {
            positive = Evaluate(product->constant, means) > 0.0L;
            if (positive) {
                // An unused quantity's exponent is 0; its mean only has to be non-zero.
                std::vector<long double> safeMeans = means;
                // Every used mean is positive here, so only unused ones can be zero.
                for (long double &mean : safeMeans) {
                    if (mean == 0.0L)
                        mean = 1.0L;
                }
                steps = powerProductLines(r, *product, safeMeans, errors);
            }
        } catch (const std::exception &) {
            positive = false;
        }
    }
    r.powerProduct = positive;
    r.solution = givenLines(r);
    r.solution << meanLine(work, r);
    r.solution += positive ? steps : partialLines(r);
    r.solution += roundingLines(r);
}

} // namespace

Formula ParseIndirectFormula(const Work &work, const QString &formula) {
    // Without '=' no name was typed, so no name can clash. A clash is reported at the first
    // non-space character, where the typed name starts.
    Formula parsed = ParseFormula(formula, workNames(work));
    if (formula.contains(u'=') && work.indexOf(parsed.name) >= 0)
        throw EFormulaError(
            QStringLiteral("имя «%1» уже носит величина работы").arg(parsed.name).toStdString(),
            firstCharacter(formula));
    return parsed;
}

std::optional<FormulaProblem> CheckFormula(const Work &work, const QString &formula) {
    try {
        ParseIndirectFormula(work, formula);
    } catch (const EFormulaError &e) {
        return FormulaProblem{MessageOf(e), e.position()};
    } catch (const std::exception &e) {
        return FormulaProblem{MessageOf(e), 1};
    }
    return std::nullopt;
}

IndirectResult IndirectResultOf(const Work &work, const IndirectQuantity &indirect) {
    IndirectResult r;
    r.formulaText = indirect.formula.trimmed();
    // "y" stays the name until compute copies the parsed one, so it is kept when parsing fails.
    r.name = QStringLiteral("y");
    r.unit = indirect.unit.trimmed();
    // An item outside the list gives an empty text, and FinalLine then leaves p out.
    r.probability = ProbabilityTexts().value(work.probabilityItem);
    try {
        compute(work, indirect.formula, r);
        r.reached = true;
    } catch (const Stop &s) {
        r.message = s.message;
    } catch (const std::exception &e) {
        r.message = WithFullStop(ShownMessage(e));
    }
    return r;
}
