// The deviation chart on its own: what it shows, read from its pixels at device-pixel ratios 1
// and 2, its series, its repaints and what it tells assistive technology.

#include "calc/DecimalText.h"
#include "chart/ChartSeries.h"
#include "chart/DeviationChart.h"
#include "support/AccessibilityEvents.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using Axis = DeviationChart::HorizontalAxis;

namespace {

// The pixel checks find each series by these exact colours, so they must stay equal to what the
// constructor hands to addSeries. LegendFill is never given to the chart: it is the fill the
// legend box is expected to have, and it is compared exactly.
const QColor Series1Color(128, 64, 64);
const QColor Series2Color(Qt::yellow);
const QColor LegendFill(0, 128, 255);

// The chart as the window has it: the deviations against the top axis, the zero line against
// the bottom one.
struct Chart {
    // Declared before the two series pointers, so it is constructed first and the initializer list
    // can already call addSeries on it.
    DeviationChart widget;
    // Pointers returned by addSeries; fill, the renders and every check of a series reach the
    // chart through them.
    ChartSeries *deviations;
    ChartSeries *zeroLine;

    // Adds the deviations first and the zero line second. legendBoxAtTheRight expects their legend
    // lines in that order, and seriesNumbersItsPoints compares series() with it. The fixed 430 ×
    // 155 size gives every test the same plot and legend areas.
    Chart()
        : deviations(widget.addSeries(QStringLiteral("(x - <x>)"), Series1Color, Axis::Top)),
          zeroLine(widget.addSeries(QStringLiteral("<x>"), Series2Color, Axis::Bottom)) {
        widget.resize(430, 155);
    }

    // Numbers each value by its index and gives the zero line one point of 0 per value, so both
    // series have the same count. For {0.3, -0.2} the deviations get (0, 0.3), (1, -0.2) and the
    // zero line (0, 0), (1, 0), each through a single replace.
    void fill(const QList<qreal> &values) {
        QList<QPointF> points;
        QList<QPointF> zeros;
        for (qreal y : values) {
            points.append({static_cast<qreal>(points.size()), y});
            zeros.append({static_cast<qreal>(zeros.size()), 0.0});
        }
        deviations->replace(points);
        zeroLine->replace(zeros);
    }

    // Renders into an image of the widget's size times the ratio, with that ratio set, so the
    // widget paints in logical coordinates: 430 × 155 device pixels at ratio 1, 860 × 310 at ratio
    // 2. Starting transparent leaves any pixel the widget does not paint at alpha 0.
    QImage render(qreal dpr) {
        QImage image(widget.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        widget.render(&image);
        return image;
    }
};

// Compares red, green and blue only, each within the tolerance; alpha is ignored. For example
// (140, 60, 70) is near Series1Color with 24 but not with 6.
bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Device pixels of image in the logical rectangle area whose colour passes the test.
int pixelsIn(const QImage &image, const QRectF &area, const std::function<bool(QColor)> &test) {
    // Scales the logical area by the ratio, rounds it outwards with toAlignedRect and intersects
    // it with the image, so parts beyond the image count nothing. At ratio 2 the area (10, 20, 3,
    // 3) covers device pixels (20, 40) to (25, 45), 36 of them.
    const qreal dpr = image.devicePixelRatio();
    const QRect pixels =
        QRectF(area.topLeft() * dpr, area.size() * dpr).toAlignedRect() & image.rect();
    int found = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence the inclusive
    // bounds.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            found += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return found;
}

// Truncates the device position, so a logical point selects the device pixel that contains it;
// callers add 0.25 or half a device pixel so that the point lies inside a pixel rather than on its
// edge.
QColor at(const QImage &image, QPointF logical) {
    const QPointF device = logical * image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(device.x()), static_cast<int>(device.y()));
}

// What reached assistive technology: each description change, the object and its description
// at the time.
QList<std::pair<QObject *, QString>> descriptionEvents() {
    // Keeps only description changes, in the order recorded. AccessibilityEvents::events() is one
    // list for the whole run, so tests clear it before the step they examine.
    QList<std::pair<QObject *, QString>> seen;
    for (const AccessibilityEvents::Event &event : AccessibilityEvents::events()) {
        if (event.type == QAccessible::DescriptionChanged)
            seen.append({event.object, event.description});
    }
    return seen;
}

} // namespace

