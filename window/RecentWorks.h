#pragma once
// The last works opened or saved, kept for every run in the program's settings
// (QSettings "Mirelo"/"Mirelo", key recentWorks): absolute paths with the system's separators,
// newest first, at most five. The settings are written at once after every change, so that
// another program (the installer's check, a second window) reads the list as it is.

#include <QString>
#include <QStringList>

namespace RecentWorks {

inline constexpr qsizetype MaxCount = 5;
inline const QString SettingsKey = QStringLiteral("recentWorks");

QStringList list();
// Puts `path` first, dropping an older entry of the same file and what is beyond MaxCount;
// returns the new list. Throws EMireloError when the settings cannot be written.
QStringList add(const QString &path);

} // namespace RecentWorks
