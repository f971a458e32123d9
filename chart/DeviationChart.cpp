/*
 * Draws the deviation chart: each series of Y values against its point number, a fitted or fixed
 * vertical axis, point-number axes above and below the plot, a legend and titles. computeLayout
 * works out all the geometry into a Layout, which layout() caches until invalidate() or a resize
 * drops it. Painting, plotArea() and mapToPosition() read that cache, while paintChart() lays out
 * afresh for its own size. The series are children whose signals call dataChanged(), which lays
 * out again, repaints and tells assistive technology the new description. Prepared texts are
 * cached per role and dropped when that role's font changes.
 */
#include "chart/DeviationChart.h"

#include "calc/DecimalText.h"
#include "chart/AxisSteps.h"
#include "chart/ChartSeries.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// To assistive technology the chart is a chart whose description is its points in words.
class AccessibleChart : public QAccessibleWidget {
public:
    explicit AccessibleChart(DeviationChart *chart)
        : QAccessibleWidget(chart, QAccessible::Chart) {}
    // Only the description is replaced, and only while none has been set on the widget, so a
    // description set by the window takes priority. Every other text comes from the widget as
    // usual.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return static_cast<const DeviationChart *>(widget())->description();
        return QAccessibleWidget::text(t);
    }
};

// The factory answers only for a DeviationChart widget and returns null for every other object.
QAccessibleInterface *accessibleChart(const QString &className, QObject *object) {
    if (className == QLatin1String("DeviationChart") && object->isWidgetType())
        return new AccessibleChart(static_cast<DeviationChart *>(object));
    return nullptr;
}

const QColor TopColor(Qt::white);
const QColor BottomColor(255, 0, 255);
const QColor LegendFill(0, 128, 255);
const QColor LegendTextColor(0, 255, 0);
const QColor TitleColor(Qt::white);
const QColor AxisTitleColor(0, 255, 0);
const QColor LabelColor(Qt::black);
const QColor FrameColor(64, 64, 64);
const QColor GridColor(96, 96, 96, 80);

constexpr int Margin = 4;
constexpr int TickLength = 3;
constexpr int LabelGap = 2;
constexpr int LegendGap = 12;
constexpr int LegendPadX = 5;
constexpr int LegendPadY = 3;
constexpr int LegendLine = 16;
constexpr int LegendLineGap = 4;
constexpr qreal LineWidth = 2;
// Vertical room per tick interval, in label heights, so that the labels stay apart.
constexpr qreal LabelsPerInterval = 2.0;
// At most this many intervals on the vertical axis, however tall the plot.
constexpr int MaxIntervals = 10;

QFont arial(int pixelSize) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    return font;
}

// Horizontal labels, and the width estimate for them, use six significant digits in the general
// format.
QString numberText(qreal value) {
    return QString::fromStdString(FloatToStrF(value, ffGeneral, 6, 0));
}

// Enough for every label of a few differently fitted axes.
constexpr qsizetype TextCacheLimit = 256;

// A line two pixels wide is sharp when it runs along whole coordinates. Across, its ends stay
// inside the frame; up, a level line lies on the grid row of its value and the row below.
QPointF linePosition(const QRectF &plot, const DeviationChart::AxisRange &horizontal,
                     const DeviationChart::AxisRange &vertical, qreal x, qreal y) {
    const qreal across = fractionOf(x, horizontal.min, horizontal.max);
    const qreal up = fractionOf(y, vertical.min, vertical.max);
    // The row runs from bottom - 0,5 at the minimum to top + 0,5 at the maximum. For a plot with
    // top 20 and height 101, the middle value gives 70,5, then 70, then 71: a line centred on 71
    // covers rows 70 and 71.
    const qreal row = plot.bottom() - 0.5 - up * (plot.height() - 1);
    // Far-off points are held to where the painter still draws them precisely.
    return QPointF(std::round(plot.left() + 1 + across * (plot.width() - 2)),
                   std::floor(std::clamp(row, -1e6, 1e6)) + 1);
}

} // namespace

