#include "platform/Platform.h"

#include <QRegularExpression>

#include <algorithm>

namespace Platform {

namespace {

using CodePoints = decltype(QString().toUcs4());

// Whether `name` matches `pattern` as a whole, `*` and `?` standing for characters (code
// points, so that a character outside the basic plane is one) and the rest compared by case
// folding, as Windows' file systems compare names.
bool matches(const CodePoints &pattern, const CodePoints &name) {
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype star = -1;
    qsizetype resumed = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == U'*') {
            star = p++;
            resumed = n;
        } else if (p < pattern.size() &&
                   (pattern.at(p) == U'?' ||
                    QChar::toCaseFolded(pattern.at(p)) == QChar::toCaseFolded(name.at(n)))) {
            ++p;
            ++n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resumed;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == U'*')
        ++p;
    return p == pattern.size();
}

bool hasWildcard(QStringView text) {
    return text.contains(u'*') || text.contains(u'?');
}

// Where the file name starts: after the last slash, or after the drive of "C:name".
qsizetype fileNameStart(const QString &argument) {
    const qsizetype slash = std::max(argument.lastIndexOf(u'/'), argument.lastIndexOf(u'\\'));
    if (slash >= 0)
        return slash + 1;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    return drive.match(argument).hasMatch() ? 2 : 0;
}

} // namespace

QStringList expandWildcardsIn(const QStringList &arguments,
                              const std::function<QStringList(const QString &folder)> &namesIn) {
    QStringList expanded;
    for (const QString &argument : arguments) {
        const qsizetype start = fileNameStart(argument);
        const QString folder = argument.left(start);
        const QString pattern = argument.mid(start);
        if (!hasWildcard(pattern) || hasWildcard(folder)) {
            expanded << argument;
            continue;
        }
        const CodePoints wanted = pattern.toUcs4();
        QStringList found;
        for (const QString &name : namesIn(folder)) {
            if (name.startsWith(u'.') && !pattern.startsWith(u'.'))
                continue;
            if (matches(wanted, name.toUcs4()))
                found << name;
        }
        if (found.isEmpty()) {
            expanded << argument;
            continue;
        }
        std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) {
            const int order = QString::compare(a, b, Qt::CaseInsensitive);
            return order != 0 ? order < 0 : a < b;
        });
        for (const QString &name : found)
            expanded << folder + name;
    }
    return expanded;
}

} // namespace Platform
