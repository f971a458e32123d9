// Start-up probe: the bare window holding one chart view, to tell the cost of Qt Charts (the
// library and its first chart) apart from the cost of the program's own window.

#include "bench/FirstFrame.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QVBoxLayout>

int main(int argc, char *argv[]) {
    const long long start = bench::processStartNs(argc, argv);
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare with chart"));
    window.resize(752, 435);
    auto *chart = new QChart;
    auto *series = new QLineSeries(chart);
    chart->addSeries(series);
    chart->createDefaultAxes();
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QChartView(chart, &window));
    bench::FirstFrameProbe probe(&window, start);
    window.show();
    return QApplication::exec();
}
