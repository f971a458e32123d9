/*
 * Splits pasted text at CRLF, LF or a lone CR alike, maps each line through PastedReading, then
 * trims the list's tail.
 */
#include "calc/PastedReadings.h"

#include <QRegularExpression>

QStringList PastedReadings(const QString &text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList readings;
    for (const QString &line : text.split(lineBreak))
        readings << PastedReading(line);
    // An empty line inside the block stays as an empty reading, so later lines keep their
    // positions.
    while (!readings.isEmpty() && readings.last().isEmpty())
        readings.removeLast();
    return readings;
}

QString PastedReading(const QString &line) {
    return line.section(u'\t', 0, 0).trimmed().replace(u'.', u',');
}
