// The program: the floating-point unit, then the command line or one window and its loop.

#include "window/Program.h"

#include "calc/Rules.h"
#include "cli/CommandLine.h"
#include "cli/WorkOutput.h"
#include "platform/Platform.h"
#include "widgets/ErrorBox.h"
#include "widgets/Translations.h"
#include "window/Recovery.h"
#include "window/UInaccur.h"
#include "window/WorkFileMethods.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Messages on standard error in UTF-8, whatever the locale says.
void complain(const QString &message) {
    const QByteArray bytes = (message + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// The work file given to open (the command line has let no other positional argument through),
// or an empty text.
QString workFileArgument(const QStringList &arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == u"--snapshot")
            ++i;
        else if (IsWorkFileArgument(arguments.at(i)))
            return arguments.at(i);
    }
    return {};
}

// Without a display, `make run` shows the window as a picture after a calculation on the
// demonstration readings, or on the work given with it.
int saveSnapshot(TMainForm &MainForm, const QString &path, const QString &work) {
    if (!work.isEmpty()) {
        try {
            MainForm.Files->load(work);
        } catch (const std::exception &e) {
            complain(WithFullStop(MessageOf(e)));
            return 1;
        }
        // No one is there to close an error box: what stops the work's calculation is said
        // on standard error, and the picture shows the window as it is then.
        ErrorBox::setPresenter(
            [](QWidget *, const QString &, const QString &text) { complain(text); });
    }
    MainForm.show();
    QApplication::processEvents();
    MainForm.Step3->trigger();
    // The chart and the caption lay themselves out on the next pass of the event loop.
    QApplication::processEvents();
    try {
        MainForm.saveSnapshot(path);
    } catch (const std::exception &e) {
        complain(WithFullStop(MessageOf(e)));
        return 1;
    }
    return 0;
}

bool hasArgument(int argc, char **argv, const char *name) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return true;
    }
    return false;
}

// A platform was asked for, in the environment or by Qt's own argument.
bool platformChosen(int argc, char **argv) {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || hasArgument(argc, argv, "-platform");
}

const QString HowToGetThePicture =
    QStringLiteral("Картинку окна после демонстрационного расчёта можно получить и без дисплея: "
                   "mirelo --snapshot mirelo.png");

// Qt ends the process when no platform can be opened (a display that is named but cannot be
// reached, say over ssh); the user is told why in Russian instead of seeing an abort.
QtMessageHandler qtHandler = nullptr;
bool snapshotAsked = false;

void platformFailure(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtFatalMsg) {
        qtHandler(type, context, message);
        return;
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString instead =
        snapshotAsked ? QStringLiteral("Без дисплея картинка рисуется в памяти: запустите "
                                       "mirelo --snapshot с QT_QPA_PLATFORM=offscreen")
                      : HowToGetThePicture;
    complain(
        QStringLiteral("Не удалось открыть окно: нет связи с дисплеем%1. %2.")
            .arg(display.isEmpty() ? QString() : QStringLiteral(" «%1»").arg(display), instead));
    std::_Exit(1);
}

} // namespace

int RunProgram(int argc, char *argv[]) {
    Platform::setFloatingPointUnit();
    Platform::prepareConsoleOutput();
    // The command line answers before any window exists, so it needs no display.
    if (const std::optional<int> exitCode = RunCommandLine(argc, argv))
        return *exitCode;
    snapshotAsked = hasArgument(argc, argv, "--snapshot");
    if (!Platform::hasDisplay() && !platformChosen(argc, argv)) {
        if (!snapshotAsked) {
            complain(QStringLiteral("Mirelo — программа с окном, а дисплея нет (не заданы DISPLAY "
                                    "и WAYLAND_DISPLAY). %1.")
                         .arg(HowToGetThePicture));
            return 1;
        }
        // The picture needs no screen: it is drawn in memory.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qtHandler = qInstallMessageHandler(platformFailure);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    // The title of every error box and the program's name; not a display name, which Qt would
    // append to the window's caption.
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setDesktopFileName(QStringLiteral("org.example.mirelo"));
    InstallRussianQtTranslation(&app);

    TMainForm MainForm;
    const QStringList arguments = QApplication::arguments();
    const qsizetype snapshot = arguments.indexOf(QStringLiteral("--snapshot"));
    const QString work = workFileArgument(arguments);
    if (snapshot > 0 && snapshot + 1 < arguments.size())
        return saveSnapshot(MainForm, arguments.at(snapshot + 1), work);
    MainForm.show();
    // Asked once the window is up, so that the question stands over it. The recovery is the
    // window's child: its file goes with the window, after the close that ended the loop.
    (new WorkRecovery(&MainForm))->offerLeftOver();
    // Once the window is up, so that a file that cannot be read has its box over the window.
    if (!work.isEmpty())
        QTimer::singleShot(0, &MainForm, [&MainForm, work] { MainForm.openWork(work); });
    return QApplication::exec();
}
