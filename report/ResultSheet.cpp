#include "report/ResultSheet.h"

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
