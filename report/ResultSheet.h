#pragma once
// What the window shows of one calculation, as texts, for the clipboard and the report: the
// window fills it from its controls, the report layer only reads it.

#include "calc/Errors.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class DeviationChart;

inline const QString ReportTitle = QStringLiteral("Расчёт погрешности прямого измерения");

struct ResultSheet {
    struct Reading {
        QString number;
        QString value;
        QString deviation;
    };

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

    // Some result has a value.
    bool hasResults() const;
    // The chart is there and has points to draw.
    bool hasChart() const;
    // The result rows that have a value.
    QList<std::pair<QString, QString>> shownResults() const;
};

// A copy or a report asked for before any result.
class ENoResults : public EMireloError {
public:
    ENoResults() : EMireloError("Результатов пока нет: нажмите «Расчитать»") {}
};