DeviationChart::DeviationChart(QWidget *parent)
    : QWidget(parent), m_titleFont(arial(11)), m_legendFont(arial(11)), m_axisFont(arial(11)),
      m_axisTitleFont(arial(13)) {
    // Before anything of this widget reaches assistive technology: with a screen reader
    // listening, the name below already asks for the widget's interface, which then stays.
    static const bool described = [] {
        QAccessible::installFactory(accessibleChart);
        return true;
    }();
    Q_UNUSED(described);
    setFocusPolicy(Qt::NoFocus);
    // Each paint fills the whole widget, with the gradient or with white, so Qt need not clear it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("График разброса результатов измерений"));
}

DeviationChart::~DeviationChart() {
    // The series go first, while the chart that listens to them is still whole.
    for (const Entry &entry : std::as_const(m_series)) {
        // Disconnecting first keeps each deletion's destroyed() from reaching the handler that
        // edits m_series while this loop walks it.
        disconnect(entry.series, nullptr, this, nullptr);
        delete entry.series;
    }
}

ChartSeries *DeviationChart::addSeries(const QString &title, const QColor &color,
                                       HorizontalAxis axis) {
    // The chart owns the series. Deleting a series elsewhere removes its entry through
    // destroyed(), so m_series stays matched, index for index, with each layout's lines. A new
    // series has no points yet, so its description is unchanged, and invalidate() is enough.
    auto *series = new ChartSeries(title, color, this);
    m_series.append({series, axis});
    connect(series, &ChartSeries::changed, this, &DeviationChart::dataChanged);
    // The title is in the legend and the description, the colour in the legend and the lines.
    connect(series, &ChartSeries::appearanceChanged, this, &DeviationChart::dataChanged);
    connect(series, &QObject::destroyed, this, [this](QObject *gone) {
        m_series.removeIf([gone](const Entry &entry) { return entry.series == gone; });
        dataChanged();
    });
    invalidate();
    return series;
}

QList<ChartSeries *> DeviationChart::series() const {
    QList<ChartSeries *> result;
    result.reserve(m_series.size());
    for (const Entry &entry : m_series)
        result.append(entry.series);
    return result;
}

DeviationChart::HorizontalAxis DeviationChart::horizontalAxisOf(const ChartSeries *series) const {
    for (const Entry &entry : m_series) {
        if (entry.series == series)
            return entry.axis;
    }
    // A series not on this chart answers Bottom.
    return HorizontalAxis::Bottom;
}

void DeviationChart::setTitle(const QString &title) {
    m_title = title;
    invalidate();
}

void DeviationChart::setVerticalAxisTitle(const QString &title) {
    m_axisTitle = title;
    invalidate();
}

void DeviationChart::setTitleFont(const QFont &font) {
    m_titleFont = font;
    // The cached texts of this role were prepared with the old font, so they are dropped along
    // with the layout.
    m_texts[TitleRole].clear();
    invalidate();
}

void DeviationChart::setLegendFont(const QFont &font) {
    m_legendFont = font;
    m_texts[LegendRole].clear();
    invalidate();
}

void DeviationChart::setAxisFont(const QFont &font) {
    m_axisFont = font;
    m_texts[AxisRole].clear();
    invalidate();
}

void DeviationChart::setAxisTitleFont(const QFont &font) {
    m_axisTitleFont = font;
    m_texts[AxisTitleRole].clear();
    invalidate();
}

void DeviationChart::setFixedVerticalRange(qreal min, qreal max) {
    // The ends are stored in order, so (5, -5) gives -5 to 5; equal ends later fall back to -1 to
    // 1.
    m_fixedRange = std::pair(std::min(min, max), std::max(min, max));
    invalidate();
}

void DeviationChart::setAutomaticVerticalRange() {
    m_fixedRange.reset();
    invalidate();
}

QRectF DeviationChart::plotArea() const {
    // These queries compute the layout first when a change has dropped it.
    return layout().plot;
}
QRect DeviationChart::legendArea() const {
    return layout().legend;
}
DeviationChart::AxisRange DeviationChart::verticalRange() const {
    return layout().vertical;
}
DeviationChart::AxisRange DeviationChart::horizontalRange() const {
    return layout().horizontal;
}

QPointF DeviationChart::mapToPosition(qreal x, qreal y) const {
    const Layout &l = layout();
    return linePosition(l.plot, l.horizontal, l.vertical, x, y);
}

QSize DeviationChart::sizeHint() const {
    return QSize(430, 155);
}
QSize DeviationChart::minimumSizeHint() const {
    return QSize(160, 90);
}

