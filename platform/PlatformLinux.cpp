#include "platform/Platform.h"

#include <QLibraryInfo>

namespace Platform {

bool asksGivenFontFamilies() {
    return false;
}

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString qtTranslationsPath() {
    // Debian's qt6-translations-l10n, where Qt itself looks.
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void prepareConsoleOutput() {}

} // namespace Platform
