/*
 * Turns one calculation record, plus optional extra fields, into the program's output formats.
 * ResultTable builds the window's rows once, and both ResultTableText and ResultsCsv render those
 * same rows. ResultsText, ResultsTsv and ResultsJson walk the record's fields themselves. A field
 * counts as reached when its text is non-empty. shownLines splits the extras into one-line fields
 * and fields of several lines, which come last. JsonString, JsonNumber and CsvField do the
 * escaping, so every writer quotes text the same way.
 */
#include "calc/ResultWriter.h"

#include "calc/DecimalText.h"
#include "calc/Errors.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// An unreached text is written as null, so its "_text" key is still present.
QString jsonText(const QString &text, bool reached) {
    return reached ? JsonString(text) : QStringLiteral("null");
}

// An empty optional becomes null; JsonNumber also turns a non-finite value into null.
QString jsonValue(const std::optional<double> &value) {
    return value ? JsonNumber(*value) : QStringLiteral("null");
}

// The formats give a quantity that the run did not reach no text at all.
bool reached(const ResultField &field) {
    return !field.text.isEmpty();
}

// The fields of `extra` that have a text: those of one line, or those of several.
QList<ResultField> shownLines(const QList<ResultField> &extra, bool severalLines) {
    QList<ResultField> shown;
    for (const ResultField &field : extra) {
        // With severalLines false this keeps fields with no lines, and with true those with lines.
        // A field of several lines also needs a non-empty text, or it is not shown.
        if (reached(field) && field.lines.isEmpty() != severalLines)
            shown.append(field);
    }
    return shown;
}

} // namespace

QList<QStringList> ResultTable(const CalculationRecord &record, const QList<ResultField> &extra) {
    const QStringList &deviations = record.calculation.deviations;
    // Each reading row has three cells: its number counted from 1, the reading as typed, and its
    // deviation. value(i) gives an empty cell where the calculation has fewer deviations than
    // readings.
    QList<QStringList> rows{ReadingTitles};
    for (qsizetype i = 0; i < record.readings.size(); ++i)
        rows.append({QString::number(i + 1), record.readings.at(i), deviations.value(i)});
    const QList<ResultField> fields = ReachedFields(record);
    // The probability alone is not a result.
    if (fields.size() <= 1)
        return rows;
    // An empty row separates the blocks; ResultsCsv writes it as a bare CRLF line.
    rows.append(QStringList());
    rows.append(ResultTitles);
    for (const ResultField &field : fields)
        rows.append({field.label, field.text});
    // Without extras the table ends at the results, with no trailing empty row.
    if (extra.isEmpty())
        return rows;
    rows.append(QStringList());
    for (const ResultField &field : shownLines(extra, false))
        rows.append({field.label, field.text});
    // Each field of several lines comes after all the one-line fields: an empty row, its label,
    // then a one-cell row per line.
    for (const ResultField &field : shownLines(extra, true)) {
        rows.append(QStringList());
        rows.append({field.label});
        for (const QString &line : field.lines)
            rows.append({line});
    }
    return rows;
}

QString ResultTableText(const CalculationRecord &record, const QList<ResultField> &extra) {
    QString out;
    // Every row ends with a newline, an empty row too, which gives an empty line.
    for (const QStringList &row : ResultTable(record, extra))
        out += row.join(u'\t') + u'\n';
    return out;
}

QString ResultsText(const CalculationRecord &record, const QList<ResultField> &extra) {
    const Calculation &c = record.calculation;
    QString out;
    for (const ResultField &field : ResultFields(record).mid(1))
        out += field.label + QStringLiteral(": ") + field.text + u'\n';
    out += QStringLiteral("Отклонения (x - <x>):\n");
    for (qsizetype i = 0; i < record.readings.size(); ++i)
        out += QString::number(i + 1) + u'\t' + record.readings.at(i) + u'\t' +
               c.deviations.value(i) + u'\n';
    out += c.result + u'\n';
    // Without extras the text ends at the result line; otherwise a blank line sets the extras
    // apart.
    if (extra.isEmpty())
        return out;
    out += u'\n';
    for (const ResultField &field : shownLines(extra, false))
        out += field.label + QStringLiteral(": ") + field.text + u'\n';
    for (const ResultField &field : shownLines(extra, true))
        out += u'\n' + field.label + QStringLiteral(":\n") + field.lines.join(u'\n') + u'\n';
    return out;
}

QString ResultsTsv(const CalculationRecord &record, const QList<ResultField> &extra) {
    const QStringList &deviations = record.calculation.deviations;
    QString out = ReadingColumns.join(u'\t') + u'\n';
    for (qsizetype i = 0; i < record.readings.size(); ++i)
        out += QString::number(i + 1) + u'\t' + record.readings.at(i) + u'\t' +
               deviations.value(i) + u'\n';
    out += u'\n' + ResultColumns.join(u'\t') + u'\n';
    for (const ResultField &field : ReachedFields(record))
        out += field.name + u'\t' + field.text + u'\t' + field.label + u'\n';
    // Only lines is tested here, unlike shownLines, so a one-line extra with an empty text still
    // gets its row.
    for (const ResultField &field : extra) {
        if (field.lines.isEmpty())
            out += field.name + u'\t' + field.text + u'\t' + field.label + u'\n';
    }
    return out;
}