void DeviationChart::resizeEvent(QResizeEvent *event) {
    // A new size moves everything, so the cached layout is dropped before the repaint that follows
    // a resize.
    m_layout.reset();
    QWidget::resizeEvent(event);
}

void DeviationChart::dataChanged() {
    // Series changes come here because they change the spoken description as well as the picture;
    // other settings only invalidate.
    invalidate();
    announceDescription();
}

void DeviationChart::invalidate() {
    m_layout.reset();
    update();
}

QString DeviationChart::description() const {
    QStringList parts;
    for (const Entry &entry : std::as_const(m_series)) {
        const QList<QPointF> points = entry.series->points();
        if (points.isEmpty())
            continue;
        QStringList words;
        words.reserve(points.size());
        // Experiments are counted from 1 for the listener, though X starts at 0, with four
        // significant digits. Series without points are skipped, and a chart without points says
        // so.
        for (qsizetype i = 0; i < points.size(); ++i) {
            words << QStringLiteral("опыт %1: %2")
                         .arg(i + 1)
                         .arg(QString::fromStdString(FloatToStrF(points[i].y(), ffGeneral, 4, 0)));
        }
        parts << entry.series->name() + QStringLiteral(" — ") + words.join(QStringLiteral("; ")) +
                     u'.';
    }
    return parts.isEmpty() ? QStringLiteral("Точек нет.") : parts.join(u' ');
}

