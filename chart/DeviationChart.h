#pragma once
// The chart of the deviations: line series on a white-to-fuchsia gradient, each against the
// top or the bottom horizontal axis and the one vertical axis, a legend box at the right.
// Painted directly: the axes are fitted, the labels laid out and the lines mapped once per
// change of data or size, lazily at the next paint; a paint only draws what is cached.

#include "chart/PrintPalette.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QLineF>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QStaticText>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>

class ChartSeries;

class DeviationChart : public QWidget {
    Q_OBJECT
public:
    enum class HorizontalAxis { Top, Bottom };

    // An axis from min to max, its ticks in order and the label of each.
    struct AxisRange {
        qreal min = 0;
        qreal max = 1;
        QList<qreal> ticks;
        QStringList labels;
    };

    explicit DeviationChart(QWidget *parent = nullptr);

    // The points in words, as assistive technology reads the chart: "Точек нет." or, for each
    // series with points, "<title> — опыт 1: <y>; опыт 2: <y>.". Built when asked for, so a
    // calculation pays nothing for it while no screen reader listens.
    QString description() const;
    ~DeviationChart() override;

    // The chart owns the series; they are listed and drawn in the order added.
    ChartSeries *addSeries(const QString &title, const QColor &color, HorizontalAxis axis);
    QList<ChartSeries *> series() const;
    HorizontalAxis horizontalAxisOf(const ChartSeries *series) const;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString verticalAxisTitle() const { return m_axisTitle; }
    void setVerticalAxisTitle(const QString &title);

    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont &font);
    QFont legendFont() const { return m_legendFont; }
    void setLegendFont(const QFont &font);
    QFont axisFont() const { return m_axisFont; }
    void setAxisFont(const QFont &font);
    QFont axisTitleFont() const { return m_axisTitleFont; }
    void setAxisTitleFont(const QFont &font);

    // The vertical axis is fitted to the points unless fixed; points beyond a fixed range are
    // still drawn, outside the plot.
    void setFixedVerticalRange(qreal min, qreal max);
    void setAutomaticVerticalRange();

    // The layout at the current size, in widget coordinates.
    QRectF plotArea() const;
    QRect legendArea() const;
    AxisRange verticalRange() const;
    AxisRange horizontalRange() const;
    // Where the line of a series passes through the point (x, y), on whole pixels: a level
    // line there covers the grid row of y and the row below it.
    QPointF mapToPosition(qreal x, qreal y) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The chart laid out anew for `target` (in the painter's coordinates) and drawn there with
    // vector strokes and fills only, for a page, a PDF or an SVG file.
    void paintChart(QPainter *painter, const QRectF &target,
                    ChartPalette palette = ChartPalette::Screen) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Label {
        QStaticText text;
        QPointF topLeft;
    };
    struct Entry {
        ChartSeries *series = nullptr;
        HorizontalAxis axis = HorizontalAxis::Bottom;
    };
    struct Layout {
        QRectF plot;
        QRect legend;
        AxisRange vertical;
        AxisRange horizontal;
        // The pixel row of each vertical tick and the pixel column of each horizontal one.
        QList<int> tickRows;
        QList<int> tickColumns;
        QList<Label> labels;
        QList<Label> legendTexts;
        QList<int> legendLineY;
        std::optional<Label> title;
        std::optional<Label> axisTitle;
        QPointF axisTitleCentre;
        QList<QList<QLineF>> lines;
    };

    enum TextRole { TitleRole, AxisTitleRole, LegendRole, AxisRole, RoleCount };

    // Schedules one repaint and describes the points anew.
    void dataChanged();
    void invalidate();
    // A label laid out once and kept while its text and font are in use.
    QStaticText label(TextRole role, const QString &text) const;
    const Layout &layout() const;
    Layout computeLayout(QSize size) const;
    // All but the background: frame, ticks, labels, lines, legend and title.
    void paintForeground(QPainter &painter, const Layout &layout, ChartPalette palette) const;
    void paintBackground(QPainter &painter, const Layout &layout, const QSizeF &size,
                         ChartPalette palette) const;
    // Tells assistive technology that the description changed; it is read when asked for.
    void announceDescription();

    QList<Entry> m_series;
    QString m_title;
    QString m_axisTitle;
    QFont m_titleFont;
    QFont m_legendFont;
    QFont m_axisFont;
    QFont m_axisTitleFont;
    std::optional<std::pair<qreal, qreal>> m_fixedRange;

    mutable QHash<QString, QStaticText> m_texts[RoleCount];
    mutable std::optional<Layout> m_layout;
    // The gradient with the grid over it, for the size, ratio and ticks it was made for.
};
