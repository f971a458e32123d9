#include "platform/Platform.h"

#include <QCoreApplication>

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
