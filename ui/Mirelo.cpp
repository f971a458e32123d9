// The program: one window and its message loop.

#include "ui/ErrorBox.h"
#include "ui/UInaccur.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);

    TMainForm MainForm;
    const QStringList arguments = QApplication::arguments();
    const qsizetype snapshot = arguments.indexOf(QStringLiteral("--snapshot"));
    if (snapshot > 0 && snapshot + 1 < arguments.size()) {
        // Without a display, `make run` shows the window as a picture after a calculation.
        MainForm.show();
        QApplication::processEvents();
        MainForm.Step3->trigger();
        QApplication::processEvents();
        const bool saved = MainForm.saveSnapshot(arguments.at(snapshot + 1));
        if (!saved)
            std::fprintf(stderr, "mirelo: could not write %s\n",
                         qPrintable(arguments.at(snapshot + 1)));
        return saved ? 0 : 1;
    }
    MainForm.show();
    return QApplication::exec();
}