// Rendering checks run at device-pixel ratios 1 and 2 through their _data rows; each test function
// builds its own chart.
class ChartTest : public QObject {
    Q_OBJECT
private slots:
    // Created once, before the first test function, and held in accessibility for the rest of the
    // run, so that describesPointsInWords can read AccessibilityEvents::events().
    void initTestCase() { accessibility = std::make_unique<AccessibilityEvents>(); }
    void gradientBehindEverything_data();
    void gradientBehindEverything();
    void legendBoxAtTheRight_data();
    void legendBoxAtTheRight();
    void linesInTheirColoursAtTheirPoints_data();
    void linesInTheirColoursAtTheirPoints();
    void pointBeyondTheAxisStillDrawn_data();
    void pointBeyondTheAxisStillDrawn();
    void emptyChartHasFrameAndLegendOnly_data();
    void emptyChartHasFrameAndLegendOnly();
    void verticalAxisFitsPointsWithRoundTicks_data();
    void verticalAxisFitsPointsWithRoundTicks();
    void verticalAxisFitsAnyFiniteRange_data();
    void verticalAxisFitsAnyFiniteRange();
    void horizontalAxesNumberThePoints_data();
    void horizontalAxesNumberThePoints();
    void seriesNumbersItsPoints_data();
    void seriesNumbersItsPoints();
    void oneSignalAndOnePaintPerChange_data();
    void oneSignalAndOnePaintPerChange();
    void describesPointsInWords_data();
    void describesPointsInWords();
    void neverTakesFocus_data();
    void neverTakesFocus();

private:
    std::unique_ptr<AccessibilityEvents> accessibility;
};

void ChartTest::gradientBehindEverything_data() {
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("gradient at ratio 1") << 1.0;
    QTest::newRow("gradient at ratio 2") << 2.0;
}

void ChartTest::gradientBehindEverything() {
    QFETCH(qreal, dpr);
    Chart chart;
    chart.fill({0.3, -0.2, 0.1, -0.4, 0.2});
    const QImage image = chart.render(dpr);
    const int width = image.width();
    const QColor fuchsia(255, 0, 255);
    // Samples the top and bottom device rows every eighth of the width: the step is 53 at ratio 1
    // (x = 0, 53, …, 424) and 107 at ratio 2 (x = 0, …, 856), nine columns each time. Near white
    // at the top and near fuchsia at the bottom means the gradient spans the whole widget, margins
    // and axes included.
    for (int x = 0; x < width; x += width / 8) {
        QVERIFY2(near(image.pixelColor(x, 0), Qt::white, 4), qPrintable(QString::number(x)));
        QVERIFY2(near(image.pixelColor(x, image.height() - 1), fuchsia, 4),
                 qPrintable(QString::number(x)));
    }
    // Inside the plot the gradient shows through: a row between two grid lines is the
    // gradient's colour at that height nearly all along.
    const QRectF plot = chart.widget.plotArea();
    const DeviationChart::AxisRange range = chart.widget.verticalRange();
    // The middle between the first two ticks' rows, rounded to a whole logical row, keeps the
    // strip away from grid lines. With the 0.25 shift and the 0.5 height the strip covers one
    // device row at ratio 1 and two at ratio 2.
    const qreal row = std::round((chart.widget.mapToPosition(0, range.ticks[0]).y() +
                                  chart.widget.mapToPosition(0, range.ticks[1]).y()) /
                                 2) +
                      0.25;
    // The expected green falls linearly from 255 at the top of the widget to 0 at its bottom, red
    // and blue staying 255: a row at 60.25 in the 155-high widget gives 255 × (1 − 0.389) ≈ 156.
    const int green = qRound(255 * (1 - row / chart.widget.height()));
    const int gradientPixels =
        pixelsIn(image, QRectF(plot.left() + 2, row, plot.width() - 4, 0.5),
                 [green](QColor c) { return near(c, QColor(255, green, 255), 6); });
    // The strip leaves two logical pixels at each side for the frame, and the lines may cross it,
    // so 80 % of one device row's width is enough; at ratio 2 the strip holds two rows, which
    // leaves room.
    QVERIFY2(gradientPixels > 0.8 * (plot.width() - 4) * dpr,
             qPrintable(QString::number(gradientPixels)));
}

void ChartTest::legendBoxAtTheRight_data() {
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("legend at ratio 1") << 1.0;
    QTest::newRow("legend at ratio 2") << 2.0;
}

