#pragma once
// A whole lab work as the report shows it: the work's header, then each quantity in order, a
// measured one as the one-quantity report's sheet (readings, results, lab result and
// solution; no chart, which the window draws for one quantity only).

#include "calc/WorkReport.h"
#include "report/ResultSheet.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct WorkSheet {
    struct Part {
        QuantitySection section;
        // A measured quantity that reached its lab result.
        std::optional<ResultSheet> sheet;
    };

    Work work;
    QDateTime created;
    QList<Part> parts;

    // The header after its title (WorkHeaderOf), as label and text.
    QList<std::pair<QString, QString>> headerFacts() const;
};

WorkSheet WorkSheetOf(const Work &work, const QDateTime &created);
