#include "calc/CheckedWrite.h"

#include "calc/SystemErrors.h"
#include "platform/Platform.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QThread>

#include <cerrno>

namespace {

// The longest name of one file the file systems in use allow, in bytes.
constexpr qsizetype LongestName = 255;

// How long a named pipe may be without a reader before the write gives up: long enough for
// a reader started beside the program, short enough not to freeze the window.
constexpr int PipeReaderWait = 3000;

bool noSpaceLeft(const QString &folder) {
    const QStorageInfo volume(folder);
    return volume.isValid() && volume.bytesAvailable() == 0;
}

// Why the file `path` cannot be written, in Russian words a user can act on. Qt gives the
// system's reason in its own text, which follows the locale and is mostly English; it is
// recognised and put in words here, and where it is not, the usual causes are looked for.
QString fileFailure(const QString &path, const QString &systemReason) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const QString folderName = QDir::toNativeSeparators(folder.absoluteFilePath());
    if (!folder.exists())
        return QStringLiteral("папки «%1» нет").arg(folderName);
    if (!folder.isDir())
        return QStringLiteral("«%1» — не папка").arg(folderName);
    if (QFile::encodeName(file.fileName()).size() > LongestName)
        return QStringLiteral("слишком длинное имя");
    if (file.isDir())
        return QStringLiteral("это папка");
    if (file.exists() && !file.isWritable())
        return QStringLiteral("файл защищён от записи");
    if (!folder.isWritable())
        return QStringLiteral("нет прав на запись в папку «%1»").arg(folderName);
    if (const int code = SystemErrorCode(systemReason))
        return SystemErrorText(code);
    if (noSpaceLeft(folder.absoluteFilePath()))
        return SystemErrorText(ENOSPC);
    return QStringLiteral("ошибка записи");
}

void replaceFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EWriteError(path, fileFailure(path, file.errorString()));
    // QSaveFile::commit() of Qt 6.4 replaces the file even when the bytes still in its buffer
    // cannot be written, so they are flushed and checked first.
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw EWriteError(path, fileFailure(path, reason));
    }
    if (!file.commit())
        throw EWriteError(path, fileFailure(path, file.errorString()));
}

QString systemFailure(int code) {
    return code ? SystemErrorText(code) : QStringLiteral("ошибка записи");
}

// A pipe or a device: the bytes go into it as they are; a pipe's reader is waited for a while.
void writeAsIs(const QString &path, const QByteArray &bytes, bool pipe) {
    // A reader that leaves mid-write is reported, not the end of the program.
    Platform::reportClosedPipes();
    const QDeadlineTimer deadline(pipe ? PipeReaderWait : 0);
    int fd = -1;
    int code = 0;
    do {
        if (code)
            QThread::msleep(10);
        fd = Platform::openAsIs(path);
        code = fd == -1 ? errno : 0;
    } while (pipe && code == ENXIO && !deadline.hasExpired());
    if (pipe && code == ENXIO)
        throw EWriteError(path, QStringLiteral("канал никто не читает"));
    if (fd == -1)
        throw EWriteError(path, systemFailure(code));
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        throw EWriteError(path, systemFailure(SystemErrorCode(file.errorString())));
    // A pipe may take part of the bytes before it fails; the next write says why.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            throw EWriteError(path, systemFailure(SystemErrorCode(file.errorString())));
        done += written;
    }
}

} // namespace

void WriteChecked(const QString &path, const QByteArray &bytes) {
    switch (Platform::fileKindOf(path)) {
    case Platform::FileKind::Missing:
    case Platform::FileKind::Regular:
    case Platform::FileKind::Folder:
        return replaceFile(path, bytes);
    case Platform::FileKind::Pipe:
        return writeAsIs(path, bytes, true);
    case Platform::FileKind::CharacterDevice:
        return writeAsIs(path, bytes, false);
    case Platform::FileKind::BlockDevice:
        throw EWriteError(path, QStringLiteral("это диск, а не файл"));
    case Platform::FileKind::Socket:
        throw EWriteError(path, QStringLiteral("это сокет, а не файл"));
    }
}

void WriteChecked(const QString &path, const std::function<bool(QIODevice &)> &write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!write(buffer))
        throw EWriteError(path, fileFailure(path, QString()));
    WriteChecked(path, buffer.data());
}