void ChartTest::legendBoxAtTheRight() {
    QFETCH(qreal, dpr);
    Chart chart;
    chart.fill({0.3, -0.2, 0.1});
    const QImage image = chart.render(dpr);
    const QRect legend = chart.widget.legendArea();
    // The legend lies right of the plot and strictly inside the widget on every side; the tests
    // that add the plot's and the legend's pixel counts rely on the two not overlapping.
    QVERIFY(legend.left() > chart.widget.plotArea().right());
    QVERIFY(legend.right() < chart.widget.width());
    QVERIFY(legend.top() > 0 && legend.bottom() < chart.widget.height());

    // A sharp 1-px black border around the fill, at every ratio.
    const qreal middle = legend.center().y() + 0.25;
    // edge is one device pixel in logical units, 1 at ratio 1 and 0.5 at ratio 2. Samples at
    // left() + edge / 2 and left() + 1 − edge / 2 both hit black and left() + 1 + edge / 2 hits
    // the fill, so the left border is exactly one logical pixel wide at both ratios; right() is
    // the rect's last pixel column, black, with the fill just before it.
    const qreal edge = 1.0 / dpr;
    QCOMPARE(at(image, {legend.left() + edge / 2, middle}), QColor(Qt::black));
    QCOMPARE(at(image, {legend.left() + 1 - edge / 2, middle}), QColor(Qt::black));
    QCOMPARE(at(image, {legend.left() + 1 + edge / 2, middle}), LegendFill);
    QCOMPARE(at(image, {legend.right() + edge / 2, middle}), QColor(Qt::black));
    QCOMPARE(at(image, {legend.right() - edge / 2, middle}), LegendFill);
    QCOMPARE(at(image, {legend.center().x() + 0.25, legend.top() + edge / 2}), QColor(Qt::black));

    // Shrinking by one logical pixel per side drops the border. Over half of the remaining device
    // pixels must be exactly LegendFill, and more than 10 · dpr² of them must be strongly green,
    // with green above 200 and red and blue below 60.
    const QRectF inside = QRectF(legend).adjusted(1, 1, -1, -1);
    QVERIFY(pixelsIn(image, inside, [](QColor c) { return c == LegendFill; }) >
            inside.width() * inside.height() * dpr * dpr / 2);
    QVERIFY(pixelsIn(image, inside, [](QColor c) {
                return c.green() > 200 && c.red() < 60 && c.blue() < 60;
            }) > 10 * dpr * dpr);
    // Each series' short line, one under the other in the order added.
    const auto rowsOf = [&](QColor colour) {
        QList<int> rows;
        // Scans the inside device row by device row and keeps each row holding at least 8 logical
        // pixels' width (8 · dpr device pixels) of exactly that colour. Rows come out in ascending
        // order, so the first and last are the top and bottom of that series' sample line.
        for (int y = qCeil(inside.top() * dpr); y < inside.bottom() * dpr; ++y) {
            if (pixelsIn(image, QRectF(inside.left(), y / dpr, inside.width(), 1 / dpr),
                         [colour](QColor c) { return c == colour; }) >= 8 * dpr)
                rows.append(y);
        }
        return rows;
    };
    const QList<int> first = rowsOf(Series1Color);
    const QList<int> second = rowsOf(Series2Color);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // Every row of the first series' line lies above every row of the second's: the legend stacks
    // them in the order they were added.
    QVERIFY(first.constLast() < second.constFirst());
}

void ChartTest::linesInTheirColoursAtTheirPoints_data() {
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QList<qreal>>("values");
    QTest::newRow("zigzag at ratio 1") << 1.0 << QList<qreal>{0.3, -0.2, 0.1, -0.4, 0.2};
    QTest::newRow("zigzag at ratio 2") << 2.0 << QList<qreal>{0.3, -0.2, 0.1, -0.4, 0.2};
    QTest::newRow("ten large deviations at ratio 2")
        << 2.0 << QList<qreal>{12.5, -30, 4, 18, -7.5, 22, -16, 3, -1, -5.5};
}

