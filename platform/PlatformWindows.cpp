#include "platform/Platform.h"

#include <QCoreApplication>

#include <cstdio>
#include <io.h>

#include <windows.h>

namespace Platform {

bool asksGivenFontFamilies() {
    return true;
}

bool hasDisplay() {
    return true;
}

QString qtTranslationsPath() {
    // The installer and the zip put them beside the program, as the build tree does.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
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

} // namespace Platform
