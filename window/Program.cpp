// The program: the floating-point unit, then the command line or one window and its loop.

#include "window/Program.h"

#include "cli/CommandLine.h"
#include "platform/Platform.h"
#include "widgets/ErrorBox.h"
#include "widgets/Translations.h"
#include "window/UInaccur.h"

#include <QApplication>

#include <cstdio>

namespace {

// Without a display, `make run` shows the window as a picture after a calculation on the
// demonstration readings.
int saveSnapshot(TMainForm &MainForm, const QString &path) {
    MainForm.show();
    QApplication::processEvents();
    MainForm.Step3->trigger();
    // The chart and the caption lay themselves out on the next pass of the event loop.
    QApplication::processEvents();
    if (!MainForm.saveSnapshot(path)) {
        std::fprintf(stderr, "mirelo: could not write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

} // namespace

int RunProgram(int argc, char *argv[]) {
    Platform::setFloatingPointUnit();
    Platform::prepareConsoleOutput();
    // The command line answers before any window exists, so it needs no display.
    if (const std::optional<int> exitCode = RunCommandLine(argc, argv))
        return *exitCode;
    QApplication app(argc, argv);
    // The title of every error box and the program's name; not a display name, which Qt would
    // append to the window's caption.
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setDesktopFileName(QStringLiteral("org.example.mirelo"));
    InstallRussianQtTranslation(&app);

    TMainForm MainForm;
    const QStringList arguments = QApplication::arguments();
    const qsizetype snapshot = arguments.indexOf(QStringLiteral("--snapshot"));
    if (snapshot > 0 && snapshot + 1 < arguments.size())
        return saveSnapshot(MainForm, arguments.at(snapshot + 1));
    MainForm.show();
    return QApplication::exec();
}