void ChartTest::linesInTheirColoursAtTheirPoints() {
    QFETCH(qreal, dpr);
    QFETCH(QList<qreal>, values);
    Chart chart;
    chart.fill(values);
    const QImage image = chart.render(dpr);
    // The axes chosen in Chart's constructor are reported back for each series.
    QCOMPARE(chart.widget.horizontalAxisOf(chart.deviations), Axis::Top);
    QCOMPARE(chart.widget.horizontalAxisOf(chart.zeroLine), Axis::Bottom);

    // Every point of the deviations lies on a pixel of their colour.
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A 3 × 3 logical square around the mapped point, with a tolerance of 24 per channel, lets
        // antialiased line pixels count at both ratios.
        const QPointF point = chart.widget.mapToPosition(i, values[i]);
        const QRectF around(point - QPointF(1.5, 1.5), QSizeF(3, 3));
        QVERIFY2(pixelsIn(image, around, [](QColor c) { return near(c, Series1Color, 24); }) > 0,
                 qPrintable(QStringLiteral("point %1").arg(i)));
    }
    // The zero line is a level yellow band across the plot, two pixels thick and sharp; the
    // deviations cross it here and there.
    const QRectF plot = chart.widget.plotArea();
    // The band is two logical pixels high, starting one above the zero's row; over 85 % of its
    // device pixels must be exactly yellow, which a sloping or blurred line would not give.
    const qreal zero = chart.widget.mapToPosition(0, 0).y();
    const QRectF band(plot.left(), zero - 1, plot.width(), 2);
    const int yellow = pixelsIn(image, band, [](QColor c) { return c == Series2Color; });
    QVERIFY2(yellow > 0.85 * band.width() * band.height() * dpr * dpr,
             qPrintable(QString::number(yellow)));
    // The full widget height over the plot's width. The count equals yellow only if no exact
    // yellow pixel lies in that column outside the band, so the zero line is level and nothing
    // else there uses its colour; the legend's yellow sample lies right of the plot, outside this
    // column.
    const QRectF rest = QRectF(plot.left(), 0, plot.width(), chart.widget.height());
    QCOMPARE(pixelsIn(image, rest, [](QColor c) { return c == Series2Color; }), yellow);
    // Fitted, both lines stay inside the plot; only the legend shows their colours elsewhere.
    const auto seriesColour = [](QColor c) {
        return near(c, Series1Color, 24) || near(c, Series2Color, 24);
    };
    // Plot and legend do not overlap, so their counts add without counting a pixel twice. Equality
    // with the whole widget's count means no series-coloured pixel lies anywhere else, in axis
    // labels or margins, while the points are fitted.
    QCOMPARE(pixelsIn(image, plot, seriesColour) +
                 pixelsIn(image, chart.widget.legendArea(), seriesColour),
             pixelsIn(image, chart.widget.rect(), seriesColour));
    // The axes around the plot carry their labels: dark text above and below it.
    const QRectF above(plot.left(), 0, plot.width(), plot.top() - 3);
    // Both bands keep three logical pixels off the plot's edge so the frame and lines at the edge
    // stay out; each must hold more than 10 · dpr² dark pixels, with an HSV value below 90.
    const QRectF below(plot.left(), plot.bottom() + 3, plot.width(),
                       chart.widget.height() - plot.bottom() - 3);
    for (const QRectF &band : {above, below})
        QVERIFY(pixelsIn(image, band, [](QColor c) { return c.value() < 90; }) > 10 * dpr * dpr);
}

void ChartTest::pointBeyondTheAxisStillDrawn_data() {
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<qreal>("value");
    QTest::newRow("just above the axis at ratio 1") << 1.0 << 1.3;
    QTest::newRow("just below the axis at ratio 2") << 2.0 << -1.3;
    QTest::newRow("far beyond the widget at ratio 2") << 2.0 << 1e9;
}

// With the range fixed at −1 … 1 the middle point lies off the axis. The check counts
// series-coloured pixels in the strip between the plot and the widget's edge on that side, above
// for a positive value and below for a negative one; more than 4 · dpr² of them means the line is
// drawn beyond the plot, even when the point maps far outside the widget. Only the deviations are
// filled; the zero line stays empty.
void ChartTest::pointBeyondTheAxisStillDrawn() {
    QFETCH(qreal, dpr);
    QFETCH(qreal, value);
    Chart chart;
    chart.widget.setFixedVerticalRange(-1, 1);
    chart.deviations->replace({{0, 0}, {1, value}, {2, 0}});
    const QImage image = chart.render(dpr);
    const QRectF plot = chart.widget.plotArea();
    const QRectF outside = value > 0 ? QRectF(0, 0, chart.widget.width(), plot.top())
                                     : QRectF(0, plot.bottom(), chart.widget.width(),
                                              chart.widget.height() - plot.bottom());
    QVERIFY(pixelsIn(image, outside, [](QColor c) { return near(c, Series1Color, 24); }) >
            4 * dpr * dpr);
}

void ChartTest::emptyChartHasFrameAndLegendOnly_data() {
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("never filled at ratio 1") << 1.0 << false;
    QTest::newRow("emptied at ratio 2") << 2.0 << true;
}

