#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

#include <windows.h>

namespace Platform {

bool asksGivenFontFamilies() {
    return true;
}

bool hasDisplay() {
    return true;
}

void reportClosedPipes() {}

int writeErrorOf(int code) {
    if (code == EINVAL && systemCodesOf(EPIPE).contains(static_cast<int>(_doserrno)))
        return EPIPE;
    return code;
}

QString pipedReadingsExample() {
    // `type` reads a file in cmd.exe and in PowerShell alike.
    return QStringLiteral("  type показания.txt | mirelo --calc --format json\n"
                          "    (в файле показания.txt по показанию в строке)\n");
}

QString qtTranslationsPath() {
    // The installer and the zip put them beside the program, as the build tree does.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
}

QList<int> systemCodesOf(int code) {
    switch (code) {
    case ENOSPC:
        return {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL};
    case EFBIG:
        return {ERROR_FILE_TOO_LARGE};
    case EACCES:
        return {ERROR_ACCESS_DENIED};
    case EROFS:
        return {ERROR_WRITE_PROTECT};
    case ENOENT:
        return {ERROR_PATH_NOT_FOUND, ERROR_FILE_NOT_FOUND};
    case ENOTDIR:
        return {ERROR_DIRECTORY};
    case ENAMETOOLONG:
        return {ERROR_FILENAME_EXCED_RANGE};
    case ELOOP:
        return {ERROR_CANT_RESOLVE_FILENAME};
    case EBUSY:
        return {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION};
    case EMFILE:
        return {ERROR_TOO_MANY_OPEN_FILES};
    case EIO:
        return {ERROR_IO_DEVICE, ERROR_WRITE_FAULT, ERROR_READ_FAULT, ERROR_CRC};
    case EBADF:
        return {ERROR_INVALID_HANDLE};
    case EPIPE:
        return {ERROR_BROKEN_PIPE, ERROR_NO_DATA, ERROR_PIPE_NOT_CONNECTED};
    case ENXIO:
        return {ERROR_NOT_READY, ERROR_INVALID_DRIVE, ERROR_DEV_NOT_EXIST};
    case EINVAL:
        return {ERROR_INVALID_NAME};
    default:
        return {};
    }
}

void holdClosedStandardStreams(bool *inputClosed, bool *outputClosed) {
    // A stream without a system handle behind it (-1, or -2 where no console was given).
    const auto closed = [](std::FILE *stream) { return _get_osfhandle(_fileno(stream)) < 0; };
    if (closed(stdin)) {
        *inputClosed = true;
        std::freopen("NUL", "r", stdin);
    }
    if (closed(stdout)) {
        *outputClosed = true;
        std::freopen("NUL", "w", stdout);
    }
    if (closed(stderr))
        std::freopen("NUL", "w", stderr);
}

void prepareConsoleOutput() {
    // A console shows the OEM code page unless told otherwise; a file or a pipe gets the bytes
    // as they are.
    for (const DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(stream);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
            GetFileType(handle) == FILE_TYPE_CHAR) {
            SetConsoleOutputCP(CP_UTF8);
            return;
        }
    }
}

FileKind fileKindOf(const QString &path) {
    const QFileInfo file(path);
    if (!file.exists())
        return FileKind::Missing;
    return file.isDir() ? FileKind::Folder : FileKind::Regular;
}

QStringList expandWildcards(const QStringList &arguments) {
    return expandWildcardsIn(arguments, [](const QString &folder) {
        // Hidden and system files stay out, as they do from a folder's listing.
        return QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort);
    });
}

int openAsIs(const QString &path) {
    return _wopen(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                  _O_WRONLY | _O_BINARY);
}

} // namespace Platform
