// Start-up probe: a bare Qt Widgets window of the program's size, the yardstick.

#include "bench/FirstFrame.h"

int main(int argc, char *argv[]) {
    const long long start = bench::processStartNs(argc, argv);
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(752, 435);
    bench::FirstFrameProbe probe(&window, start);
    window.show();
    return QApplication::exec();
}
