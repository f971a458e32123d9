/*
 * Runs the calculation stages behind Calculate: readings are parsed once, summed into a rounded
 * mean and turned into deviations, then S comes from the deviation texts, then the errors and the
 * result texts follow. Every text gets a precision derived from P, the most digits in one reading.
 * `reached` moves forward after each part, so an exception caught at the end leaves the finished
 * parts in place and marks where the run stopped.
 */
#include "calc/Calculation.h"

#include "calc/DecimalText.h"
#include "calc/Rules.h"

#include <algorithm>
#include <cmath>

long double ReadingValue(const QString &text) {
    return StrToFloat(text.toStdString());
}

double MeanOf(const std::vector<long double> &values) {
    double sum = 0.0;
    // The running sum is rounded to double after every addition, and the quotient by the count is
    // rounded once more.
    for (const long double value : values)
        sum = RoundToDouble(value + sum);
    return RoundToDouble(static_cast<long double>(sum) / static_cast<long double>(values.size()));
}

double DeviationOf(long double value, double mean) {
    return RoundToDouble(value - mean);
}

double SumOfSquares(const QStringList &deviationTexts) {
    double sum = 0.0;
    for (const QString &text : deviationTexts) {
        const long double d = ReadingValue(text);
        sum = RoundToDouble(d * d + sum);
    }
    return sum;
}

double DispersionOf(double sumOfSquares, int rowCount) {
    // Below three rows the divisor (rowCount − 1)(rowCount − 2) is zero, so 1.0 is returned
    // instead; four readings give five rows and a divisor of 4 · 3 = 12.
    if (rowCount < 3)
        return 1.0;
    const long double pairs = static_cast<long double>((rowCount - 1) * (rowCount - 2));
    return RoundToDouble(std::sqrt(static_cast<long double>(sumOfSquares) / pairs));
}

int SignificantDigits(const QStringList &readings) {
    // Every decimal digit counts, leading and trailing zeros included: "100,0" gives 4, "0,05"
    // gives 3, and "7" still leaves the floor of 3.
    int digits = 3;
    for (const QString &text : readings) {
        const int count = static_cast<int>(std::count_if(
            text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }));
        digits = std::max(digits, count);
    }
    return digits;
}

QString NumberText(long double value, int precision) {
    return QString::fromStdString(FloatToStrF(value, ffGeneral, precision, 0));
}

Calculation Calculate(const QStringList &readings, double student, Stage stage) {
    Calculation out;
    try {
        // Every reading is read before anything is written, so an unreadable one changes
        // nothing.
        std::vector<long double> values;
        values.reserve(static_cast<std::size_t>(readings.size()));
        for (const QString &text : readings)
            values.push_back(ReadingValue(text));
        const double mean = MeanOf(values);
        // With P = 4 the mean is written with 4 digits, the deviations with 5, S with 3 and both
        // errors with 2; with P = 3 the errors' precision of 1 is raised to 2 by FloatToStrF.
        const int p = SignificantDigits(readings);
        out.digits = p;
        out.mean = NumberText(mean, p);
        out.meanValue = mean;
        out.firstReading = values.front();
        // The parsed values are compared exactly, so "100" and "100,0" count as equal.
        out.equalReadings = std::all_of(values.cbegin(), values.cend(),
                                        [&](long double v) { return v == values.front(); });
        for (const long double value : values)
            out.largestReading = std::max(out.largestReading, std::fabs(value));
        out.reached = Calculation::Mean;

        std::vector<double> deviations;
        deviations.reserve(values.size());
        for (const long double value : values) {
            deviations.push_back(DeviationOf(value, mean));
            // The text gets P + 1 digits, while the double behind it is kept as computed for
            // deviationValues and the chart points.
            out.deviations << NumberText(deviations.back(), p + 1);
            out.deviationValues << deviations.back();
        }
        out.reached = Calculation::Deviations;
        if (stage == Stage::Deviations)
            return out;

        out.student = QString::fromStdString(FloatToStr(student));
        out.studentValue = student;
        out.reached = Calculation::Student;
        // S comes from the deviations as written, not from the exact ones.
        const int rowCount = static_cast<int>(readings.size()) + 1;
        out.sumOfSquares = SumOfSquares(out.deviations);
        const double dispersion = DispersionOf(out.sumOfSquares, rowCount);
        out.dispersion = NumberText(dispersion, p - 1);
        out.dispersionValue = dispersion;
        out.reached = Calculation::Dispersion;
        if (stage == Stage::Dispersion)
            return out;

        // The product stays in extended precision in randomError; only its text and absoluteValue
        // are rounded.
        const long double absolute = static_cast<long double>(dispersion) * student;
        out.absolute = NumberText(absolute, p - 2);
        out.absoluteValue = static_cast<double>(absolute);
        out.randomError = absolute;
        out.reached = Calculation::Absolute;
        // An error is a magnitude: a negative mean gives a positive relative error.
        const long double relative = Divide(absolute, std::fabs(static_cast<long double>(mean)));
        out.relative = NumberText(relative, p - 2);
        out.relativeValue = static_cast<double>(relative);
        out.reached = Calculation::Relative;

        // The result line repeats the mean with P + 1 digits, one more than the mean's own text.
        const QString line = NumberText(mean, p + 1) + QStringLiteral(" ± ") + out.absolute;
        out.result = QStringLiteral("x = ") + line + QStringLiteral(";   ") + out.relative;
        out.reached = Calculation::Result;
        out.chart = QList<double>(deviations.begin(), deviations.end());
        out.reached = Calculation::Chart;
        out.caption =
            QStringLiteral("Результат: X = ") + line + QStringLiteral(";  ") + out.relative;
        out.reached = Calculation::Caption;
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}
