/*
 * Writes and reads the recovery wrapper. RecoveryToJson puts the text together by hand so that the
 * work inside is exactly the bytes WorkToJson gives. RecoveryFromJson parses with QJsonDocument
 * and checks the wrapper in a fixed order: JSON, format, version, then a work object. It then
 * rebuilds the work through the lenient helpers below, which read a missing or wrongly typed key
 * as an empty string, array or object instead of refusing it.
 */
#include "calc/WorkRecovery.h"

#include "calc/ResultWriter.h"
#include "calc/Rules.h"
#include "calc/WorkFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// A missing key, or a value that is not a string (a number, null, an array), gives an empty text.
QString textOf(const QJsonObject &object, const char *key) {
    return object.value(QLatin1StringView(key)).toString();
}

// Checks presence only, not type, so even "class": 5 selects the class-and-limit form.
bool has(const QJsonObject &object, const char *key) {
    return object.contains(QLatin1StringView(key));
}

// Either key of the class form is enough to choose it. A quantity with no "instrument" reaches
// here as an empty object and keeps InstrumentInput's starting form with an empty error.
InstrumentInput instrumentOf(const QJsonObject &object) {
    InstrumentInput input;
    if (has(object, "class") || has(object, "limit")) {
        input.form = InstrumentInput::ClassAndLimit;
        input.accuracyClass = textOf(object, "class");
        input.limit = textOf(object, "limit");
    } else {
        input.error = textOf(object, "error");
    }
    return input;
}

// A "value" or "error" key makes the quantity Given, and then its readings and instrument are not
// read at all.
Quantity quantityOf(const QJsonObject &object) {
    Quantity q;
    q.name = textOf(object, "name");
    q.unit = textOf(object, "unit");
    if (has(object, "value") || has(object, "error")) {
        q.kind = Quantity::Given;
        q.value = textOf(object, "value");
        q.error = textOf(object, "error");
        return q;
    }
    // A reading that is not a string becomes an empty text but keeps its place, so the number of
    // readings is kept.
    for (const QJsonValue &reading : object.value(QLatin1StringView("readings")).toArray())
        q.readings << reading.toString();
    q.instrument = instrumentOf(object.value(QLatin1StringView("instrument")).toObject());
    return q;
}

Work workOf(const QJsonObject &object) {
    Work work;
    work.student = textOf(object, "student");
    work.group = textOf(object, "group");
    // indexOf gives -1 for a probability text not in the list, and max turns that into item 0.
    work.probabilityItem =
        std::max(0, static_cast<int>(ProbabilityTexts().indexOf(textOf(object, "probability"))));
    for (const QJsonValue &quantity : object.value(QLatin1StringView("quantities")).toArray())
        work.quantities << quantityOf(quantity.toObject());
    for (const QJsonValue &value : object.value(QLatin1StringView("indirect")).toArray()) {
        const QJsonObject indirect = value.toObject();
        work.indirect << IndirectQuantity{textOf(indirect, "formula"), textOf(indirect, "unit")};
    }
    return work;
}

} // namespace

// WorkToJson's output is trimmed so the closing brace follows the work directly. The two "\n" put
// "file" and "work" on lines of their own.
QByteArray RecoveryToJson(const RecoveredWork &recovered) {
    return "{\"format\": " + JsonString(RecoveryFileFormat).toUtf8() +
           ", \"version\": " + QByteArray::number(RecoveryFileVersion) +
           ",\n \"file\": " + JsonString(recovered.filePath).toUtf8() +
           ", \"modified\": " + (recovered.modified ? "true" : "false") +
           ",\n \"work\": " + WorkToJson(recovered.work).trimmed() + "}\n";
}

RecoveredWork RecoveryFromJson(const QByteArray &bytes, const QString &fileName) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw EWorkFileError(fileName, QStringLiteral("файл восстановления повреждён"));
    const QJsonObject top = document.object();
    if (textOf(top, "format") != RecoveryFileFormat)
        throw EWorkFileError(fileName, QStringLiteral("это не файл восстановления Mirelo"));
    // Compared as a double, a missing or non-numeric version reads as 0 and passes; only a newer
    // version is refused.
    if (top.value(QLatin1StringView("version")).toDouble() > RecoveryFileVersion)
        throw EWorkFileError(fileName, QStringLiteral("файл восстановления создан более новой "
                                                      "версией Mirelo: обновите программу"));
    if (!top.value(QLatin1StringView("work")).isObject())
        throw EWorkFileError(fileName, QStringLiteral("в файле восстановления нет работы"));
    RecoveredWork recovered;
    // A missing "file" gives an empty path, the same as a work never saved.
    recovered.filePath = textOf(top, "file");
    // Without a usable boolean the work counts as modified, so its changes are not taken as
    // already saved.
    recovered.modified = top.value(QLatin1StringView("modified")).toBool(true);
    recovered.work = workOf(top.value(QLatin1StringView("work")).toObject());
    return recovered;
}
