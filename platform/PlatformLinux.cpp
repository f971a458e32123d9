/*
 * Linux's side of the Platform interface. It treats errno codes as the system's own codes, ignores
 * SIGPIPE so that a write to a gone reader fails with EPIPE, and leaves wildcards to the shell. It
 * also sorts what stat() reports into FileKind and opens existing paths for writing without
 * waiting on pipes.
 */
#include "platform/Platform.h"

#include <QFile>
#include <QLibraryInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

bool asksGivenFontFamilies() {
    return false;
}

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QList<int> systemCodesOf(int code) {
    return {code};
}

void reportClosedPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

int writeErrorOf(int code) {
    return code;
}

QString pipedReadingsExample() {
    return QStringLiteral("  printf '12.31\\n12.35\\n12.29\\n' | mirelo --calc --format json\n");
}

QString qtTranslationsPath() {
    // Debian's qt6-translations-l10n, where Qt itself looks.
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void holdClosedStandardStreams(bool *inputClosed, bool *outputClosed) {
    bool *closed[] = {inputClosed, outputClosed};
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // Only a descriptor that fcntl rejects with EBADF is closed; any other result leaves the
        // stream alone.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Only input and output have flags, so a closed standard error is reopened but not
        // reported.
        if (fd < 2)
            *closed[fd] = true;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // Lower descriptors are open by now, so open() usually returns fd itself; otherwise the
        // copy is moved onto fd.
        if (null != -1 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

void prepareConsoleOutput() {}

FileKind fileKindOf(const QString &path) {
    struct stat node {};
    if (::stat(QFile::encodeName(path).constData(), &node) != 0)
        return FileKind::Missing;
    if (S_ISREG(node.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(node.st_mode))
        return FileKind::Folder;
    if (S_ISFIFO(node.st_mode))
        return FileKind::Pipe;
    if (S_ISCHR(node.st_mode))
        return FileKind::CharacterDevice;
    if (S_ISBLK(node.st_mode))
        return FileKind::BlockDevice;
    return FileKind::Socket;
}

QStringList expandWildcards(const QStringList &arguments) {
    return arguments;
}

int openAsIs(const QString &path) {
    // O_NONBLOCK makes opening a FIFO without a reader fail at once with ENXIO instead of
    // blocking.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Opened without waiting; written in full, waiting for the reader as it reads.
    if (fd != -1)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace Platform