// The emptied row renders once with points before both series are cleared, so the second render
// shows a chart that had points; the other row never had any.
void ChartTest::emptyChartHasFrameAndLegendOnly() {
    QFETCH(qreal, dpr);
    QFETCH(bool, emptied);
    Chart chart;
    if (emptied) {
        chart.fill({0.3, -0.2, 0.1});
        chart.render(dpr);
        chart.deviations->clear();
        chart.zeroLine->clear();
    }
    const QImage image = chart.render(dpr);
    const QRect legend = chart.widget.legendArea();
    const auto seriesColour = [](QColor c) {
        return near(c, Series1Color, 24) || near(c, Series2Color, 24);
    };
    // With no points, every series-coloured pixel must lie in the legend, which still shows its
    // fill.
    const int all = pixelsIn(image, chart.widget.rect(), seriesColour);
    QCOMPARE(pixelsIn(image, legend, seriesColour), all);
    QVERIFY(pixelsIn(image, legend, [](QColor c) { return c == LegendFill; }) > 0);
    // The frame: a dark line down the left side of the plot and along its bottom.
    const QRectF plot = chart.widget.plotArea();
    const auto dark = [](QColor c) { return c.value() < 100; };
    // A one-logical-pixel column at the plot's left edge holds height · dpr² device pixels at
    // most; at least (height − 1) · dpr² of them must be dark, a slack of one logical pixel. The
    // row along the plot's last logical pixel is checked the same way.
    QVERIFY(pixelsIn(image, QRectF(plot.left(), plot.top(), 1, plot.height()), dark) >=
            (plot.height() - 1) * dpr * dpr);
    QVERIFY(pixelsIn(image, QRectF(plot.left(), plot.bottom() - 1, plot.width(), 1), dark) >=
            (plot.width() - 1) * dpr * dpr);
}

void ChartTest::verticalAxisFitsPointsWithRoundTicks_data() {
    QTest::addColumn<QList<qreal>>("values");
    QTest::newRow("no points") << QList<qreal>{};
    QTest::newRow("deviations of tenths") << QList<qreal>{0.3, -0.2, 0.1, -0.1, 0.2, -0.3};
    QTest::newRow("all above zero") << QList<qreal>{0.07, 0.05, 0.09};
    QTest::newRow("all zero") << QList<qreal>{0, 0, 0, 0};
    QTest::newRow("large") << QList<qreal>{1250, -3480.5, 910};
    QTest::newRow("tiny") << QList<qreal>{3.2e-7, -1.1e-7, 0.4e-7};
    QTest::newRow("subnormal") << QList<qreal>{-1e-310, 0, 1e-310};
}

void ChartTest::verticalAxisFitsPointsWithRoundTicks() {
    QFETCH(QList<qreal>, values);
    Chart chart;
    chart.fill(values);
    const DeviationChart::AxisRange range = chart.widget.verticalRange();
    // Zero must lie strictly inside the range in every row, even with no points, with all points
    // zero or all positive, and each value strictly between min and max, never on an end tick.
    QVERIFY(range.min < 0 && range.max > 0);
    for (qreal y : values)
        QVERIFY(range.min < y && y < range.max);
    QCOMPARE(range.ticks.constFirst(), range.min);
    QCOMPARE(range.ticks.constLast(), range.max);
    // Three to eleven ticks, the first and last at the range's ends, one label per tick.
    QVERIFY(range.ticks.size() >= 3 && range.ticks.size() <= 11);
    QCOMPARE(range.labels.size(), range.ticks.size());
    const qreal step = range.ticks[1] - range.ticks[0];
    // Splits the step into a mantissa and a power of ten. The 1e-9 added to the logarithm keeps a
    // power-of-ten step whose double lies a hair below it from being scaled one decade too low.
    // Step 0.05 gives scale 0.01 and mantissa 5; step 2000 gives scale 1000 and mantissa 2.
    const qreal scale = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const qreal mantissa = step / scale;
    QVERIFY2(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
                 std::abs(mantissa - 5) < 1e-6,
             qPrintable(QString::number(step)));
    for (qsizetype i = 0; i < range.ticks.size(); ++i) {
        const qreal tick = range.ticks[i];
        // A tick is the double nearest to a short decimal, and its label reads back as it.
        const QString digits = QString::number(tick, 'g', QLocale::FloatingPointShortest)
                                   .remove(QRegularExpression(QStringLiteral("e.*|\\.|-")))
                                   .remove(QRegularExpression(QStringLiteral("^0+|0+$")));
        // digits is the tick's shortest text with exponent, point and sign removed, then its
        // leading and trailing zeros: −3.5e-07 gives "35", 0.25 gives "25", 2000 gives "2". Two
        // digits at most means each tick is a short decimal.
        QVERIFY2(digits.size() <= 2, qPrintable(QString::number(tick, 'g', 17)));
        // Labels carry no full stop, and each reads back through StrToFloat as exactly the tick's
        // double.
        QVERIFY(!range.labels[i].contains(u'.'));
        QCOMPARE(static_cast<double>(StrToFloat(range.labels[i].toStdString())), tick);
        // Consecutive ticks differ by the first step within a relative 1e-9, so the spacing is
        // even all along.
        if (i > 0)
            QVERIFY(std::abs(tick - range.ticks[i - 1] - step) < step * 1e-9);
    }
}

