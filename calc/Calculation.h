#pragma once
// The calculation on reading texts, with no window: the three stages from the readings to
// every result text, the deviation column and the chart points. The window's methods read
// their controls, call these and write what comes back; the command line prints it.
//
// Sums and stored quantities are doubles; everything in between is extended precision,
// rounded to double only where RoundToDouble says so. Each reading is read once: the
// deviations and S come from the same values and texts the stages would read again.

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <vector>

// The result list's keys, in the order its rows are created. The third letter of the
// absolute error's key is a Latin c; the row is always addressed by this same text.
namespace ResultKey {
inline const QString Mean = QStringLiteral("Среднее арифметическое  <x>");
inline const QString Student = QStringLiteral("Коэффициент Стьюдента  t");
inline const QString Dispersion = QStringLiteral("Дисперсия  S");
inline const QString Absolute = QStringLiteral("Абcолютная погрешность");
inline const QString Relative = QStringLiteral("Относительная погрешность");
inline const QString Result = QStringLiteral("Результат");
inline const QStringList All{Mean, Student, Dispersion, Absolute, Relative, Result};
} // namespace ResultKey

// How far the calculation runs: stage 1 (mean and deviations), 2 (Student's coefficient
// and S) or 3 (errors, result line, chart points and caption).
enum class Stage { Deviations = 1, Dispersion = 2, Errors = 3 };

// What the stages wrote, in the order they write it. `reached` is the last part complete;
// on failure `error` holds what stopped the next part. `deviations` may hold fewer texts
// than readings when a deviation failed part-way.
struct Calculation {
    enum Part {
        Nothing,
        Mean,
        Deviations,
        Student,
        Dispersion,
        Absolute,
        Relative,
        Result,
        Chart,
        Caption
    };

    Part reached = Nothing;
    std::exception_ptr error;
    int digits = 0;
    QString mean;
    QStringList deviations;
    QString student;
    QString dispersion;
    QString absolute;
    QString relative;
    QString result;
    QList<double> chart;
    QString caption;

    // The numbers behind the texts, for the machine formats: the mean, deviations and S as
    // the stages keep them (doubles), the errors rounded to double from extended precision
    // (infinite where they lie beyond the double range). Set with their texts.
    double meanValue = 0.0;
    QList<double> deviationValues;
    double studentValue = 0.0;
    double dispersionValue = 0.0;
    double absoluteValue = 0.0;
    double relativeValue = 0.0;
    // What the lab result starts from: the sum of the deviations' squares, and A = S · t
    // before it is written as text, in extended precision.
    double sumOfSquares = 0.0;
    long double randomError = 0.0L;
    // The readings as read, set with the mean: whether they are all equal (then the first is
    // their mean, exactly), and the largest magnitude among them.
    bool equalReadings = false;
    long double firstReading = 0.0L;
    long double largestReading = 0.0L;

    bool has(Part part) const { return reached >= part; }
    void rethrow() const {
        if (error)
            std::rethrow_exception(error);
    }
};

// Runs the stages up to `stage` on the readings (one text a reading) with Student's
// coefficient `student`. Never throws: a failure is kept in the result.
Calculation Calculate(const QStringList &readings, double student, Stage stage);

// The pieces, for the window's methods of the same meaning. Each throws the program's
// error kinds.
long double ReadingValue(const QString &text);
double MeanOf(const std::vector<long double> &values);
double DeviationOf(long double value, double mean);
double SumOfSquares(const QStringList &deviationTexts);
// S for `rowCount` table rows (readings + 1); 1.0 below three rows.
double DispersionOf(double sumOfSquares, int rowCount);
// P: the most digits '0'..'9' in one reading, at least 3.
int SignificantDigits(const QStringList &readings);
// A number in the general format with precision p (below 2 acts as 2).
QString NumberText(long double value, int precision);
