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

bool ResultSheet::hasChart() const {
    if (!chart)
        return false;
    const QList<ChartSeries *> lines = chart->series();
    return std::any_of(lines.begin(), lines.end(),
                       [](const ChartSeries *series) { return series->count() > 0; });
}