void ChartTest::verticalAxisFitsAnyFiniteRange_data() {
    constexpr qreal Largest = std::numeric_limits<qreal>::max();
    constexpr qreal Smallest = std::numeric_limits<qreal>::denorm_min();
    QTest::addColumn<QList<qreal>>("values");
    QTest::newRow("readings 1e-310, 2e-310, 3e-310") << QList<qreal>{-1e-310, 0, 1e-310};
    QTest::newRow("smallest subnormals") << QList<qreal>{-2 * Smallest, Smallest, 3 * Smallest};
    QTest::newRow("below the smallest normal")
        << QList<qreal>{2e-308, -1.5e-308, std::numeric_limits<qreal>::min()};
    QTest::newRow("near the largest double") << QList<qreal>{1.7e308, -1.6e308, 0.5e308};
    QTest::newRow("the largest doubles") << QList<qreal>{Largest, -Largest, 0};
    QTest::newRow("largest above zero") << QList<qreal>{Largest, 0.9 * Largest};
    QTest::newRow("tiny beside huge") << QList<qreal>{1e-300, -1e300, 4e299};
}

// Unlike the rounded-tick test, this one asks only for a usable axis at the extremes of double:
// finite ends in order, at least two strictly increasing ticks inside them, and each label reading
// back exactly.
void ChartTest::verticalAxisFitsAnyFiniteRange() {
    QFETCH(QList<qreal>, values);
    Chart chart;
    chart.fill(values);
    const DeviationChart::AxisRange range = chart.widget.verticalRange();
    QVERIFY(std::isfinite(range.min) && std::isfinite(range.max) && range.min < range.max);
    QVERIFY(range.ticks.size() >= 2);
    QCOMPARE(range.labels.size(), range.ticks.size());
    for (qsizetype i = 0; i < range.ticks.size(); ++i) {
        const qreal tick = range.ticks[i];
        QVERIFY2(range.min <= tick && tick <= range.max, qPrintable(range.labels[i]));
        QVERIFY(i == 0 || tick > range.ticks[i - 1]);
        QCOMPARE(static_cast<double>(StrToFloat(range.labels[i].toStdString())), tick);
    }
    // Every point and the zero line lie on the plot, in the order of their values, and they
    // spread over it as the points of any range do: fitted, the ticks may add a step at
    // either end, so that they cover a quarter of its height at least.
    const QRectF plot = chart.widget.plotArea();
    // Zero joins the values because the zero line is drawn too.
    QList<qreal> all = values;
    all.append(0);
    qreal topRow = plot.bottom();
    qreal bottomRow = plot.top();
    // Each value's row must lie within the plot, and any smaller value must map to the same row or
    // a lower one, that is a larger y. The nested loop checks every pair, at most four values
    // here.
    for (qreal y : all) {
        const qreal row = chart.widget.mapToPosition(0, y).y();
        QVERIFY2(plot.top() <= row && row <= plot.bottom(),
                 qPrintable(QStringLiteral("%1 at row %2").arg(y).arg(row)));
        for (qreal other : all) {
            if (other < y)
                QVERIFY(chart.widget.mapToPosition(0, other).y() >= row);
        }
        topRow = std::min(topRow, row);
        bottomRow = std::max(bottomRow, row);
    }
    QVERIFY2(bottomRow - topRow >= plot.height() / 4,
             qPrintable(QStringLiteral("rows %1 to %2").arg(topRow).arg(bottomRow)));
}

void ChartTest::horizontalAxesNumberThePoints_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<qreal>("last");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("no points") << 0 << 1.0 << QStringList{"0", "1"};
    QTest::newRow("one point") << 1 << 1.0 << QStringList{"0", "1"};
    QTest::newRow("three points") << 3 << 2.0 << QStringList{"0", "1", "2"};
    QTest::newRow("ten points") << 10 << 9.0
                                << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
}