void DeviationChart::announceDescription() {
    // Only while an accessibility client is active; the event makes it ask for the description
    // again.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

QStaticText DeviationChart::label(TextRole role, const QString &text) const {
    // The cache is changed from a const method. At TextCacheLimit entries it is emptied whole
    // rather than trimmed, which bounds memory as fitted labels come and go.
    QHash<QString, QStaticText> &cache = m_texts[role];
    if (const auto found = cache.constFind(text); found != cache.constEnd())
        return *found;
    if (cache.size() >= TextCacheLimit)
        cache.clear();
    // The role indexes this list, so its order must follow TextRole's values.
    const QFont *fonts[] = {&m_titleFont, &m_axisTitleFont, &m_legendFont, &m_axisFont};
    QStaticText result(text);
    result.setTextFormat(Qt::PlainText);
    result.prepare(QTransform(), *fonts[role]);
    cache.insert(text, result);
    return result;
}

const DeviationChart::Layout &DeviationChart::layout() const {
    if (!m_layout)
        m_layout = computeLayout(size());
    return *m_layout;
}

// Steps run top-down because each needs the one before it. Title and axis title set the margins,
// then the legend's size, then the vertical range and its labels, whose width fixes the plot's
// left edge. The horizontal ticks, the legend's place and the lines all need the finished plot
// rectangle.
DeviationChart::Layout DeviationChart::computeLayout(QSize size) const {
    Layout result;
    const QFontMetricsF axisMetrics(m_axisFont);
    const qreal labelHeight = axisMetrics.height();

    qreal top = Margin;
    if (!m_title.isEmpty()) {
        result.title = Label{label(TitleRole, m_title), QPointF(Margin, Margin)};
        top += std::ceil(result.title->text.size().height()) + LabelGap;
    }
    qreal left = Margin;
    if (!m_axisTitle.isEmpty()) {
        const QStaticText text = label(AxisTitleRole, m_axisTitle);
        // The axis title is drawn turned a quarter-turn about axisTitleCentre, so it is centred
        // there by starting half its width before it. Its height, not its width, is what it takes
        // from the left.
        result.axisTitle = Label{text, QPointF(-text.size().width() / 2, 0)};
        left += std::ceil(text.size().height()) + LabelGap;
    }
    // A band for one row of labels with its ticks, reserved both above and below the plot, since
    // horizontal labels are drawn on both sides.
    const qreal axisBand = std::ceil(labelHeight) + TickLength + LabelGap;
    const qreal plotTop = top + axisBand;
    // The plot is at least two pixels tall, the frame's two rows, however small the widget.
    const qreal plotBottom = std::max(plotTop + 2, size.height() - Margin - axisBand);

    // The legend: one row per series, a short line in its colour before its title.
    const QFontMetricsF legendMetrics(m_legendFont);
    const qreal rowHeight = std::ceil(legendMetrics.height());
    qreal widest = 0;
    for (const Entry &entry : m_series) {
        result.legendTexts.append({label(LegendRole, entry.series->name()), QPointF()});
        widest = std::max(widest, result.legendTexts.constLast().text.size().width());
    }
    QSize legendSize;
    if (!m_series.isEmpty()) {
        // Pads of 5, a 16-pixel line and a 4-pixel gap around the widest title: titles 60 wide
        // give 90. Two rows of 14 give 6 + 28 = 34 high.
        legendSize = QSize(static_cast<int>(std::ceil(LegendPadX + LegendLine + LegendLineGap +
                                                      widest + LegendPadX)),
                           static_cast<int>(2 * LegendPadY + rowHeight * m_series.size()));
    }

    // The vertical axis: fitted to every point and to the zero line, with some room above and
    // below so that no point lies on the frame.
    qsizetype count = 0;
    // Starting at 0 keeps the zero line inside a fitted range. Non-finite values are left out here
    // and break their line further down.
    qreal low = 0;
    qreal high = 0;
    for (const Entry &entry : m_series) {
        const QList<QPointF> points = entry.series->points();
        count = std::max(count, points.size());
        for (const QPointF &point : points) {
            if (!std::isfinite(point.y()))
                continue;
            low = std::min(low, point.y());
            high = std::max(high, point.y());
        }
    }
    constexpr qreal Largest = std::numeric_limits<qreal>::max();
    if (m_fixedRange) {
        low = m_fixedRange->first;
        high = m_fixedRange->second;
    } else if (high > low) {
        // A tenth of the span on either side, within the doubles: halves keep it finite.
        const qreal room = (high / 2 - low / 2) * 0.2;
        low = low >= -Largest + room ? low - room : -Largest;
        high = high <= Largest - room ? high + room : Largest;
    }
    // With no points, or every point at 0, high equals low and the axis becomes -1 to 1.
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) {
        low = -1;
        high = 1;
    }
    // A plot 100 tall with labels 14 high gives 100 / 28 ≈ 3,57 intervals.
    const qreal intervals = std::clamp((plotBottom - plotTop) / (labelHeight * LabelsPerInterval),
                                       1.0, static_cast<qreal>(MaxIntervals));
    // The smallest subnormal double is about 4,9E-324: a step of 1E-323 still tells two apart.
    const DecimalStep vStep =
        niceStep((high / 2 - low / 2) / intervals, std::numeric_limits<qreal>::min_exponent10 - 16);
    const qreal vStepValue = vStep.times(1);
    constexpr qreal Slack = 1e-9;
    // A fitted axis ends on ticks; a fixed one keeps its ends and the ticks within them.
    const qreal fromTick =
        m_fixedRange ? std::ceil(low / vStepValue - Slack) : std::floor(low / vStepValue + Slack);
    const qreal toTick =
        m_fixedRange ? std::floor(high / vStepValue + Slack) : std::ceil(high / vStepValue - Slack);
    // First above last means no ticks until the check below lets them in.
    qint64 firstTick = 1;
    qint64 lastTick = 0;
    // Far from zero against its width, a fixed range gets no ticks: none could be told apart.
    if (std::abs(fromTick) < 1e15 && std::abs(toTick) < 1e15) {
        firstTick = static_cast<qint64>(fromTick);
        lastTick = static_cast<qint64>(toTick);
        if (!m_fixedRange) {
            // An end tick beyond the largest double is left out; the axis ends at that double.
            const qreal first = vStep.times(firstTick);
            const qreal last = vStep.times(lastTick);
            low = std::isfinite(first) ? first : -Largest;
            high = std::isfinite(last) ? last : Largest;
            firstTick += std::isfinite(first) ? 0 : 1;
            lastTick -= std::isfinite(last) ? 0 : 1;
        }
    }
    result.vertical.min = low;
    result.vertical.max = high;

    QList<std::pair<qreal, QStaticText>> verticalLabels;
    qreal labelWidth = 0;
    for (qint64 k = firstTick; k <= lastTick; ++k) {
        const qreal value = vStep.times(k);
        result.vertical.ticks.append(value);
        result.vertical.labels.append(vStep.label(k));
        verticalLabels.append({value, label(AxisRole, result.vertical.labels.constLast())});
        labelWidth = std::max(labelWidth, verticalLabels.constLast().second.size().width());
    }

    // The plot starts to the right of the widest vertical label, which is why the ticks had to be
    // labelled first.
    const qreal plotLeft = std::ceil(left + labelWidth + LabelGap + TickLength);
    const qreal legendLeft =
        legendSize.isEmpty() ? size.width() - Margin : size.width() - Margin - legendSize.width();
    // Like the height, the plot is at least two pixels wide, even when the legend takes the rest.
    const qreal plotRight =
        std::max(plotLeft + 2, legendSize.isEmpty() ? legendLeft : legendLeft - LegendGap);
    result.plot = QRectF(QPointF(plotLeft, plotTop), QPointF(plotRight, plotBottom));
    const QRectF &plot = result.plot;

    const auto mapY = [&](qreal y) {
        return plot.bottom() - 0.5 - fractionOf(y, low, high) * (plot.height() - 1);
    };
    for (const auto &[value, text] : verticalLabels) {
        // Each tick takes its row by the same rule as the lines, and its label is centred on that
        // row's middle.
        const int row = static_cast<int>(std::floor(mapY(value)));
        result.tickRows.append(row);
        const qreal y = row + 0.5;
        const QSizeF size = text.size();
        result.labels.append(
            {text, QPointF(std::round(plot.left() - TickLength - LabelGap - size.width()),
                           std::round(y - size.height() / 2))});
    }

    // The horizontal axes: the numbers of the points, from 0 to the last, with integer ticks
    // as far apart as their labels need.
    const qint64 last = std::max<qint64>(count - 1, 1);
    const qreal widestNumber = axisMetrics.horizontalAdvance(numberText(static_cast<qreal>(last)));
    // How many labels fit side by side, each as wide as the widest number plus 8 pixels.
    const qreal fitting = std::max(1.0, (plot.width() - 1) / (widestNumber + 8));
    // Minimum exponent 0 makes the step a whole number of at least 1, so the loop below always
    // advances. Nine as the last point with 4 labels fitting gives 9 / 4 / 2 ≈ 1,1, so a step of
    // 5.
    const DecimalStep hStep = niceStep(static_cast<qreal>(last) / fitting / 2, 0);
    const qint64 hStepValue = static_cast<qint64>(hStep.times(1));
    result.horizontal.min = 0;
    result.horizontal.max = static_cast<qreal>(last);
    const auto mapX = [&](qreal x) {
        return plot.left() + 0.5 + x / static_cast<qreal>(last) * (plot.width() - 1);
    };
    for (qint64 k = 0; k <= last; k += hStepValue) {
        const int column = static_cast<int>(std::floor(mapX(static_cast<qreal>(k))));
        result.tickColumns.append(column);
        const qreal x = column + 0.5;
        result.horizontal.ticks.append(static_cast<qreal>(k));
        result.horizontal.labels.append(numberText(static_cast<qreal>(k)));
        const QStaticText text = label(AxisRole, result.horizontal.labels.constLast());
        const QSizeF size = text.size();
        // One prepared text is placed twice, above and below the plot.
        const qreal textLeft = std::round(x - size.width() / 2);
        result.labels.append(
            {text, QPointF(textLeft, plot.top() - TickLength - LabelGap - size.height())});
        result.labels.append({text, QPointF(textLeft, plot.bottom() + TickLength + LabelGap)});
    }

    if (result.axisTitle)
        result.axisTitleCentre = QPointF(Margin, std::round(plot.center().y()));

    // The legend is centred on the plot's height, against the right margin.
    if (!legendSize.isEmpty()) {
        result.legend = QRect(
            QPoint(static_cast<int>(legendLeft),
                   static_cast<int>(std::round(plot.center().y() - legendSize.height() / 2.0))),
            legendSize);
        for (qsizetype i = 0; i < result.legendTexts.size(); ++i) {
            const qreal rowTop = result.legend.top() + LegendPadY + rowHeight * i;
            result.legendTexts[i].topLeft =
                QPointF(result.legend.left() + LegendPadX + LegendLine + LegendLineGap, rowTop);
            // Each series' legend line sits at the middle of its row.
            result.legendLineY.append(static_cast<int>(std::round(rowTop + rowHeight / 2)));
        }
    }

    // The lines, on whole pixels so that level stretches stay sharp; a value that is not a
    // number breaks its line. Separate segments with square caps meet without a gap, and the
    // raster engine draws them several times faster than one polyline with joins.
    for (const Entry &entry : m_series) {
        QList<QLineF> segments;
        const QList<QPointF> points = entry.series->points();
        for (qsizetype i = 1; i < points.size(); ++i) {
            // A segment needs both ends finite. The lines list is indexed like m_series, which
            // paintForeground relies on.
            if (!std::isfinite(points[i - 1].y()) || !std::isfinite(points[i].y()))
                continue;
            segments.append(QLineF(linePosition(plot, result.horizontal, result.vertical,
                                                points[i - 1].x(), points[i - 1].y()),
                                   linePosition(plot, result.horizontal, result.vertical,
                                                points[i].x(), points[i].y())));
        }
        result.lines.append(segments);
    }
    return result;
}

