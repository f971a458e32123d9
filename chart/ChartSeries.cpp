/*
 * X always equals the index, because append uses the current count and replace renumbers from 0.
 * Setters signal only a real change; each value change signals once.
 */
#include "chart/ChartSeries.h"

ChartSeries::ChartSeries(const QString &name, const QColor &color, QObject *parent)
    : QObject(parent), m_name(name), m_color(color) {}

void ChartSeries::setName(const QString &name) {
    if (name == m_name)
        return;
    m_name = name;
    emit appearanceChanged();
}

void ChartSeries::setColor(const QColor &color) {
    if (color == m_color)
        return;
    m_color = color;
    emit appearanceChanged();
}

void ChartSeries::clear() {
    if (m_points.isEmpty())
        return;
    m_points.clear();
    emit changed();
}

void ChartSeries::append(qreal y) {
    m_points.append(QPointF(static_cast<qreal>(m_points.size()), y));
    emit changed();
}

// Unlike clear(), this signals changed even when the points are the same or both lists are empty.
void ChartSeries::replace(const QList<QPointF> &points) {
    QList<QPointF> renumbered;
    renumbered.reserve(points.size());
    for (const QPointF &point : points)
        renumbered.append(QPointF(static_cast<qreal>(renumbered.size()), point.y()));
    m_points = std::move(renumbered);
    emit changed();
}
