#include "platform/Platform.h"

#include <QLibraryInfo>

namespace Platform {

bool asksGivenFontFamilies() {
    return false;
}

QString qtTranslationsPath() {
    // Debian's qt6-translations-l10n, where Qt itself looks.
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void prepareConsoleOutput() {}

} // namespace Platform
