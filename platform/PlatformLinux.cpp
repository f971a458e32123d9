#include "platform/Platform.h"

#include <QLibraryInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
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
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (fd < 2)
            *closed[fd] = true;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null != -1 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

void prepareConsoleOutput() {}

} // namespace Platform