QString ResultsJson(const CalculationRecord &record, const QList<ResultField> &extra) {
    const Calculation &c = record.calculation;
    QStringList members;
    const QList<ResultField> fields = ResultFields(record);
    // Each member is indented two spaces. Members are joined with ",\n" at the end, so the last
    // one has no trailing comma.
    const auto add = [&members](const QString &name, const QString &json) {
        members << QStringLiteral("  ") + JsonString(name) + QStringLiteral(": ") + json;
    };
    // A numeric field gives a number member and a "_text" member; a text-only field gives just the
    // "_text" one.
    const auto addField = [&](const ResultField &field) {
        if (field.numeric)
            add(field.name, jsonValue(field.value));
        add(field.name + QStringLiteral("_text"), jsonText(field.text, reached(field)));
    };
    // The first field comes before the readings array and the rest after it. The key order is
    // therefore the first field, readings, then the remaining fields.
    addField(fields.first());
    QStringList readings;
    for (qsizetype i = 0; i < record.readings.size(); ++i) {
        // Readings beyond the computed deviations get null for both deviation keys. For example, 5
        // readings with 3 deviation values leave readings 4 and 5 null.
        const bool deviation = i < c.deviationValues.size();
        // "reading" is null when NumberOf gives no value for the text, while "reading_text" always
        // keeps the text as typed.
        readings << QStringLiteral("    {\"number\": %1, \"reading\": %2, \"reading_text\": %3, "
                                   "\"deviation\": %4, \"deviation_text\": %5}")
                        .arg(i + 1)
                        .arg(jsonValue(NumberOf(record.readings.at(i))),
                             JsonString(record.readings.at(i)),
                             deviation ? JsonNumber(c.deviationValues.at(i))
                                       : QStringLiteral("null"),
                             jsonText(c.deviations.value(i), deviation));
    }
    // With no readings the member is [] rather than brackets on separate lines.
    add(QStringLiteral("readings"), readings.isEmpty() ? QStringLiteral("[]")
                                                       : QStringLiteral("[\n") +
                                                             readings.join(QStringLiteral(",\n")) +
                                                             QStringLiteral("\n  ]"));
    for (const ResultField &field : fields.mid(1))
        addField(field);
    // Given fields are all there, an empty text too: none is "not reached".
    for (const ResultField &field : extra) {
        // Lines become one array of JSON strings under the field's own name, with no "_text" key.
        if (!field.lines.isEmpty()) {
            QStringList lines;
            for (const QString &line : field.lines)
                lines << JsonString(line);
            add(field.name, QStringLiteral("[") + lines.join(QStringLiteral(", ")) + u']');
            continue;
        }
        if (field.numeric)
            add(field.name, jsonValue(field.value));
        add(field.name + QStringLiteral("_text"), JsonString(field.text));
    }
    return QStringLiteral("{\n") + members.join(QStringLiteral(",\n")) + QStringLiteral("\n}\n");
}

QString CsvField(const QString &text) {
    QString field = text;
    // A spreadsheet evaluates a field that starts so; a number, "-0,1", stays a number.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // For example, "=A1" is written as "'=A1", while a text starting with '-' that NumberOf reads
    // stays as it is.
    if (!field.isEmpty() && formulaStarts.contains(field.front()) && !NumberOf(field))
        field.prepend(u'\'');
    static const QString special = QStringLiteral(";,\"\r\n");
    if (std::none_of(field.begin(), field.end(), [](QChar c) { return special.contains(c); }))
        return field;
    // Inner quotes are doubled before wrapping: a"b;c becomes "a""b;c".
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

QString CsvLine(const QStringList &fields) {
    QStringList quoted;
    for (const QString &field : fields)
        quoted << CsvField(field);
    // ';' separates fields and each line ends in CRLF, including the last.
    return quoted.join(u';') + QStringLiteral("\r\n");
}

QString ResultsCsv(const QList<ResultField> &header, const CalculationRecord &record,
                   const QList<ResultField> &extra) {
    QString out;
    for (const ResultField &field : header)
        out += field.name == Field::Title.key ? CsvLine({field.text})
                                              : CsvLine({field.label, field.text});
    // A blank CRLF line separates the header block from the table.
    out += QStringLiteral("\r\n");
    for (const QStringList &row : ResultTable(record, extra))
        out += row.isEmpty() ? QStringLiteral("\r\n") : CsvLine(row);
    return out;
}

QString JsonString(const QString &text) {
    QString out = QStringLiteral("\"");
    const auto escaped = [&out](char16_t c) {
        out += QStringLiteral("\\u%1").arg(static_cast<int>(c), 4, 16, QChar(u'0'));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A complete high–low pair is copied as both code units, and the index steps past the low
        // one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += text.mid(i, 2);
            ++i;
        } else if (c.isSurrogate()) {
            // UTF-8 has no place for half a pair; the escape keeps it.
            escaped(c.unicode());
        } else if (c == u'"' || c == u'\\') {
            out += u'\\' + QString(c);
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c == u'\t') {
            out += QStringLiteral("\\t");
        } else if (c == u'\r') {
            out += QStringLiteral("\\r");
        } else if (c.unicode() < 0x20) {
            escaped(c.unicode());
        } else {
            out += c;
        }
    }
    return out + u'"';
}

QString JsonNumber(double value) {
    // NaN and the infinities have no JSON form.
    if (!std::isfinite(value))
        return QStringLiteral("null");
    // Qt writes no sign for zero, and a reader takes "-0" for the integer 0.
    if (value == 0 && std::signbit(value))
        return QStringLiteral("-0.0");
    // The output is the fewest digits that read back as the same double, so 0.1 gives "0.1". The
    // 'g' format may switch to exponent form for very large or small magnitudes.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
