#pragma once
// Keeps the program's settings (the recent works) apart from the user's for the whole test
// program: an INI file in a folder of its own on every system, the registry on Windows
// included. Call once, before the first window is made.

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace IsolatedSettings {

inline bool begin() {
    static QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    return true;
}

// The settings the program uses, as it opens them.
inline QSettings settings() {
    return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Mirelo"),
                     QStringLiteral("Mirelo"));
}

} // namespace IsolatedSettings
