/*
 * Writes a work as JSON with a fixed layout and reads it back with checks that explain, in
 * Russian, where a file is wrong. WorkToJson puts the texts together by hand so every file has the
 * same indentation and member order. On reading, ReadWorkFile gets at most one byte more than the
 * size limit, and documentOf checks size, NULs and UTF-8, drops a byte-order mark and parses.
 * WorkFromJson then checks format and version and builds quantities through quantityOf,
 * instrumentOf and readingsOf. Each object is wrapped in Fields, which prefixes messages with its
 * place and applies the number rules only in strict reading; every failure throws EWorkFileError.
 */
#include "calc/WorkFile.h"

#include "calc/ResultWriter.h"
#include "calc/Rules.h"
#include "calc/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <optional>

// The multi-argument arg fills %1 and %2 in one pass, so a "%" inside the file name or the reason
// is not substituted again.
EWorkFileError::EWorkFileError(const QString &fileName, const QString &reason)
    : EMireloError(QStringLiteral("Не удалось прочитать работу «%1»: %2")
                       .arg(fileName, reason)
                       .toStdString()) {}

namespace {

QByteArray jsonText(const QString &text) {
    // Each text is written in the JSON form that JsonString gives, converted to UTF-8.
    return JsonString(text).toUtf8();
}

QByteArray jsonTexts(const QStringList &texts) {
    QByteArrayList items;
    for (const QString &text : texts)
        items << jsonText(text);
    // For example, readings "1,2" and "1,3" give ["1,2", "1,3"] on one line; an empty list gives
    // "[]".
    return '[' + items.join(", ") + ']';
}

QByteArray member(const char *key, const QByteArray &value) {
    // The key is written without escaping, so keys must be plain literals like those used in this
    // file.
    return '"' + QByteArray(key) + "\": " + value;
}

QByteArray quantityJson(const Quantity &q) {
    QByteArrayList members{member("name", jsonText(q.name)), member("unit", jsonText(q.unit))};
    // The written members mirror what quantityOf reads back: a given quantity has "value" and
    // "error", and a measured one has "readings" and, only when an instrument is given,
    // "instrument".
    if (q.kind == Quantity::Given) {
        members << member("value", jsonText(q.value)) << member("error", jsonText(q.error));
    } else {
        members << member("readings", jsonTexts(q.readings));
        if (q.instrument.given()) {
            // A direct instrument is stored as {"error": ...}, the other form as {"class": ...,
            // "limit": ...}; instrumentOf tells them apart by whether "error" is present.
            const QByteArray instrument =
                q.instrument.form == InstrumentInput::Direct
                    ? member("error", jsonText(q.instrument.error))
                    : member("class", jsonText(q.instrument.accuracyClass)) + ", " +
                          member("limit", jsonText(q.instrument.limit));
            members << member("instrument", '{' + instrument + '}');
        }
    }
    return '{' + members.join(", ") + '}';
}

QByteArray indirectJson(const IndirectQuantity &q) {
    return '{' + member("formula", jsonText(q.formula)) + ", " + member("unit", jsonText(q.unit)) +
           '}';
}

QByteArray listJson(const QByteArrayList &items) {
    if (items.isEmpty())
        return "[]";
    // Items are indented 8 spaces and the closing bracket 4, one level under WorkToJson's 4-space
    // members.
    return "[\n        " + items.join(",\n        ") + "\n    ]";
}

QString lowerFirst(const QString &text) {
    // Only the first UTF-16 unit is lowered, so a message can follow a label in mid-sentence; an
    // empty text stays empty.
    return text.left(1).toLower() + text.mid(1);
}

// The 1-based line and column (in characters) of byte `offset` of valid UTF-8.
QString positionText(const QByteArray &bytes, qsizetype offset) {
    int line = 1;
    int column = 1;
    // Clamping lets an offset at or past the end, as documentOf passes for a cut file, count up to
    // the last byte.
    offset = std::min(offset, bytes.size());
    // The column of the character the byte is part of.
    while (offset > 0 && offset < bytes.size() && (bytes.at(offset) & 0xC0) == 0x80)
        --offset;
    for (qsizetype i = 0; i < offset; ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b == '\n') {
            ++line;
            column = 1;
        } else if ((b & 0xC0) != 0x80) {
            ++column;
        }
    }
    return QStringLiteral("строка %1, столбец %2").arg(line).arg(column);
}