// Each row fills count points of 0.5. The range runs from 0 to the last index, but with zero or
// one point it still spans 0 … 1, and the labels are the whole numbers from min to max.
void ChartTest::horizontalAxesNumberThePoints() {
    QFETCH(int, count);
    QFETCH(qreal, last);
    QFETCH(QStringList, labels);
    Chart chart;
    chart.fill(QList<qreal>(count, 0.5));
    const DeviationChart::AxisRange range = chart.widget.horizontalRange();
    QCOMPARE(range.min, 0.0);
    QCOMPARE(range.max, last);
    QCOMPARE(range.labels, labels);
}

void ChartTest::seriesNumbersItsPoints_data() {
    QTest::addColumn<QList<QPointF>>("replaced");
    QTest::addColumn<QList<qreal>>("appended");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::newRow("appended from zero") << QList<QPointF>{} << QList<qreal>{0.5, -1, 2}
                                        << QList<QPointF>{{0, 0.5}, {1, -1}, {2, 2}};
    QTest::newRow("replaced whatever X it is given")
        << QList<QPointF>{{10, 0.25}, {30, -0.75}, {20, 0}} << QList<qreal>{}
        << QList<QPointF>{{0, 0.25}, {1, -0.75}, {2, 0}};
    QTest::newRow("appended after a replace") << QList<QPointF>{{0, 1}, {1, 2}} << QList<qreal>{3}
                                              << QList<QPointF>{{0, 1}, {1, 2}, {2, 3}};
}

// replace renumbers the points from 0 in the order given, keeping their Y: (10, 0.25), (30,
// −0.75), (20, 0) become X 0, 1, 2. append adds at the next index after the existing points, so
// one append after two replaced points lands at X 2. The zero line is untouched, series() lists
// both in the order added, and clear leaves no points.
void ChartTest::seriesNumbersItsPoints() {
    QFETCH(QList<QPointF>, replaced);
    QFETCH(QList<qreal>, appended);
    QFETCH(QList<QPointF>, points);
    Chart chart;
    chart.deviations->replace(replaced);
    for (qreal y : appended)
        chart.deviations->append(y);
    QCOMPARE(chart.deviations->points(), points);
    QCOMPARE(chart.deviations->count(), points.size());
    QCOMPARE(chart.deviations->at(points.size() - 1), points.constLast());
    QCOMPARE(chart.zeroLine->count(), 0);
    QCOMPARE(chart.widget.series(), (QList<ChartSeries *>{chart.deviations, chart.zeroLine}));
    chart.deviations->clear();
    QCOMPARE(chart.deviations->points(), QList<QPointF>{});
}

void ChartTest::oneSignalAndOnePaintPerChange_data() {
    QTest::addColumn<bool>("filledBefore");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<int>("paints");
    QTest::newRow("replace of ten points") << false << "replace" << 1 << 1;
    QTest::newRow("ten appends in a row") << false << "append" << 10 << 1;
    QTest::newRow("clear of a filled series") << true << "clear" << 1 << 1;
    QTest::newRow("clear of an empty series") << false << "clear" << 0 << 0;
}

// The counter is installed before the widget is shown, and reset only after the first paint plus
// another 20 ms, so paints caused by showing do not count towards the change.
void ChartTest::oneSignalAndOnePaintPerChange() {
    QFETCH(bool, filledBefore);
    QFETCH(QString, change);
    QFETCH(int, emitted);
    QFETCH(int, paints);
    Chart chart;
    if (filledBefore)
        chart.fill({0.3, -0.2, 0.1});
    int painted = 0;
    // Counts paint events reaching the widget and returns false, so each event still goes on to
    // the chart.
    struct PaintCounter : QObject {
        int *count;
        explicit PaintCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&painted);
    chart.widget.installEventFilter(&counter);
    chart.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart.widget));
    QTRY_VERIFY(painted > 0);
    QTest::qWait(20);
    painted = 0;

    // The spy attaches after the fill and the first paints, so it sees only this change's signals.
    QSignalSpy changed(chart.deviations, &ChartSeries::changed);
    const QList<qreal> ten{0.1, -0.2, 0.3, -0.4, 0.5, -0.6, 0.7, -0.8, 0.9, -1.0};
    if (change == QLatin1String("replace")) {
        QList<QPointF> points;
        for (qreal y : ten)
            points.append({static_cast<qreal>(points.size()), y});
        chart.deviations->replace(points);
    } else if (change == QLatin1String("append")) {
        for (qreal y : ten)
            chart.deviations->append(y);
    } else {
        chart.deviations->clear();
    }
    // Signals are counted right after the change, while painted must still be 0: the repaint comes
    // later, from the event loop. Ten appends emit ten signals yet cause one paint; clearing an
    // empty series emits nothing and paints nothing.
    QCOMPARE(changed.count(), emitted);
    QCOMPARE(painted, 0);
    if (paints > 0)
        QTRY_COMPARE(painted, paints);
    // After the expected paints, another 50 ms must bring no further paint.
    QTest::qWait(50);
    QCOMPARE(painted, paints);
}

