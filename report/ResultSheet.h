#pragma once
// One calculation as the report shows it: the record it comes from and its texts, with the
// chart that plots it. The window makes it from the calculation it keeps; the report layer
// only reads it.

#include "calc/LabResult.h"
#include "calc/ResultWriter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class DeviationChart;

struct ResultSheet {
    struct Reading {
        QString number;
        QString value;
        QString deviation;
    };

    // What the texts below are made from.
    CalculationRecord record;
    QDateTime created;
    QString probability;
    // The table's three column titles, trimmed.
    QStringList headers;
    QList<Reading> readings;
    // The result list's rows in order; a value not reached is empty.
    QList<std::pair<QString, QString>> results;
    QString resultLine;
    QString caption;
    QString chartCaption;
    // Drawn into the report when it has points; may be null.
    const DeviationChart *chart = nullptr;
    // The whole lab result, when an instrument error was given in the panel «Итог».
    std::optional<LabResult> lab;

    // Some result has a value.
    bool hasResults() const;
    // The chart is there and has points to draw.
    bool hasChart() const;
    // The result rows that have a value.
    QList<std::pair<QString, QString>> shownResults() const;
    // The report's header after its title (ReportHeader), as label and text.
    QList<std::pair<QString, QString>> headerFacts() const;
    // With a lab result, its one-line results (LabResults), as label and text; who measured
    // what stands in the header.
    QList<std::pair<QString, QString>> labResults() const;
    // The page's headline result in every report: with a lab result its final line («Итог:
    // …», the last of labResults()), else the caption; empty before the caption is reached.
    QString headline() const;
    // The lab results shown under the tables: all but the final line, which is the headline.
    QList<std::pair<QString, QString>> labDetails() const;
};

// The heading of the worked solution in every format.
inline const QString &SolutionTitle = Field::Solution.label;

// The sheet of `record`: the readings with their deviations, the result list's rows, the
// result line and the caption as far as the calculation reached. No chart.
ResultSheet SheetOf(const CalculationRecord &record, const QDateTime &created);
