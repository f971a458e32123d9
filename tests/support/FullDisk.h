#pragma once
// A small full file system for the tests of failed writes: the test function runs again in a
// child of its own program, in a private mount namespace where a folder is a 64 KiB tmpfs.
// The child fills it and writes there; the parent checks that the child passed. Without
// `unshare` the test skips for a missing tool (support/Skip.h); where a private mount namespace
// is not allowed, it skips too.
//
//   void Test::fullDisk() {
//       if (!FullDisk::inside()) { FullDisk::runInside(); return; }
//       ... FullDisk::folder() is on the small file system ...
//   }

#include "support/Skip.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace FullDisk {

inline constexpr char FolderVariable[] = "MIRELO_FULL_DISK";

inline QString folder() {
    return qEnvironmentVariable(FolderVariable);
}

inline bool inside() {
    return !folder().isEmpty();
}

// Writes a file of `bytes` into the folder, then fills what is left to the last byte.
inline bool fillAfter(const QString &name, const QByteArray &bytes) {
    QFile old(folder() + u'/' + name);
    if (!old.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || old.write(bytes) != bytes.size())
        return false;
    old.close();
    QFile filler(folder() + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    for (const qsizetype chunk : {qsizetype(4096), qsizetype(1)}) {
        const QByteArray block(chunk, 'f');
        while (filler.write(block) == chunk) {
        }
    }
    return true;
}

// The command that runs `arguments` with the folder mounted as a small tmpfs, as root in a
// namespace of its own; exit 77 when the mount is refused.
inline QStringList mounted(const QString &dir, const QStringList &arguments) {
    // /proc/self belongs to the user the test runs as; root needs no user namespace.
    const bool root = QFileInfo(QStringLiteral("/proc/self")).ownerId() == 0;
    QStringList command{root ? QStringLiteral("-m") : QStringLiteral("-rm"),
                        QStringLiteral("sh"),
                        QStringLiteral("-c"),
                        QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" 2>/dev/null || "
                                       "exit 77; shift; exec \"$@\""),
                        QStringLiteral("sh"),
                        dir};
    return command + arguments;
}

// Runs the current test function and data row again, inside. Skips where that is not allowed.
inline void runInside() {
#ifdef Q_OS_WIN
    // The Windows build's write errors are checked on a full disk by tests/windows/console,
    // which runs it under Wine in such a namespace.
    QSKIP("the small full file system is a Linux tmpfs in a mount namespace");
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        return Skip::missingTool(QStringLiteral("unshare (util-linux) is not installed"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess probe;
    probe.start(QStringLiteral("unshare"), mounted(dir.path(), {QStringLiteral("true")}));
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        QSKIP("no private mount namespace with a tmpfs here (unshare -m, mount -t tmpfs)");

    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag())
        function += u':' + QString::fromUtf8(tag);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(FolderVariable), dir.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
                mounted(dir.path(), {QCoreApplication::applicationFilePath(), function}));
    QVERIFY(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("PASS   : ")) &&
                 !output.contains(QStringLiteral("QWARN")) &&
                 !output.contains(QStringLiteral("SKIP   : ")),
             qPrintable(output));
}

} // namespace FullDisk
