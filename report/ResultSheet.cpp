/*
 * Builds the report's view of one calculation: SheetOf copies a CalculationRecord in once, and the
 * query methods recompute their lists on each call, dropping empty rows and several-line fields,
 * while headline and labDetails split the lab result so that its final line appears once, as the
 * headline.
 */
#include "report/ResultSheet.h"

#include "chart/ChartSeries.h"
#include "chart/DeviationChart.h"

#include <algorithm>

bool ResultSheet::hasResults() const {
    return !shownResults().isEmpty();
}

QList<std::pair<QString, QString>> ResultSheet::shownResults() const {
    QList<std::pair<QString, QString>> shown;
    for (const auto &row : results) {
        if (!row.second.isEmpty())
            shown.append(row);
    }
    return shown;
}

// Readings are numbered from 1, so index 2 gets "3"; deviations.value(i) gives an empty string
// when there are fewer deviations than readings.
ResultSheet SheetOf(const CalculationRecord &record, const QDateTime &created) {
    const Calculation &c = record.calculation;
    ResultSheet sheet;
    sheet.record = record;
    sheet.created = created;
    sheet.probability = record.probability;
    sheet.headers = ReadingTitles;
    for (qsizetype i = 0; i < record.readings.size(); ++i)
        sheet.readings.append(
            {QString::number(i + 1), record.readings.at(i), c.deviations.value(i)});
    for (const ResultField &field : ResultFields(record).mid(1))
        sheet.results.append({field.label, field.text});
    // These two stay empty unless the calculation has them, which is what leaves headline() empty
    // for a sheet without a lab result before the caption is reached.
    if (c.has(Calculation::Result))
        sheet.resultLine = c.result;
    if (c.has(Calculation::Caption))
        sheet.caption = c.caption;
    return sheet;
}

bool ResultSheet::hasChart() const {
    if (!chart)
        return false;
    const QList<ChartSeries *> lines = chart->series();
    return std::any_of(lines.begin(), lines.end(),
                       [](const ChartSeries *series) { return series->count() > 0; });
}

namespace {

// A field with several lines cannot be one label and text pair, so it is dropped along with the
// empty ones.
QList<std::pair<QString, QString>> shown(const QList<ResultField> &fields) {
    QList<std::pair<QString, QString>> rows;
    for (const ResultField &field : fields) {
        if (!field.text.isEmpty() && field.lines.isEmpty())
            rows.append({field.label, field.text});
    }
    return rows;
}

} // namespace

QList<std::pair<QString, QString>> ResultSheet::headerFacts() const {
    return shown(ReportHeader(record, created, lab).mid(1));
}

QList<std::pair<QString, QString>> ResultSheet::labResults() const {
    return lab ? shown(LabResults(*lab)) : QList<std::pair<QString, QString>>();
}

QString ResultSheet::headline() const {
    if (!lab)
        return caption;
    return Field::Final.label + QStringLiteral(": ") + lab->finalLine;
}

// removeIf drops every row labelled as the final line, duplicates included.
QList<std::pair<QString, QString>> ResultSheet::labDetails() const {
    QList<std::pair<QString, QString>> details = labResults();
    details.removeIf([](const auto &row) { return row.first == Field::Final.label; });
    return details;
}