// The gradient, and the grid over it already blended with the gradient beneath: opaque fills
// only, which cost little and keep no picture of the chart's size in memory. Blending is
// linear, so a grid line across the gradient is itself a gradient.
void DeviationChart::paintBackground(QPainter &painter, const Layout &layout, const QSizeF &size,
                                     ChartPalette palette) const {
    if (palette == ChartPalette::Print) {
        painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
        const QRectF &plot = layout.plot;
        for (int row : layout.tickRows) {
            // A tick row on the frame's top row or its bottom row (bottom - 1) is left to the
            // frame.
            if (row > plot.top() && row + 1 < plot.bottom())
                painter.fillRect(QRectF(plot.left() + 1, row, plot.width() - 2, 1), PrintGrid);
        }
        for (int x : layout.tickColumns) {
            if (x > plot.left() && x + 1 < plot.right())
                painter.fillRect(QRectF(x, plot.top() + 1, 1, plot.height() - 2), PrintGrid);
        }
        return;
    }
    const auto gradient = [](qreal top, qreal bottom, const QColor &from, const QColor &to) {
        QLinearGradient g(0, top, 0, bottom);
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        return g;
    };
    // Lays the grid colour over what is beneath and gives an opaque result. With alpha 80/255 ≈
    // 0,314 over white: 255 · 0,686 + 96 · 0,314 ≈ 205.
    const auto blended = [](const QColor &under) {
        const qreal a = GridColor.alphaF();
        return QColor::fromRgbF(under.redF() * (1 - a) + GridColor.redF() * a,
                                under.greenF() * (1 - a) + GridColor.greenF() * a,
                                under.blueF() * (1 - a) + GridColor.blueF() * a);
    };
    // The colour the fill gradient has at y, so a grid row gets the one shade beneath it.
    const auto colourAt = [&size](qreal y) {
        const qreal t = std::clamp(y / size.height(), 0.0, 1.0);
        return QColor::fromRgbF(TopColor.redF() + (BottomColor.redF() - TopColor.redF()) * t,
                                TopColor.greenF() + (BottomColor.greenF() - TopColor.greenF()) * t,
                                TopColor.blueF() + (BottomColor.blueF() - TopColor.blueF()) * t);
    };
    painter.fillRect(QRectF(QPointF(0, 0), size),
                     gradient(0, size.height(), TopColor, BottomColor));
    const QRectF &plot = layout.plot;
    for (int row : layout.tickRows) {
        if (row > plot.top() && row + 1 < plot.bottom())
            painter.fillRect(QRectF(plot.left() + 1, row, plot.width() - 2, 1),
                             blended(colourAt(row + 0.5)));
    }
    const QLinearGradient column =
        gradient(0, size.height(), blended(TopColor), blended(BottomColor));
    for (int x : layout.tickColumns) {
        if (x > plot.left() && x + 1 < plot.right())
            painter.fillRect(QRectF(x, plot.top() + 1, 1, plot.height() - 2), column);
    }
}

void DeviationChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The widget paints from the cached layout at its own size.
    const Layout &l = layout();
    paintBackground(painter, l, size(), ChartPalette::Screen);
    paintForeground(painter, l, ChartPalette::Screen);
}

void DeviationChart::paintChart(QPainter *painter, const QRectF &target,
                                ChartPalette palette) const {
    // Lays out for the target's size, rounded to whole pixels, and leaves the widget's cache
    // alone. The clip keeps the drawing within the target, and restore() returns the caller's
    // painter as it was.
    const QSize size = target.size().toSize();
    const Layout l = computeLayout(size);
    painter->save();
    painter->translate(target.topLeft());
    painter->setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    paintBackground(*painter, l, size, palette);
    paintForeground(*painter, l, palette);
    painter->restore();
}

void DeviationChart::paintForeground(QPainter &painter, const Layout &l,
                                     ChartPalette palette) const {
    const bool print = palette == ChartPalette::Print;
    const QColor frame = print ? PrintFrame : FrameColor;
    // Every straight line is a filled rectangle on whole pixels: sharp at any whole ratio.
    const QRectF &plot = l.plot;
    // The frame lies inside the plot: its top and left edges, its bottom row at bottom - 1 and its
    // right column at right - 1.
    painter.fillRect(QRectF(plot.left(), plot.top(), plot.width(), 1), frame);
    painter.fillRect(QRectF(plot.left(), plot.bottom() - 1, plot.width(), 1), frame);
    painter.fillRect(QRectF(plot.left(), plot.top(), 1, plot.height()), frame);
    painter.fillRect(QRectF(plot.right() - 1, plot.top(), 1, plot.height()), frame);
    for (int row : l.tickRows)
        painter.fillRect(QRectF(plot.left() - TickLength, row, TickLength, 1), frame);
    for (int column : l.tickColumns) {
        painter.fillRect(QRectF(column, plot.top() - TickLength, 1, TickLength), frame);
        painter.fillRect(QRectF(column, plot.bottom(), 1, TickLength), frame);
    }

    painter.setPen(print ? PrintInk : LabelColor);
    // These texts were prepared with this font in label().
    painter.setFont(m_axisFont);
    for (const Label &label : l.labels)
        painter.drawStaticText(label.topLeft, label.text);

    if (l.axisTitle) {
        painter.save();
        painter.setPen(print ? PrintInk : AxisTitleColor);
        painter.setFont(m_axisTitleFont);
        painter.translate(l.axisTitleCentre);
        painter.rotate(-90);
        painter.drawStaticText(l.axisTitle->topLeft, l.axisTitle->text);
        painter.restore();
    }

    // Antialiasing only from here: the fills above lie on whole pixels and need none, while the
    // lines may run diagonally.
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 0; i < m_series.size(); ++i) {
        painter.setPen(seriesPen(m_series[i].series->color(), i, palette, LineWidth));
        painter.drawLines(l.lines[i]);
    }

    if (!l.legend.isEmpty()) {
        const QRectF box(l.legend);
        const QColor border = print ? PrintFrame : QColor(Qt::black);
        painter.fillRect(box, print ? QColor(Qt::white) : LegendFill);
        painter.fillRect(QRectF(box.left(), box.top(), box.width(), 1), border);
        painter.fillRect(QRectF(box.left(), box.bottom() - 1, box.width(), 1), border);
        painter.fillRect(QRectF(box.left(), box.top(), 1, box.height()), border);
        painter.fillRect(QRectF(box.right() - 1, box.top(), 1, box.height()), border);
        const qreal lineLeft = box.left() + LegendPadX;
        for (qsizetype i = 0; i < m_series.size(); ++i) {
            const QColor color = m_series[i].series->color();
            // In print the legend sample uses the same pen as the line; on screen it is a filled
            // bar LineWidth tall centred on its row.
            if (print) {
                painter.setPen(seriesPen(color, i, palette, LineWidth));
                painter.drawLine(
                    QLineF(lineLeft, l.legendLineY[i], lineLeft + LegendLine, l.legendLineY[i]));
            } else {
                painter.fillRect(
                    QRectF(lineLeft, l.legendLineY[i] - LineWidth / 2, LegendLine, LineWidth),
                    color);
            }
        }
        painter.setPen(print ? PrintInk : LegendTextColor);
        painter.setFont(m_legendFont);
        for (const Label &label : l.legendTexts)
            painter.drawStaticText(label.topLeft, label.text);
    }

    // The title is drawn last, over everything else.
    if (l.title) {
        painter.setPen(print ? PrintInk : TitleColor);
        painter.setFont(m_titleFont);
        painter.drawStaticText(l.title->topLeft, l.title->text);
    }
}
