// Start-up probe: the bare window with the Qt Charts library loaded but no chart made, to
// tell the library's load apart from building and painting the first chart.

#include "bench/FirstFrame.h"

#include <QChart>

int main(int argc, char *argv[]) {
    const long long start = bench::processStartNs(argc, argv);
    QApplication app(argc, argv);

    // A reference into the library keeps it among the program's needed libraries.
    const QMetaObject *charts = &QChart::staticMetaObject;
    QWidget window;
    window.setWindowTitle(QString::fromLatin1(charts->className()));
    window.resize(752, 435);
    bench::FirstFrameProbe probe(&window, start);
    window.show();
    return QApplication::exec();
}
