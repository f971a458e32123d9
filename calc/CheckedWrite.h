#pragma once
// The one way the program writes a file: whole or not at all, and never in place of something
// that is not a file. A regular file, or a name not taken, is written through a temporary file
// beside it that takes the name only once complete, so a failure leaves the old file byte for
// byte. A named pipe or a character device at the name is written directly, as a shell's
// redirection would, and stays what it is; a socket or a disk is refused. Every failure
// throws EWriteError.

#include "calc/Errors.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Writes `bytes` as the whole content of `path`.
void WriteChecked(const QString &path, const QByteArray &bytes);
// Writes what `write` puts into a device in memory; `write` returns false when it could not
// make its bytes. Made first, so a writer never meets a failed write or a pipe that cannot
// seek.
void WriteChecked(const QString &path, const std::function<bool(QIODevice &)> &write);