// The offset of the first byte that is not well-formed UTF-8, if any.
std::optional<qsizetype> invalidUtf8(const QByteArray &bytes) {
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        int length = 0;
        char32_t c = 0;
        char32_t least = 0;
        // Lead bytes 0x80..0xC1 fail in the final else: continuation bytes cannot start a
        // character, and C0 and C1 would only start overlong two-byte forms.
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2, c = b & 0x1F, least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3, c = b & 0x0F, least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4, c = b & 0x07, least = 0x10000;
        } else {
            return i;
        }
        // A sequence cut short by the end of the data is reported at its lead byte.
        if (i + length > n)
            return i;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes.at(i + k));
            if ((next & 0xC0) != 0x80)
                return i;
            c = (c << 6) | (next & 0x3F);
        }
        // For example, E0 80 80 decodes to 0, which is below 0x800, and fails as overlong. F4 90
        // 80 80 goes past 0x10FFFF, and ED A0 80 lands in the surrogate range; both fail too.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return i;
        i += length;
    }
    return std::nullopt;
}

QString parseErrorText(QJsonParseError::ParseError error) {
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("после значения нет ни запятой, ни «}»");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("после имени поля нет двоеточия");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("после значения нет ни запятой, ни «]»");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("между значениями нет запятой");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("недопустимое значение");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("файл обрывается на числе");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("недопустимое число");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("недопустимая последовательность с «\\»");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("текст не в кодировке UTF-8");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("текст не закрыт кавычкой");
    case QJsonParseError::MissingObject:
        return QStringLiteral("после запятой нет значения");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("слишком глубокая вложенность");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("документ слишком велик");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("лишние знаки после конца документа");
    // NoError, and any code without a case, fall through to the general text.
    case QJsonParseError::NoError:
        break;
    }
    return QStringLiteral("ошибка разбора");
}

// One object of the file, with the words that say where it is in the messages.
class Fields {
public:
    // m_fileName is kept as a reference, so the name passed in must outlive the Fields object.
    // Every Fields here is a local that lives shorter than the caller's fileName.
    Fields(const QJsonObject &object, QString where, const QString &fileName, WorkReading reading)
        : m_object(object), m_where(std::move(where)), m_fileName(fileName), m_reading(reading) {}

    WorkReading reading() const { return m_reading; }

    bool has(const char *key) const { return m_object.contains(QLatin1StringView(key)); }

    // Every message is prefixed with m_where, which ends with ": " or a space, so `what` continues
    // it.
    [[noreturn]] void fail(const QString &what) const {
        throw EWorkFileError(m_fileName, m_where + what);
    }

    // A missing key fails with its name. Keys the reader does not ask for are never examined, so
    // extra members are ignored.
    QJsonValue value(const char *key) const {
        if (!has(key))
            fail(QStringLiteral("нет поля «%1»").arg(QLatin1StringView(key)));
        return m_object.value(QLatin1StringView(key));
    }

    QString text(const char *key) const {
        const QJsonValue v = value(key);
        if (!v.isString())
            fail(QStringLiteral("поле «%1» должно быть текстом").arg(QLatin1StringView(key)));
        return v.toString();
    }

    QJsonArray list(const char *key) const {
        const QJsonValue v = value(key);
        if (!v.isArray())
            fail(QStringLiteral("поле «%1» должно быть списком").arg(QLatin1StringView(key)));
        return v.toArray();
    }

    QJsonObject object(const char *key) const {
        const QJsonValue v = value(key);
        if (!v.isObject())
            fail(QStringLiteral("поле «%1» должно быть объектом").arg(QLatin1StringView(key)));
        return v.toObject();
    }

