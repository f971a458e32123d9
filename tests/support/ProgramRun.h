#pragma once
// The program run as a process, as a shell runs it: its standard input given, then its exit
// code and both output streams read back, lines ending in LF.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// No display of any kind: a window, or even a GUI application, could not start here.
inline QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Waits for a started `process`, given `input` on its standard input; a process that does not
// start or end in time gets exit code -1.
inline Run finishRun(QProcess &process, const QByteArray &input = {}) {
    Run result;
    if (!process.waitForStarted(30000))
        return result;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    // A Windows program's text streams end their lines in CR LF, as the system's own do.
    const auto text = [](const QByteArray &bytes) {
        return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    result.out = text(process.readAllStandardOutput());
    result.err = text(process.readAllStandardError());
    return result;
}
