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

QList<std::pair<QString, QString>> ResultSheet::labFacts() const {
    QList<std::pair<QString, QString>> facts;
    if (!lab)
        return facts;
    facts.append({QStringLiteral("Величина"), lab->name});
    if (!lab->unit.isEmpty())
        facts.append({QStringLiteral("Единица"), lab->unit});
    if (!lab->student.isEmpty())
        facts.append({QStringLiteral("Выполнил(а)"), lab->student});
    if (!lab->group.isEmpty())
        facts.append({QStringLiteral("Группа"), lab->group});
    return facts;
}

QList<std::pair<QString, QString>> ResultSheet::labResults() const {
    if (!lab)
        return {};
    return {{QStringLiteral("Погрешность прибора Δx пр"), lab->instrumentText},
            {QStringLiteral("Полная погрешность Δx"), lab->totalText},
            {QStringLiteral("Относительная погрешность ε"), lab->relative.text},
            {QStringLiteral("Итог"), lab->finalLine}};
}

QString ResultSheet::headline() const {
    if (!lab)
        return caption;
    const auto [key, value] = labResults().constLast();
    return key + QStringLiteral(": ") + value;
}

QList<std::pair<QString, QString>> ResultSheet::labDetails() const {
    QList<std::pair<QString, QString>> details = labResults();
    if (!details.isEmpty())
        details.removeLast();
    return details;
}
