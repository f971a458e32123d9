// The calculation: from the readings in DatGrid to the result list, the deviation column, the
// chart points and the result caption. Sums and stored quantities are doubles; everything in
// between is extended precision, rounded to double only where RoundToDouble says so.

#include "calc/DecimalText.h"
#include "calc/Rules.h"
#include "table/MeasurementGrid.h"
#include "ui/UInaccur.h"
#include "ui/ValueList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineSeries>

#include <cmath>

namespace {

const QString KeyMean = QStringLiteral("Среднее арифметическое  <x>");
const QString KeyStudent = QStringLiteral("Коэффициент Стьюдента  t");
const QString KeyDispersion = QStringLiteral("Дисперсия  S");
// The third letter is a Latin c; the row is always addressed by this same text.
const QString KeyAbsolute = QStringLiteral("Абcолютная погрешность");
const QString KeyRelative = QStringLiteral("Относительная погрешность");
const QString KeyResult = QStringLiteral("Результат");

QString text(long double value, int precision) {
    return QString::fromStdString(FloatToStrF(value, ffGeneral, precision, 0));
}

long double reading(const MeasurementGrid *grid, int col, int row) {
    return StrToFloat(grid->Cells(col, row).toStdString());
}

} // namespace

double TMainForm::MiddleX() {
    const int n = DatGrid->RowCount() - 1;
    double sum = 0.0;
    for (int r = 1; r <= n; ++r)
        sum = RoundToDouble(reading(DatGrid, 1, r) + sum);
    return RoundToDouble(static_cast<long double>(sum) / n);
}

double TMainForm::Rasnost(int row) {
    return RoundToDouble(reading(DatGrid, 1, row) - MiddleX());
}

double TMainForm::sumSqrRasnost() {
    const int n = DatGrid->RowCount() - 1;
    double sum = 0.0;
    for (int r = 1; r <= n; ++r) {
        const long double d = reading(DatGrid, 2, r);
        sum = RoundToDouble(d * d + sum);
    }
    return sum;
}

double TMainForm::DispersX() {
    const int rows = DatGrid->RowCount();
    if (rows < 3)
        return 1.0;
    const long double pairs = static_cast<long double>((rows - 1) * (rows - 2));
    return RoundToDouble(std::sqrt(static_cast<long double>(sumSqrRasnost()) / pairs));
}

int TMainForm::Trunc() {
    int digits = 3;
    for (int r = 1; r < DatGrid->RowCount(); ++r)
        digits = std::max(digits, DigitCount(DatGrid->Cells(1, r).toStdString()));
    return digits;
}

double TMainForm::Stydent() {
    return StudentCoefficient(Proba->currentIndex(), DatGrid->RowCount());
}

void TMainForm::Step1Execute(QObject *) {
    const int p = Trunc();
    ResList->setValues(KeyMean, text(MiddleX(), p));
    for (int r = 1; r < DatGrid->RowCount(); ++r)
        DatGrid->setCells(2, r, text(Rasnost(r), p + 1));
}

void TMainForm::Step2Execute(QObject *Sender) {
    Step1Execute(Sender);
    ResList->setValues(KeyStudent, QString::fromStdString(FloatToStr(FStydent)));
    ResList->setValues(KeyDispersion, text(DispersX(), Trunc() - 1));
}

void TMainForm::Step3Execute(QObject *Sender) {
    if (DatGrid->RowCount() < 4)
        return;
    if (Proba->currentIndex() < 0 || Proba->currentIndex() > 2)
        throw ENoProbability();
    FStydent = Stydent();

    // Reading every value first means an unreadable one changes nothing. Past this point a
    // failure must not leave an earlier run's results beside this run's, so they go first.
    MiddleX();
    clearCalculationOutput();

    Step2Execute(Sender);
    const int p = Trunc();
    const long double absolute = static_cast<long double>(DispersX()) * FStydent;
    ResList->setValues(KeyAbsolute, text(absolute, p - 2));
    const long double relative = Divide(absolute, MiddleX());
    ResList->setValues(KeyRelative, text(relative, p - 2));

    const QString meanText = text(MiddleX(), p + 1);
    const QString absoluteText = text(absolute, p - 2);
    const QString relativeText = text(relative, p - 2);
    ResList->setValues(KeyResult, QStringLiteral("x = ") + meanText + QStringLiteral(" ± ") +
                                      absoluteText + QStringLiteral(";   ") + relativeText);
    CorrectChart();
    LbResult->setText(QStringLiteral("Результат: X = ") + meanText + QStringLiteral(" ± ") +
                      absoluteText + QStringLiteral(";  ") + relativeText);
}

void TMainForm::CorrectChart() {
    // Each series is refilled in one step: X is the number of points before it.
    QList<QPointF> deviations;
    QList<QPointF> zeroLine;
    for (int r = 1; r < DatGrid->RowCount(); ++r) {
        deviations.append({static_cast<qreal>(deviations.size()), Rasnost(r)});
        zeroLine.append({static_cast<qreal>(zeroLine.size()), 0.0});
    }
    Series1->replace(deviations);
    Series2->replace(zeroLine);
}

void TMainForm::ClearList() {
    for (const QString &key :
         {KeyMean, KeyStudent, KeyDispersion, KeyAbsolute, KeyRelative, KeyResult})
        ResList->setValues(key, QString());
    LbResult->setText(QString());
}

void TMainForm::clearCalculationOutput() {
    ClearList();
    for (int r = 1; r < DatGrid->RowCount(); ++r)
        DatGrid->setCells(2, r, QString());
    Series1->clear();
    Series2->clear();
}

void TMainForm::ProbaChange(QObject *Sender) {
    const int item = ProbabilityItem(Proba->currentText());
    if (item != Proba->currentIndex())
        selectProbabilityItem(item);
    FStydent = Stydent();
    if (item < 0) {
        ClearList();
        return;
    }
    Step3Execute(Sender);
}
