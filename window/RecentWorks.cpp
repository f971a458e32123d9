#include "window/RecentWorks.h"

#include "calc/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace RecentWorks {

namespace {

// The default format is the system's own (the registry on Windows); a test sets another to
// keep its settings apart from the user's.
QSettings settings() {
    return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Mirelo"),
                     QStringLiteral("Mirelo"));
}

QString entryOf(const QString &path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

QStringList list() {
    QStringList paths = settings().value(SettingsKey).toStringList();
    paths.removeAll(QString());
    return paths.mid(0, MaxCount);
}

QStringList add(const QString &path) {
    const QString entry = entryOf(path);
    QStringList paths = list();
    paths.removeAll(entry);
    paths.prepend(entry);
    paths = paths.mid(0, MaxCount);
    QSettings stored = settings();
    stored.setValue(SettingsKey, paths);
    stored.sync();
    if (stored.status() != QSettings::NoError)
        throw EMireloError(QStringLiteral("Не удалось записать список последних работ в «%1»")
                               .arg(QDir::toNativeSeparators(stored.fileName()))
                               .toStdString());
    return paths;
}

} // namespace RecentWorks
