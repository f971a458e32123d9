// Start-up probe: the text window, a bare window of the program's size with one label in the
// default font. A bare window never loads a font, so this is the yardstick for any window
// that draws text.

#include "bench/FirstFrame.h"

#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char *argv[]) {
    const long long start = bench::processStartNs(argc, argv);
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Text"));
    window.resize(752, 435);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Расчет погрешностей"), &window));
    bench::FirstFrameProbe probe(&window, start);
    window.show();
    return QApplication::exec();
}