    // `rule` applied to `text` when reading strictly; its error becomes this file's, after
    // `label`.
    template <typename Rule>
    void check(const QString &label, const QString &text, Rule rule) const {
        // In lenient reading the texts are kept unchecked, so a work can be reopened with entries
        // still being typed.
        if (m_reading != WorkReading::Strict)
            return;
        try {
            rule(text);
        } catch (const std::exception &e) {
            // The rule's message is lowered at its first letter so it reads on after the label.
            fail(label + lowerFirst(ShownMessage(e)));
        }
    }

private:
    QJsonObject m_object;
    QString m_where;
    const QString &m_fileName;
    WorkReading m_reading;
};

// Adapters that drop the result so the rules fit check's one-argument call; only whether they
// throw matters.
void readNumber(const QString &text) {
    ReadingValue(text);
}

void readError(const QString &text) {
    InstrumentErrorOf(text);
}

InstrumentInput instrumentOf(const Fields &quantity, const QString &where,
                             const QString &fileName) {
    // The instrument's own structure errors say "в поле «instrument»" after the quantity's place,
    // while its number checks below go through `quantity` and carry only the quantity's place
    // before their label.
    const Fields fields(quantity.object("instrument"),
                        where + QStringLiteral("в поле «instrument» "), fileName,
                        quantity.reading());
    InstrumentInput input;
    const bool direct = fields.has("error");
    // Both forms present at once is an error in both reading modes.
    if (direct && (fields.has("class") || fields.has("limit")))
        fields.fail(QStringLiteral("сразу и «error», и «class» с «limit»"));
    if (direct) {
        input.form = InstrumentInput::Direct;
        input.error = fields.text("error");
        quantity.check(QStringLiteral("погрешность прибора: "), input.error, readError);
        return input;
    }
    // Only when neither key is present does this fail. If just one of "class" and "limit" is
    // present, text() on the missing one fails with "нет поля".
    if (!fields.has("class") && !fields.has("limit"))
        fields.fail(QStringLiteral("нет ни «error», ни «class» с «limit»"));
    input.form = InstrumentInput::ClassAndLimit;
    input.accuracyClass = fields.text("class");
    input.limit = fields.text("limit");
    // Class and limit both follow the same non-negative rule as a direct error.
    quantity.check(QStringLiteral("класс точности: "), input.accuracyClass, readError);
    quantity.check(QStringLiteral("предел измерений: "), input.limit, readError);
    return input;
}

QStringList readingsOf(const Fields &fields) {
    const QJsonArray list = fields.list("readings");
    // As typed, a quantity may have fewer readings so far, never more than the table holds.
    const bool tooFew = fields.reading() == WorkReading::Strict && list.size() < MinReadings;
    if (tooFew || list.size() > MaxReadings)
        fields.fail(lowerFirst(ReadingCountMessage(list.size())));
    QStringList readings;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).isString())
            fields.fail(QStringLiteral("показание %1 должно быть текстом").arg(i + 1));
        readings << list.at(i).toString();
        fields.check(QStringLiteral("показание %1: ").arg(i + 1), readings.back(), readNumber);
    }
    return readings;
}

