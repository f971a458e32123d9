#pragma once
// A PDF read back with poppler's command-line tools, as a user's viewer would show it.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace PdfText {

// What `tool` prints for `arguments`, run as an ordinary child process.
inline QString runChild(const QString &tool, const QStringList &arguments, QString *error) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error =
            tool + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

#ifdef Q_OS_WIN
// Under Wine the tools are the Linux ones. A Windows program starts a Unix program there only
// detached: it gets no process handle to wait on, and the program's standard streams reach
// files but not pipes. So /bin/sh runs the tool in a folder of its own, its output and errors
// into files and then its exit status into a file that appears whole, which is waited for.
// Every argument that names a file is handed over as a copy in that folder under a plain
// name, which Wine converts whatever the Unix side's locale. Nothing when not under Wine.
inline std::optional<QString> runUnderWine(const QString &tool, const QStringList &arguments,
                                           QString *error) {
    // Wine's conversions between Windows and Unix file names, which only Wine's kernel32 has;
    // both answer in memory of the process heap.
    using UnixName = char *(*)(const wchar_t *);
    using DosName = wchar_t *(*)(const char *);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    const auto dosName = reinterpret_cast<DosName>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (!unixName || !dosName)
        return std::nullopt;
    const auto fail = [&](const QString &why) {
        *error = tool + QStringLiteral(" failed: ") + why;
        return QString();
    };

    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("no folder to run in"));
    char *folderName =
        unixName(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(work.path()).utf16()));
    wchar_t *shellName = dosName("/bin/sh");
    const QString folder = folderName ? QString::fromUtf8(folderName) : QString();
    const QString shell = shellName ? QString::fromWCharArray(shellName) : QString();
    HeapFree(GetProcessHeap(), 0, folderName);
    HeapFree(GetProcessHeap(), 0, shellName);
    if (folder.isEmpty() || shell.isEmpty())
        return fail(QStringLiteral("no Unix name for ") + work.path());

    QStringList command{QStringLiteral("-c"),
                        QStringLiteral("cd \"$1\" && shift && \"$@\" >out 2>err;"
                                       " echo $? >status.part && mv status.part status"),
                        QStringLiteral("sh"), folder, tool};
    int copies = 0;
    for (const QString &argument : arguments) {
        if (!QFileInfo(argument).isFile()) {
            command << argument;
            continue;
        }
        const QString copy =
            QStringLiteral("input%1.%2").arg(++copies).arg(QFileInfo(argument).suffix());
        if (!QFile::copy(argument, work.filePath(copy)))
            return fail(QStringLiteral("cannot copy ") + argument);
        command << copy;
    }
    if (!QProcess::startDetached(shell, command))
        return fail(QStringLiteral("cannot start ") + shell);
    const QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(work.filePath(QStringLiteral("status")))) {
        if (deadline.hasExpired())
            return fail(QStringLiteral("did not finish"));
        QThread::msleep(10);
    }
    const auto contents = [&](const QString &name) {
        QFile file(work.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    if (contents(QStringLiteral("status")).trimmed() != "0")
        return fail(QString::fromUtf8(contents(QStringLiteral("err"))));
    return QString::fromUtf8(contents(QStringLiteral("out")));
}
#endif

// What `tool` prints for `arguments`; empty, with the failure in `error`, when it fails.
inline QString run(const QString &tool, const QStringList &arguments, QString *error) {
#ifdef Q_OS_WIN
    if (const std::optional<QString> output = runUnderWine(tool, arguments, error))
        return *output;
#endif
    return runChild(tool, arguments, error);
}

// The page's text lines as `pdftotext -layout` lays them out, runs of spaces made one and
// blank lines left out.
inline QStringList lines(const QString &path, QString *error) {
    QStringList result;
    const QString text = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-layout"), path, QStringLiteral("-")}, error);
    for (const QString &line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            result << line.simplified();
    }
    return result;
}

// The number after "Pages:" in pdfinfo's answer; -1 when there is none.
inline int pages(const QString &path, QString *error) {
    const QString info = run(QStringLiteral("pdfinfo"), {path}, error);
    for (const QString &line : info.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

} // namespace PdfText
