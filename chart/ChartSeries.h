#pragma once
// One line of the deviation chart: a title, a colour and Y values at X = 0, 1, 2, ...
// Every change of the values is reported by one changed(), whatever its size, so that a
// chart refilled in one step repaints once.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

class ChartSeries : public QObject {
    Q_OBJECT
public:
    explicit ChartSeries(const QString &name = QString(), const QColor &color = Qt::black,
                         QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    qsizetype count() const { return m_points.size(); }
    // X of every point is its index.
    QList<QPointF> points() const { return m_points; }
    QPointF at(qsizetype i) const { return m_points.at(i); }

    // An empty series stays as it is and reports nothing.
    void clear();
    // Adds a point at X = count().
    void append(qreal y);
    // Takes the Y of each given point in order; X is renumbered from 0.
    void replace(const QList<QPointF> &points);

signals:
    // The values changed: once per clear(), append() or replace().
    void changed();
    // The title or the colour changed.
    void appearanceChanged();

private:
    QString m_name;
    QColor m_color;
    QList<QPointF> m_points;
};