Quantity quantityOf(const QJsonValue &value, qsizetype index, const Work &work,
                    const QString &fileName, WorkReading reading) {
    // Until the name is known, messages give the quantity's position, for example "величина № 2:
    // ".
    const QString numbered = QStringLiteral("величина № %1: ").arg(index + 1);
    if (!value.isObject())
        throw EWorkFileError(fileName, numbered + QStringLiteral("должна быть объектом"));
    const Fields unnamed(value.toObject(), numbered, fileName, reading);
    Quantity q;
    q.name = unnamed.text("name");
    // As typed, a name is kept while it is being changed: not yet valid, or taken.
    if (reading == WorkReading::Strict) {
        if (!IsQuantityName(q.name))
            unnamed.fail(QStringLiteral("имя «%1» не годится: в имени буквы, цифры и «_», и "
                                        "начинается оно не с цифры")
                             .arg(ShownReading(q.name)));
        // Only the quantities already appended to `work` are searched, so a second "D" fails with
        // "уже есть у величины № 1". That works because WorkFromJson appends each quantity before
        // reading the next.
        if (const qsizetype first = work.indexOf(q.name); first >= 0)
            unnamed.fail(
                QStringLiteral("имя «%1» уже есть у величины № %2").arg(q.name).arg(first + 1));
    }

    // From here on messages name the quantity, with its name as read.
    const QString where = QStringLiteral("величина «%1»: ").arg(q.name);
    const Fields fields(value.toObject(), where, fileName, reading);
    q.unit = fields.text("unit");
    // The kind is chosen by which keys are present, not by a field of its own.
    const bool measured = fields.has("readings") || fields.has("instrument");
    const bool given = fields.has("value") || fields.has("error");
    if (measured && given)
        fields.fail(QStringLiteral("поля измеренной величины («readings», «instrument») вместе с "
                                   "полями заданной («value», «error»)"));
    // A given quantity needs both "value" and "error"; a missing one fails in text().
    if (given) {
        q.kind = Quantity::Given;
        q.value = fields.text("value");
        q.error = fields.text("error");
        fields.check(QStringLiteral("значение: "), q.value, readNumber);
        fields.check(QStringLiteral("погрешность: "), q.error, readError);
        return q;
    }
    // A measured quantity must have "readings": an "instrument" alone passes this test but then
    // fails in readingsOf with "нет поля".
    if (!measured)
        fields.fail(QStringLiteral("нет ни показаний («readings»), ни значения («value»)"));
    q.kind = Quantity::Measured;
    q.readings = readingsOf(fields);
    if (fields.has("instrument"))
        q.instrument = instrumentOf(fields, where, fileName);
    return q;
}

IndirectQuantity indirectOf(const QJsonValue &value, qsizetype index, const QString &fileName,
                            WorkReading reading) {
    const QString where = QStringLiteral("косвенная величина № %1: ").arg(index + 1);
    if (!value.isObject())
        throw EWorkFileError(fileName, where + QStringLiteral("должна быть объектом"));
    const Fields fields(value.toObject(), where, fileName, reading);
    // The formula and unit are read as texts only; neither reading mode checks the formula.
    return {fields.text("formula"), fields.text("unit")};
}

QJsonObject documentOf(QByteArray bytes, const QString &fileName) {
    const auto fail = [&fileName](const QString &what) { throw EWorkFileError(fileName, what); };
    // The size check comes first, so ReadWorkFile's read of one byte past the limit is enough to
    // catch a larger file.
    if (bytes.size() > MaxWorkFileSize)
        fail(QStringLiteral("файл больше 1 МиБ — это не работа Mirelo"));
    if (bytes.contains('\0'))
        fail(QStringLiteral("это двоичный файл, а не работа Mirelo"));
    // The UTF-8 check runs on the bytes as they are, so a reported column counts a leading
    // byte-order mark as one character.
    if (const auto offset = invalidUtf8(bytes))
        fail(QStringLiteral("текст не в кодировке UTF-8 (%1)").arg(positionText(bytes, *offset)));
    // A byte-order mark, which some editors put first, is no part of the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        // Only a failed parse is tested for emptiness, so a file of whitespace alone gets "файл
        // пуст" instead of a JSON error.
        if (bytes.trimmed().isEmpty())
            fail(QStringLiteral("файл пуст"));
        // Qt's offset lies just past the character that stopped the parser, except where a
        // number or the document ended before it; a file cut short is shown at its end.
        const bool cut = error.offset >= bytes.size();
        const bool exact = error.error == QJsonParseError::IllegalNumber ||
                           error.error == QJsonParseError::GarbageAtEnd;
        // For example, UnterminatedObject at Qt offset 10 in a 40-byte file is shown at byte 9,
        // IllegalNumber at 10 stays at 10, and any offset of 40 or more is shown at the end as a
        // cut file.
        const qsizetype at = cut     ? bytes.size()
                             : exact ? error.offset
                                     : std::max(0, error.offset - 1);
        const QString what = cut ? QStringLiteral("файл обрывается") : parseErrorText(error.error);
        fail(QStringLiteral("ошибка JSON (%1): %2").arg(positionText(bytes, at), what));
    }
    if (!document.isObject())
        fail(QStringLiteral("это не работа Mirelo: в файле не объект JSON"));
    return document.object();
}

