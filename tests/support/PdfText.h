#pragma once
// A PDF read back with poppler's command-line tools, as a user's viewer would show it.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace PdfText {

// What `tool` prints for `arguments`; empty, with the failure in `error`, when it fails.
inline QString run(const QString &tool, const QStringList &arguments, QString *error) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error =
            tool + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page's text lines as `pdftotext -layout` lays them out, runs of spaces made one and
// blank lines left out.
inline QStringList lines(const QString &path, QString *error) {
    QStringList result;
    const QString text = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-layout"), path, QStringLiteral("-")}, error);
    for (const QString &line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            result << line.simplified();
    }
    return result;
}

// The number after "Pages:" in pdfinfo's answer; -1 when there is none.
inline int pages(const QString &path, QString *error) {
    const QString info = run(QStringLiteral("pdfinfo"), {path}, error);
    for (const QString &line : info.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

} // namespace PdfText
