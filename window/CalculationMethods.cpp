// The calculation methods: each reads the table, runs the rules of calc/Calculation.h and
// writes the result list, the deviation column, the chart and the caption.

#include "window/UInaccur.h"

#include "calc/Calculation.h"
#include "calc/DecimalText.h"
#include "calc/Errors.h"
#include "calc/Rules.h"
#include "chart/ChartSeries.h"
#include "report/ResultSheet.h"
#include "table/MeasurementGrid.h"
#include "widgets/ValueList.h"
#include "window/ItogPanel.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <utility>

QStringList TMainForm::readingTexts() const {
    QStringList texts;
    for (int r = 1; r < DatGrid->RowCount(); ++r)
        texts << DatGrid->Cells(1, r);
    return texts;
}

double TMainForm::MiddleX() {
    std::vector<long double> values;
    for (const QString &text : readingTexts())
        values.push_back(ReadingValue(text));
    return MeanOf(values);
}

double TMainForm::Rasnost(int row) {
    return DeviationOf(ReadingValue(DatGrid->Cells(1, row)), MiddleX());
}

double TMainForm::sumSqrRasnost() {
    QStringList deviations;
    for (int r = 1; r < DatGrid->RowCount(); ++r)
        deviations << DatGrid->Cells(2, r);
    return SumOfSquares(deviations);
}

double TMainForm::DispersX() {
    return DispersionOf(sumSqrRasnost(), DatGrid->RowCount());
}

int TMainForm::Trunc() {
    return SignificantDigits(readingTexts());
}

double TMainForm::Stydent() {
    return StudentCoefficient(Proba->currentIndex(), DatGrid->RowCount());
}

void TMainForm::showCalculation(const Calculation &c, bool emptyTheRest) {
    // Each output is written once: with its new text, or emptied when the run did not reach
    // it and `emptyTheRest` says that no earlier result may stay beside this run's.
    const auto write = [&](Calculation::Part part, const QString &key, const QString &text) {
        if (c.has(part) || emptyTheRest)
            ResList->setValues(key, c.has(part) ? text : QString());
    };
    write(Calculation::Mean, ResultKey::Mean, c.mean);
    for (int r = 1; r < DatGrid->RowCount(); ++r) {
        if (r <= c.deviations.size())
            DatGrid->setCells(2, r, c.deviations.at(r - 1));
        else if (emptyTheRest)
            DatGrid->setCells(2, r, QString());
    }
    write(Calculation::Student, ResultKey::Student, c.student);
    write(Calculation::Dispersion, ResultKey::Dispersion, c.dispersion);
    write(Calculation::Absolute, ResultKey::Absolute, c.absolute);
    write(Calculation::Relative, ResultKey::Relative, c.relative);
    write(Calculation::Result, ResultKey::Result, c.result);
    if (c.has(Calculation::Chart)) {
        plotDeviations(c.chart);
    } else if (emptyTheRest) {
        Series1->clear();
        Series2->clear();
    }
    if (c.has(Calculation::Caption) || emptyTheRest)
        setCaption(c.caption);
    ItogPnl->setCalculation(c, Proba->currentIndex());
}

void TMainForm::Step1Execute(QObject *) {
    const Calculation c = Calculate(readingTexts(), FStydent, Stage::Deviations);
    showCalculation(c, false);
    c.rethrow();
}

void TMainForm::Step2Execute(QObject *) {
    const Calculation c = Calculate(readingTexts(), FStydent, Stage::Dispersion);
    showCalculation(c, false);
    c.rethrow();
}

void TMainForm::Step3Execute(QObject *) {
    if (DatGrid->RowCount() < MinReadings + 1)
        return;
    if (Proba->currentIndex() < 0 || Proba->currentIndex() > 2)
        throw ENoProbability();
    FStydent = Stydent();
    const Calculation c = Calculate(readingTexts(), FStydent, Stage::Errors);
    // An unreadable reading changes nothing. Past that point a failure must not leave an
    // earlier run's results beside this run's.
    if (c.has(Calculation::Mean)) {
        showCalculation(c, true);
        m_lastCalculation =
            CalculationRecord{readingTexts(), ProbabilityTexts().at(Proba->currentIndex()), c};
        m_refreshedSinceCalculation = false;
    }
    c.rethrow();
}

const CalculationRecord &TMainForm::ShownCalculation() const {
    if (!m_lastCalculation) {
        if (m_refreshedSinceCalculation)
            throw EReadingsChanged();
        throw ENoResults();
    }
    if (readingTexts() != m_lastCalculation->readings)
        throw EReadingsChanged();
    return *m_lastCalculation;
}

void TMainForm::CorrectChart() {
    QList<double> deviations;
    const double mean = MiddleX();
    for (int r = 1; r < DatGrid->RowCount(); ++r)
        deviations << DeviationOf(ReadingValue(DatGrid->Cells(1, r)), mean);
    plotDeviations(deviations);
}

void TMainForm::plotDeviations(const QList<double> &deviations) {
    // Each series is refilled in one step: X is the number of points before it.
    QList<QPointF> points;
    QList<QPointF> zeroLine;
    for (const double y : deviations) {
        points.append({static_cast<qreal>(points.size()), y});
        zeroLine.append({static_cast<qreal>(zeroLine.size()), 0.0});
    }
    Series1->replace(points);
    Series2->replace(zeroLine);
}

void TMainForm::setCaption(const QString &text) {
    if (LbResult->text() == text)
        return;
    LbResult->setText(text);
    // A screen reader speaks the new result as the caption's name changes.
    QAccessibleEvent changed(LbResult, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    // After the layout has measured the new text, not now: measuring costs more than the
    // whole calculation.
    if (!std::exchange(m_keepInsidePending, true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_keepInsidePending = false;
                keepCommandsInside();
            },
            Qt::QueuedConnection);
    }
}

void TMainForm::ClearList() {
    m_lastCalculation.reset();
    for (const QString &key : ResultKey::All)
        ResList->setValues(key, QString());
    setCaption(QString());
    ItogPnl->setCalculation(Calculation(), Proba->currentIndex());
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

void TMainForm::selectProbabilityItem(int item) {
    const QSignalBlocker blocker(Proba);
    if (item >= 0) {
        Proba->setCurrentIndex(item);
        return;
    }
    // Selecting no item would empty the text field; the user's text stays.
    const QString typed = Proba->currentText();
    const int cursor = Proba->lineEdit()->cursorPosition();
    Proba->setCurrentIndex(-1);
    Proba->setEditText(typed);
    Proba->lineEdit()->setCursorPosition(cursor);
}