QString readFailure(const QString &path, const QString &systemReason) {
    const QFileInfo file(path);
    // The causes are tried from most to least specific: missing file, folder, a system text with
    // known words, no read permission, and a general failure.
    if (!file.exists())
        return QStringLiteral("файла нет");
    if (file.isDir())
        return QStringLiteral("это папка");
    if (const int code = SystemErrorCode(systemReason))
        return SystemErrorText(code);
    if (!file.isReadable())
        return QStringLiteral("нет доступа");
    return QStringLiteral("ошибка чтения");
}

} // namespace

QByteArray WorkToJson(const Work &work) {
    QByteArrayList quantities;
    for (const Quantity &q : work.quantities)
        quantities << quantityJson(q);
    QByteArrayList indirect;
    for (const IndirectQuantity &q : work.indirect)
        indirect << indirectJson(q);
    const QByteArrayList members{
        member("format", jsonText(WorkFileFormat)),
        member("version", QByteArray::number(WorkFileVersion)),
        member("student", jsonText(work.student)),
        member("group", jsonText(work.group)),
        member("probability", jsonText(ProbabilityTexts().value(work.probabilityItem))),
        member("quantities", listJson(quantities)),
        member("indirect", listJson(indirect))};
    // The output ends with a newline after the closing brace.
    return "{\n    " + members.join(",\n    ") + "\n}\n";
}

Work WorkFromJson(const QByteArray &bytes, const QString &fileName, WorkReading reading) {
    const Fields top(documentOf(bytes, fileName), QString(), fileName, reading);
    // A missing "format" is told apart from a wrong one, so a file that is not a work says so
    // directly.
    if (!top.has("format"))
        top.fail(QStringLiteral("это не работа Mirelo: нет поля «format»"));
    if (top.value("format").toString() != WorkFileFormat)
        top.fail(
            QStringLiteral("это не работа Mirelo: в поле «format» не «%1»").arg(WorkFileFormat));
    const QJsonValue version = top.value("version");
    const double number = version.toDouble();
    if (!version.isDouble() || number != std::floor(number) || !std::isfinite(number))
        top.fail(QStringLiteral("поле «version» должно быть целым числом"));
    // Only a version equal to WorkFileVersion is accepted. Printing with 17 significant digits
    // shows a large version number exactly.
    if (number > WorkFileVersion)
        top.fail(QStringLiteral("работа создана более новой версией Mirelo (версия файла %1, эта "
                                "программа читает версию %2): обновите программу")
                     .arg(QString::number(number, 'g', 17))
                     .arg(WorkFileVersion));
    if (number < WorkFileVersion)
        top.fail(
            QStringLiteral("неизвестная версия файла %1").arg(QString::number(number, 'g', 17)));

    Work work;
    work.student = top.text("student");
    work.group = top.text("group");
    const QString probability = top.text("probability");
    // The text must match a listed text exactly; unlike ProbabilityItem, there is no trimming and
    // no '.' for ','.
    work.probabilityItem = static_cast<int>(ProbabilityTexts().indexOf(probability));
    if (work.probabilityItem < 0)
        top.fail(QStringLiteral("доверительная вероятность '%1': допустимы %2 и %3")
                     .arg(ShownReading(probability),
                          ProbabilityTexts().first(ProbabilityTexts().size() - 1).join(u", "),
                          ProbabilityTexts().back()));
    const QJsonArray quantities = top.list("quantities");
    for (qsizetype i = 0; i < quantities.size(); ++i)
        work.quantities << quantityOf(quantities.at(i), i, work, fileName, reading);
    const QJsonArray indirect = top.list("indirect");
    for (qsizetype i = 0; i < indirect.size(); ++i)
        work.indirect << indirectOf(indirect.at(i), i, fileName, reading);
    return work;
}

Work ReadWorkFile(const QString &path, WorkReading reading) {
    // Messages show the path with the platform's separators.
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    // A folder is turned away before any open attempt, and readFailure words it as "это папка".
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw EWorkFileError(shown, readFailure(path, file.errorString()));
    // Reading one byte past the limit lets documentOf report an oversized file without reading all
    // of it.
    const QByteArray bytes = file.read(MaxWorkFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw EWorkFileError(shown, readFailure(path, file.errorString()));
    return WorkFromJson(bytes, shown, reading);
}
