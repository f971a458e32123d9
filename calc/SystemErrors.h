#pragma once
// The system's reasons for a failed read or write, in Russian words a user can act on: the
// system's own texts follow the locale and are often English.

#include <QString>

// The reason for the errno value `code`: "нет места на диске", "нет доступа", ...; a general
// "ошибка ввода-вывода (код N)" for a code without words of its own.
QString SystemErrorText(int code);

// The errno value whose system text (as Qt gives it in QFileDevice::errorString(): the text
// of errno on Linux, of GetLastError() on Windows) is `systemText`, or 0 when none of the usual
// causes has this text.
int SystemErrorCode(const QString &systemText);
