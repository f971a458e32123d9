/*
 * Turns errno values into Russian reasons through one lookup table and finds the errno behind a
 * system error text. SystemErrorCode compares the given text with Qt's text for each platform code
 * that Platform::systemCodesOf maps from the table's errno values. The errno it returns can then
 * be passed to SystemErrorText for words.
 */
#include "calc/SystemErrors.h"

#include "platform/Platform.h"

#include <QtGlobal>

#include <cerrno>
#include <utility>

namespace {

// Entries are searched in order, so the first entry with a given code or text wins. Several codes
// deliberately share the same words.
const std::pair<int, const char *> Reasons[] = {
    {ENOSPC, "нет места на диске"},
// Windows' C runtime has no disk quotas.
#ifdef EDQUOT
    {EDQUOT, "превышена квота на диске"},
#endif
    {EFBIG, "файл слишком велик"},
    {EACCES, "нет доступа"},
    {EPERM, "нет доступа"},
    {EROFS, "диск только для чтения"},
    {ENOENT, "папка не существует"},
    {ENOTDIR, "в пути есть файл на месте папки"},
    {EISDIR, "это папка"},
    {ENAMETOOLONG, "слишком длинное имя"},
    {ELOOP, "в пути слишком много ссылок"},
    {ETXTBSY, "файл занят"},
    {EBUSY, "файл занят"},
    {EMFILE, "открыто слишком много файлов"},
    {ENFILE, "открыто слишком много файлов"},
    {EIO, "ошибка ввода-вывода"},
    {EBADF, "поток закрыт"},
    {EPIPE, "получатель закрыл канал"},
    {ENXIO, "устройство недоступно"},
    {ENODEV, "устройство недоступно"},
    {EINVAL, "недопустимое имя или действие"},
};

} // namespace

QString SystemErrorText(int code) {
    for (const auto &[known, words] : Reasons) {
        if (known == code)
            return QString::fromUtf8(words);
    }
    // For a code that is not in the table, the number is kept so the user can still report it.
    return QStringLiteral("ошибка ввода-вывода (код %1)").arg(code);
}

int SystemErrorCode(const QString &systemText) {
    // An empty text never matches, which avoids comparing against an empty system string.
    if (systemText.isEmpty())
        return 0;
    for (const auto &reason : Reasons) {
        // One errno may correspond to several platform codes; each of their Qt texts is compared
        // exactly. The first table entry whose text matches decides the result.
        for (const int systemCode : Platform::systemCodesOf(reason.first)) {
            if (qt_error_string(systemCode) == systemText)
                return reason.first;
        }
    }
    return 0;
}
