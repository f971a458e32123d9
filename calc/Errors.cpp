/*
 * Builds the write error's message, quoting the path with the platform's native separators.
 */
#include "calc/Errors.h"

#include <QDir>
#include <QString>

EWriteError::EWriteError(const QString &path, const QString &reason)
    : EMireloError(QStringLiteral("Не удалось записать файл «%1»: %2")
                       .arg(QDir::toNativeSeparators(path), reason)
                       .toStdString()) {}