void ChartTest::describesPointsInWords_data() {
    QTest::addColumn<QList<qreal>>("deviations");
    QTest::addColumn<QList<qreal>>("zeros");
    QTest::addColumn<QString>("description");
    QTest::newRow("both series")
        << QList<qreal>{0.3, -0.25} << QList<qreal>{0, 0}
        << QStringLiteral("(x - <x>) — опыт 1: 0,3; опыт 2: -0,25. <x> — опыт 1: 0; опыт 2: 0.");
    QTest::newRow("four significant digits")
        << QList<qreal>{1.23456, -0.000123456, 12345.6} << QList<qreal>{}
        << QStringLiteral("(x - <x>) — опыт 1: 1,235; опыт 2: -0,0001235; опыт 3: 1,235E4.");
    QTest::newRow("only the second series")
        << QList<qreal>{} << QList<qreal>{0} << QStringLiteral("<x> — опыт 1: 0.");
    QTest::newRow("no points") << QList<qreal>{} << QList<qreal>{} << QStringLiteral("Точек нет.");
}

void ChartTest::describesPointsInWords() {
    QFETCH(QList<qreal>, deviations);
    QFETCH(QList<qreal>, zeros);
    QFETCH(QString, description);
    Chart chart;
    // The single point put in first makes the later clear a real change, so even the no-points row
    // produces a description event.
    chart.deviations->replace({{0, 9}});
    chart.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart.widget));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&chart.widget);
    QVERIFY(accessible);
    // The accessible name is fixed text, independent of the points.
    QCOMPARE(accessible->text(QAccessible::Name),
             QStringLiteral("График разброса результатов измерений"));

    // Events are cleared before each step so that descriptionEvents() shows only what that step
    // caused.
    AccessibilityEvents::events().clear();
    chart.deviations->clear();
    for (qreal y : deviations)
        chart.deviations->append(y);
    for (qreal y : zeros)
        chart.zeroLine->append(y);
    // The description names each non-empty series in the order added and numbers its points from
    // 1, with a comma decimal and four significant digits, switching to an E exponent for 12345.6
    // (1,235E4); a series without points is left out. The last description event must carry the
    // same text the interface reports now, for the chart widget itself.
    QCOMPARE(accessible->text(QAccessible::Description), description);
    QVERIFY(!descriptionEvents().isEmpty());
    QCOMPARE(descriptionEvents().constLast(),
             (std::pair<QObject *, QString>(&chart.widget, description)));

    AccessibilityEvents::events().clear();
    chart.deviations->clear();
    chart.zeroLine->clear();
    const QString none = QStringLiteral("Точек нет.");
    QCOMPARE(accessible->text(QAccessible::Description), none);
    // Clearing what is already empty changes nothing and tells nothing.
    if (description == none) {
        QVERIFY(descriptionEvents().isEmpty());
    } else {
        QVERIFY(!descriptionEvents().isEmpty());
        QCOMPARE(descriptionEvents().constLast(),
                 (std::pair<QObject *, QString>(&chart.widget, none)));
    }
}

void ChartTest::neverTakesFocus_data() {
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab passes over the chart") << false;
    QTest::newRow("Shift+Tab passes over the chart") << true;
}

void ChartTest::neverTakesFocus() {
    QFETCH(bool, backwards);
    QWidget window;
    // The layout reparents before, chart and after to window, so window's destruction deletes them
    // at the end of the test.
    auto *layout = new QHBoxLayout(&window);
    auto *before = new QLineEdit;
    auto *chart = new DeviationChart;
    auto *after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(chart);
    layout->addWidget(after);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QLineEdit *from = backwards ? after : before;
    QLineEdit *to = backwards ? before : after;
    from->setFocus();
    QTRY_VERIFY(from->hasFocus());
    // One Tab, or Shift+Tab, from one field must land on the other, so the chart between them is
    // not in the focus chain.
    QTest::keyClick(from, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QTRY_VERIFY(to->hasFocus());
    // A click on the chart must neither give it focus nor take focus from the field that had it.
    QTest::mouseClick(chart, Qt::LeftButton);
    QVERIFY(!chart->hasFocus());
    QVERIFY(to->hasFocus());
}

// QTEST_MAIN creates the application object the widgets need and runs the private slots in
// declaration order, each once per data row.
QTEST_MAIN(ChartTest)
#include "tst_chart.moc"
