// The lab work without a window: each quantity's final line as the panel «Итог» shows it, the
// file written and read back, a damaged file refused with what is wrong, and random works
// through the file with their lines compared with the calculation's own.

#include "calc/DecimalText.h"
#include "calc/Rules.h"
#include "calc/Work.h"
#include "calc/WorkFile.h"
#include "support/WorkFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Tests the lab work's calculation and file format with no window. Most cases start from one
// reference work, a cylinder built in code and also spelled out as the exact bytes its file should
// have; `cylinderWith` edits that file to produce damaged variants. A work passes through
// `WorkToJson`, then `WorkFromJson` or `ReadWorkFile`, and comes back for a field-by-field check
// in `compareWorks`, and `QuantityFinalLine` then yields each quantity's line with a flag saying
// whether the calculation reached it. A file can be read strictly or with `WorkReading::AsTyped`.
// The last test builds works from a seeded generator and checks each line against `lineOf`, which
// rebuilds the line from the texts by another path.
Q_DECLARE_METATYPE(Quantity)
Q_DECLARE_METATYPE(Work)

using namespace WorkFixture;

namespace {

// The cylinder: D and h read several times, m weighed once, and the density from the three.
Work cylinder() {
    Work work;
    work.student = u"Иванова А."_s;
    work.group = u"ФИ-21"_s;
    // Item 1 is the one the file spells as "0,95", and a final line for it ends in "p = 0,95";
    // items 0 and 2 give 0,90 and 0,99.
    work.probabilityItem = 1;
    // The three quantities cover every form the file has: readings with a direct instrument error,
    // readings with a class and a limit, and a given value with its error.
    work.quantities << measured(u"D"_s, u"мм"_s,
                                {u"12,31"_s, u"12,35"_s, u"12,29"_s, u"12,33"_s, u"12,30"_s},
                                direct(u"0,01"_s))
                    << measured(u"h"_s, u"мм"_s, {u"30,1"_s, u"30,3"_s, u"30,2"_s},
                                classAndLimit(u"1,5"_s, u"50"_s))
                    << given(u"m"_s, u"г"_s, u"52,3"_s, u"0,1"_s);
    work.indirect << IndirectQuantity{u"ρ = 4*m/(π*D^2*h)"_s, u"г/мм³"_s};
    return work;
}

// `fileHasTheForm` compares this byte for byte with what `WorkToJson(cylinder())` writes, so the
// key order, the indentation and the newline after the closing brace are part of the expected
// form.
const QByteArray CylinderFile = R"json({
    "format": "mirelo-work",
    "version": 1,
    "student": "Иванова А.",
    "group": "ФИ-21",
    "probability": "0,95",
    "quantities": [
        {"name": "D", "unit": "мм", "readings": ["12,31", "12,35", "12,29", "12,33", "12,30"], "instrument": {"error": "0,01"}},
        {"name": "h", "unit": "мм", "readings": ["30,1", "30,3", "30,2"], "instrument": {"class": "1,5", "limit": "50"}},
        {"name": "m", "unit": "г", "value": "52,3", "error": "0,1"}
    ],
    "indirect": [
        {"formula": "ρ = 4*m/(π*D^2*h)", "unit": "г/мм³"}
    ]
}
)json";

// Field by field, so that a failure names the field.
void compareWorks(const Work &actual, const Work &expected) {
    // A failing QCOMPARE returns only from this helper, and QtTest still records the failure for
    // the calling test.
    QCOMPARE(actual.student, expected.student);
    QCOMPARE(actual.group, expected.group);
    QCOMPARE(actual.probabilityItem, expected.probabilityItem);
    QCOMPARE(actual.quantities.size(), expected.quantities.size());
    for (qsizetype i = 0; i < expected.quantities.size(); ++i) {
        const Quantity &a = actual.quantities.at(i);
        const Quantity &e = expected.quantities.at(i);
        QCOMPARE(a.kind, e.kind);
        QCOMPARE(a.name, e.name);
        QCOMPARE(a.unit, e.unit);
        QCOMPARE(a.readings, e.readings);
        QCOMPARE(a.value, e.value);
        QCOMPARE(a.error, e.error);
        QCOMPARE(a.instrument.given(), e.instrument.given());
        // The instrument's fields are compared only when the expected quantity has an instrument,
        // so unset fields of an absent instrument never decide the result.
        if (e.instrument.given()) {
            QCOMPARE(a.instrument.form, e.instrument.form);
            QCOMPARE(a.instrument.error, e.instrument.error);
            QCOMPARE(a.instrument.accuracyClass, e.instrument.accuracyClass);
            QCOMPARE(a.instrument.limit, e.instrument.limit);
        }
    }
    QCOMPARE(actual.indirect.size(), expected.indirect.size());
    for (qsizetype i = 0; i < expected.indirect.size(); ++i) {
        QCOMPARE(actual.indirect.at(i).formula, expected.indirect.at(i).formula);
        QCOMPARE(actual.indirect.at(i).unit, expected.indirect.at(i).unit);
    }
}

// Each call parses the constant again, so every edit starts from an untouched copy of the
// cylinder.
QJsonObject cylinderObject() {
    return QJsonDocument::fromJson(CylinderFile).object();
}

// `object` with the value at `path` ("quantities/0/readings/1") replaced, or removed when
// `value` is undefined.
QJsonValue changed(const QJsonValue &node, QStringList path, const QJsonValue &value) {
    // The path is used up one step per call, and an empty path means this node itself is replaced
    // by `value`.
    if (path.isEmpty())
        return value;
    const QString step = path.takeFirst();
    // Array steps are indices, so "quantities/0/readings/1" goes down object, array, object,
    // array.
    if (node.isArray()) {
        QJsonArray array = node.toArray();
        // A step that is not a number gives 0, so it edits the first element.
        const auto i = step.toLongLong();
        // Removal happens only at the last step; higher up, the recursion rebuilds the child.
        if (path.isEmpty() && value.isUndefined())
            array.removeAt(i);
        else
            array[i] = changed(array.at(i), path, value);
        // Qt's JSON arrays and objects are values, so the edited child has to be stored back and
        // each rebuilt container handed up to its parent.
        return array;
    }
    QJsonObject object = node.toObject();
    if (path.isEmpty() && value.isUndefined())
        object.remove(step);
    else
        object[step] = changed(object.value(step), path, value);
    return object;
}

// For example, ("version", 2) gives the cylinder file with "version": 2 and everything else the
// same, written again by QJsonDocument.
QByteArray cylinderWith(const QString &path, const QJsonValue &value) {
    const QJsonValue changedFile = changed(cylinderObject(), path.split(u'/'), value);
    return QJsonDocument(changedFile.toObject()).toJson();
}

// An undefined value is what `changed` takes as the signal to remove the key or element.
const QJsonValue Removed = QJsonValue(QJsonValue::Undefined);

// Each refusal message starts with this; the file name in it is the one the tests pass to
// `WorkFromJson`.
const QString Prefix = u"Не удалось прочитать работу «лаб1.mirelo»: "_s;

// The damaged files whose only fault is a text that would not pass as typed: the window saves
// them so in the middle of a work, and reading as typed keeps them.
const QStringList KeptAsTyped{u"duplicate name"_s,
                              u"name starting with a digit"_s,
                              u"empty name"_s,
                              u"name with a space"_s,
                              u"two readings"_s,
                              u"reading with a full stop"_s,
                              u"empty reading"_s,
                              u"long unreadable reading"_s,
                              u"instrument error negative"_s,
                              u"limit unreadable"_s,
                              u"value unreadable"_s,
                              u"error negative"_s};

} // namespace

// Each private slot is a QtTest function; a slot ending in `_data` supplies the rows for the slot
// of the same name without it.
class WorkTest : public QObject {
    Q_OBJECT
private slots:
    void finalLines_data();
    void finalLines();
    void quantityNames_data();
    void quantityNames();
    void fileHasTheForm();
    void roundTrip_data();
    void roundTrip();
    void readingIgnoresExtraKeys();
    void readingAcceptsAByteOrderMarkAndOneMebibyte();
    void damagedFile_data();
    void damagedFile();
    void readAsTypedKeepsTheTexts_data();
    void readAsTypedKeepsTheTexts();
    void damagedFileOnDisk_data();
    void damagedFileOnDisk();
    void randomWorksRoundTrip();
};

void WorkTest::finalLines_data() {
    QTest::addColumn<Quantity>("quantity");
    QTest::addColumn<int>("probabilityItem");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<QString>("line");

    // Mean of the five readings: 61,58 / 5 = 12,316.
    const QStringList d{u"12,31"_s, u"12,35"_s, u"12,29"_s, u"12,33"_s, u"12,30"_s};
    // ε = 0,030 / 12,316 ≈ 0,244 %, shown as 0,24 %; the result keeps one more digit than the
    // error's last digit, the thousandths.
    QTest::newRow("measured, no instrument")
        << measured(u"D"_s, u"мм"_s, d) << 1 << true
        << u"D = (12,316 ± 0,030) мм;  ε = 0,24 %;  p = 0,95"_s;
    // The expected ε, 0,34 %, is larger than 0,04 / 12,32 ≈ 0,32 %, so ε is taken from the error
    // before it is rounded to 0,04.
    QTest::newRow("measured, class and limit")
        << measured(u"D"_s, u"мм"_s, d, classAndLimit(u"1,5"_s, u"2"_s)) << 1 << true
        << u"D = (12,32 ± 0,04) мм;  ε = 0,34 %;  p = 0,95"_s;
    // An empty unit leaves no space before the semicolon, and item 2 widens the error relative to
    // the "class and limit" row.
    QTest::newRow("measured, Δx пр, 0,99, no unit")
        << measured(u"λ"_s, QString(), d, direct(u"0,01"_s)) << 2 << true
        << u"λ = (12,32 ± 0,05);  ε = 0,41 %;  p = 0,99"_s;
    // Identical readings with no instrument give zero error, so the line shows the bare value and
    // asks for an instrument error instead of ε.
    QTest::newRow("measured, equal readings")
        << measured(u"x"_s, u"В"_s, {u"5"_s, u"5"_s, u"5"_s}) << 0 << true
        << u"x = 5 В;  погрешность равна нулю: укажите погрешность прибора"_s;
    // The result list's relative error divides by the zero mean; the lab result needs it not.
    QTest::newRow("measured, all zero")
        << measured(u"d"_s, u"мм"_s, {u"0,000"_s, u"0,000"_s, u"0,000"_s}, direct(u"1"_s)) << 2
        << true << u"d = (0,0 ± 1,0) мм;  ε не определена: среднее равно нулю;  p = 0,99"_s;
    // ε = 0,1 / 52,3 ≈ 0,191 % → 0,19 %; a given value has no confidence level, so no p is shown.
    QTest::newRow("given") << given(u"m"_s, u"г"_s, u"52,3"_s, u"0,1"_s) << 1 << true
                           << u"m = (52,30 ± 0,10) г;  ε = 0,19 %"_s;
    // 0,0149 rounds to two significant digits, 0,015, and the value keeps the same thousandths; ε
    // = 0,0149 / 1234,567 ≈ 0,0000121, that is 0,0012 %.
    QTest::newRow("given, error rounded to two digits")
        << given(u"Длина"_s, u"см"_s, u"1234,567"_s, u"0,0149"_s) << 0 << true
        << u"Длина = (1234,567 ± 0,015) см;  ε = 0,0012 %"_s;
    // The error 3000 is 0,00003·10⁸, so the value is written in that power as 2,99792; ε = 3000 /
    // 299792458 ≈ 0,0010 %.
    QTest::newRow("given, standard form")
        << given(u"c"_s, u"м/с"_s, u"299792458"_s, u"3000"_s) << 0 << true
        << u"c = (2,99792 ± 0,00003)·10⁸ м/с;  ε = 0,0010 %"_s;
    // The error's tenths decide the rounding, -4,56 → -4,6; ε = 0,3 / 4,56 ≈ 6,58 % → 6,6 %, from
    // the absolute value.
    QTest::newRow("given, negative") << given(u"U_1"_s, u"В"_s, u"-4,56"_s, u"0,3"_s) << 0 << true
                                     << u"U_1 = (-4,6 ± 0,3) В;  ε = 6,6 %"_s;
    QTest::newRow("given, zero value") << given(u"φ"_s, QString(), u"0"_s, u"0,02"_s) << 0 << true
                                       << u"φ = (0,000 ± 0,020);  ε не определена: среднее "
                                          "равно нулю"_s;
    // The leading space in " 9,81" is accepted and not shown, and a zero error prints the value
    // alone.
    QTest::newRow("given, zero error") << given(u"g"_s, u"м/с²"_s, u" 9,81"_s, u"0"_s) << 0 << true
                                       << u"g = 9,81 м/с²;  погрешность равна нулю"_s;

    // When `reached` is false, the line is the message that stopped the quantity.
    QTest::newRow("stops: two readings") << measured(u"D"_s, u"мм"_s, {u"1"_s, u"2"_s}) << 0
                                         << false << u"Нужно от 3 до 10 показаний, получено 2."_s;
    QTest::newRow("stops: eleven readings")
        << measured(u"D"_s, u"мм"_s, QStringList(11, u"1"_s)) << 0 << false
        << u"Нужно от 3 до 10 показаний, получено 11."_s;
    // Only the decimal comma is accepted, so "12.31" stops the calculation.
    QTest::newRow("stops: unreadable reading")
        << measured(u"D"_s, u"мм"_s, {u"1"_s, u"12.31"_s, u"2"_s}) << 0 << false
        << u"'12.31' - неверное дробное значение."_s;
    QTest::newRow("stops: unreadable instrument error")
        << measured(u"D"_s, u"мм"_s, d, direct(u"-0,01"_s)) << 0 << false
        << u"Погрешность прибора Δx пр: '-0,01' - неверное дробное значение."_s;
    QTest::newRow("stops: class without limit")
        << measured(u"D"_s, u"мм"_s, d, classAndLimit(u"1,5"_s, QString())) << 0 << false
        << u"Погрешность прибора Δx пр: Укажите предел измерений A."_s;
    QTest::newRow("stops: unreadable value")
        << given(u"m"_s, u"г"_s, u"52,3 г"_s, u"0,1"_s) << 0 << false
        << u"Значение: '52,3 г' - неверное дробное значение."_s;
    QTest::newRow("stops: negative error")
        << given(u"m"_s, u"г"_s, u"52,3"_s, u"-0,1"_s) << 0 << false
        << u"Погрешность Δx: '-0,1' - неверное дробное значение."_s;
    // ε = error / value would be near 10^8000, beyond the range, so the quantity stops with an
    // overflow message.
    QTest::newRow("stops: ε beyond the range") << given(u"m"_s, u"г"_s, u"1E-4000"_s, u"1E4000"_s)
                                               << 0 << false << u"Нецелочисленное переполнение."_s;
}

void WorkTest::finalLines() {
    QFETCH(Quantity, quantity);
    QFETCH(int, probabilityItem);
    QFETCH(bool, reached);
    QFETCH(QString, line);
    // The work holds only this quantity, because the line also depends on the work's probability
    // item.
    Work work;
    work.probabilityItem = probabilityItem;
    work.quantities << quantity;
    const QuantityLine shown = QuantityFinalLine(work, quantity);
    QCOMPARE(shown.text, line);
    QCOMPARE(shown.reached, reached);
}

void WorkTest::quantityNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("Latin") << u"D"_s << true;
    QTest::newRow("Cyrillic word") << u"Длина"_s << true;
    QTest::newRow("Greek") << u"ρ"_s << true;
    QTest::newRow("digits and underscore after a letter") << u"U_12"_s << true;
    QTest::newRow("underscore first") << u"_t"_s << true;
    // A letter outside the BMP takes two UTF-16 units, yet it is accepted, so names are judged by
    // code point.
    QTest::newRow("letter beyond the BMP") << u"𝑥"_s << true;
    QTest::newRow("CJK") << u"长度"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("digit first") << u"2x"_s << false;
    QTest::newRow("space") << u"a b"_s << false;
    QTest::newRow("minus") << u"x-1"_s << false;
    // Subscript and Arabic-Indic digits are refused although they are numeric, so the digits
    // allowed after the first character form a narrower set.
    QTest::newRow("subscript digit") << u"x₁"_s << false;
    QTest::newRow("Arabic-Indic digit") << u"x٣"_s << false;
    QTest::newRow("combining accent") << u"и\u0306"_s << false;
    // A lone high surrogate, which is half of a pair.
    QTest::newRow("half a pair") << QString(QChar(0xD835)) << false;
}

void WorkTest::quantityNames() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(IsQuantityName(name), valid);
}

void WorkTest::fileHasTheForm() {
    // The writer must reproduce the hand-written file exactly, and the other cases edit that same
    // file.
    QCOMPARE(WorkToJson(cylinder()), CylinderFile);
}

void WorkTest::roundTrip_data() {
    QTest::addColumn<Work>("work");
    QTest::newRow("cylinder, 0,95") << cylinder();

    // Exponent readings, a zero given error, readings with spaces around them and a name outside
    // the BMP all have to survive a round trip.
    Work scripts;
    scripts.probabilityItem = 0;
    scripts.quantities << measured(u"Длина_волны"_s, QString(),
                                   {u"5,1E-7"_s, u"5,2E-7"_s, u"5,0E-7"_s})
                       << given(u"λ"_s, QString(), u"-0,0042"_s, u"0"_s)
                       << measured(u"Ω2"_s, u"Ом"_s, QStringList(10, u" 100 "_s),
                                   classAndLimit(u"0,5"_s, u"1000"_s))
                       << given(u"𝑥"_s, u"мм²"_s, u"1,5e3"_s, u"2,00"_s);
    QTest::newRow("Cyrillic and Greek names, empty units, 0,90") << scripts;

    Work texts;
    texts.probabilityItem = 2;
    texts.student = u"Петров \"Пётр\" \\ 🙂\tи\nдругие"_s;
    // A NUL character and a lone low surrogate in a text, with a control character in a unit, test
    // how the writer escapes them and the reader restores them.
    texts.group = u"нуль "_s + QChar(u'\0') + u" и половина пары "_s + QChar(0xDC00);
    texts.quantities << measured(u"t"_s, u"с\u0001"_s, {u"1"_s, u"2"_s, u"3"_s}, direct(u"0,5"_s));
    // An indirect quantity with an empty formula and unit is still written and read back.
    texts.indirect << IndirectQuantity{u"v = s/t"_s, u"м/с"_s}
                   << IndirectQuantity{QString(), QString()};
    QTest::newRow("quotes, controls and odd characters, 0,99") << texts;

    QTest::newRow("an empty work") << Work();
}

void WorkTest::roundTrip() {
    QFETCH(Work, work);
    // The bytes are checked three ways: the fields read back, the bytes written again from what
    // was read, and each quantity's final line.
    const QByteArray file = WorkToJson(work);
    const Work read = WorkFromJson(file, u"a.mirelo"_s);
    compareWorks(read, work);
    QCOMPARE(WorkToJson(read), file);
    for (qsizetype i = 0; i < work.quantities.size(); ++i) {
        QCOMPARE(QuantityFinalLine(read, read.quantities.at(i)).text,
                 QuantityFinalLine(work, work.quantities.at(i)).text);
    }

    // Through the disk too.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A Cyrillic file name inside a temporary folder checks that `ReadWorkFile` opens such paths.
    QFile out(folder.filePath(u"работа.mirelo"_s));
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(file), file.size());
    out.close();
    compareWorks(ReadWorkFile(out.fileName()), work);
}

void WorkTest::readingIgnoresExtraKeys() {
    QJsonObject object = cylinderObject();
    object[u"comment"_s] = u"from a newer minor release"_s;
    // Nested values are copies, so each level is taken out, changed and put back, from the
    // innermost level outward.
    QJsonArray quantities = object[u"quantities"_s].toArray();
    QJsonObject d = quantities[0].toObject();
    d[u"colour"_s] = 3;
    QJsonObject instrument = d[u"instrument"_s].toObject();
    instrument[u"note"_s] = QJsonArray{1, 2};
    d[u"instrument"_s] = instrument;
    quantities[0] = d;
    object[u"quantities"_s] = quantities;
    QJsonArray indirect = object[u"indirect"_s].toArray();
    QJsonObject rho = indirect[0].toObject();
    rho[u"precision"_s] = QJsonValue::Null;
    indirect[0] = rho;
    object[u"indirect"_s] = indirect;
    // Unknown keys at every level, including a null one, leave the work equal to the cylinder.
    compareWorks(WorkFromJson(QJsonDocument(object).toJson(), u"a.mirelo"_s), cylinder());
}

void WorkTest::readingAcceptsAByteOrderMarkAndOneMebibyte() {
    // A UTF-8 byte order mark before the JSON is accepted.
    compareWorks(WorkFromJson("\xEF\xBB\xBF" + CylinderFile, u"a.mirelo"_s), cylinder());
    QByteArray largest = CylinderFile;
    // Padded with spaces to exactly `MaxWorkFileSize` bytes it is still read; the "oversized" row
    // and the one-byte-too-large file on disk show that anything past that limit is refused.
    largest.append(MaxWorkFileSize - largest.size(), ' ');
    compareWorks(WorkFromJson(largest, u"a.mirelo"_s), cylinder());
}

void WorkTest::damagedFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // The bytes themselves.
    QTest::newRow("empty") << QByteArray() << u"файл пуст"_s;
    QTest::newRow("blank") << QByteArray(" \r\n") << u"файл пуст"_s;
    QTest::newRow("truncated") << CylinderFile.left(CylinderFile.indexOf("\"h\""))
                               << u"ошибка JSON (строка 9, столбец 18): файл обрывается"_s;
    // `indexOf` counts bytes, and +4 keeps two two-byte Cyrillic letters; four spaces and
    // "student": " take 16 columns, so the error is at column 19, which means columns count
    // characters, not bytes.
    QTest::newRow("truncated in a text")
        << CylinderFile.left(CylinderFile.indexOf("Иванова") + 4)
        << u"ошибка JSON (строка 4, столбец 19): файл обрывается"_s;
    QTest::newRow("not JSON") << u"Иванова А.;12,31;12,35\n"_s.toUtf8()
                              << u"ошибка JSON (строка 1, столбец 1): недопустимое значение"_s;
    QTest::newRow("a comma missing")
        << QByteArray(CylinderFile).replace("\"ФИ-21\",", "\"ФИ-21\"")
        << u"ошибка JSON (строка 6, столбец 5): после значения нет ни запятой, ни «}»"_s;
    // Four spaces and "version": take 15 columns and the minus is at 16, so the message points to
    // the comma after it at column 17.
    QTest::newRow("a broken number")
        << QByteArray(CylinderFile).replace("\"version\": 1,", "\"version\": -,")
        << u"ошибка JSON (строка 3, столбец 17): недопустимое число"_s;
    QTest::newRow("a comma too many")
        << QByteArray(CylinderFile).replace("\"0,1\"}", "\"0,1\"},")
        << u"ошибка JSON (строка 11, столбец 5): после запятой нет значения"_s;
    QTest::newRow("garbage after the end") << CylinderFile + "}"
                                           << u"ошибка JSON (строка 16, столбец 1): лишние знаки "
                                              "после конца документа"_s;
    // The length 16 is given explicitly, so the NUL bytes stay in the data.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                            << u"это двоичный файл, а не работа Mirelo"_s;
    // The replaced bytes begin right after the opening quote, at column 17, where the reader first
    // sees text that is not UTF-8.
    QTest::newRow("Windows-1251")
        << QByteArray(CylinderFile).replace("Иванова", "\xC8\xE2\xE0\xED\xEE\xE2\xE0")
        << u"текст не в кодировке UTF-8 (строка 4, столбец 17)"_s;
    // The size is refused before the JSON is parsed.
    QTest::newRow("oversized") << CylinderFile + QByteArray(MaxWorkFileSize, ' ')
                               << u"файл больше 1 МиБ — это не работа Mirelo"_s;

    // Another document, another version.
    QTest::newRow("an array") << QByteArray("[]")
                              << u"это не работа Mirelo: в файле не объект JSON"_s;
    QTest::newRow("another format") << cylinderWith(u"format"_s, u"mirelo-result"_s)
                                    << u"это не работа Mirelo: в поле «format» не «mirelo-work»"_s;
    QTest::newRow("no format") << QByteArray(R"({"version": 1})")
                               << u"это не работа Mirelo: нет поля «format»"_s;
    QTest::newRow("newer version") << cylinderWith(u"version"_s, 2)
                                   << u"работа создана более новой версией Mirelo (версия файла "
                                      "2, эта программа читает версию 1): обновите программу"_s;
    // A newer version is reported even though "quantities" is a number, so the version is checked
    // before the other keys.
    QTest::newRow("newer version, other keys")
        << QByteArray(R"({"format": "mirelo-work", "version": 3, "quantities": 7})")
        << u"работа создана более новой версией Mirelo (версия файла "
           "3, эта программа читает версию 1): обновите программу"_s;
    // Only version 1 is read; 0 is unknown, while 1,5 or a text is refused as not an integer.
    QTest::newRow("version 0") << cylinderWith(u"version"_s, 0) << u"неизвестная версия файла 0"_s;
    QTest::newRow("version 1,5") << cylinderWith(u"version"_s, 1.5)
                                 << u"поле «version» должно быть целым числом"_s;
    QTest::newRow("version as text")
        << cylinderWith(u"version"_s, u"1"_s) << u"поле «version» должно быть целым числом"_s;
    QTest::newRow("no version") << cylinderWith(u"version"_s, Removed) << u"нет поля «version»"_s;

    // Each key of the work.
    QTest::newRow("student a number")
        << cylinderWith(u"student"_s, 5) << u"поле «student» должно быть текстом"_s;
    QTest::newRow("no group") << cylinderWith(u"group"_s, Removed) << u"нет поля «group»"_s;
    QTest::newRow("group null") << cylinderWith(u"group"_s, QJsonValue::Null)
                                << u"поле «group» должно быть текстом"_s;
    QTest::newRow("probability a number")
        << cylinderWith(u"probability"_s, 0.95) << u"поле «probability» должно быть текстом"_s;
    // The probability is a text and must be one of the three listed, with a decimal comma, so
    // "0.95" is refused.
    QTest::newRow("probability 0,8")
        << cylinderWith(u"probability"_s, u"0,8"_s)
        << u"доверительная вероятность '0,8': допустимы 0,90, 0,95 и 0,99"_s;
    QTest::newRow("probability with a full stop")
        << cylinderWith(u"probability"_s, u"0.95"_s)
        << u"доверительная вероятность '0.95': допустимы 0,90, 0,95 и 0,99"_s;
    QTest::newRow("quantities an object") << cylinderWith(u"quantities"_s, QJsonObject())
                                          << u"поле «quantities» должно быть списком"_s;
    QTest::newRow("no indirect") << cylinderWith(u"indirect"_s, Removed)
                                 << u"нет поля «indirect»"_s;
    QTest::newRow("indirect a text")
        << cylinderWith(u"indirect"_s, u"ρ"_s) << u"поле «indirect» должно быть списком"_s;

    // Each key of a quantity.
    QTest::newRow("quantity a text")
        << cylinderWith(u"quantities/1"_s, u"h"_s) << u"величина № 2: должна быть объектом"_s;
    QTest::newRow("no name") << cylinderWith(u"quantities/1/name"_s, Removed)
                             << u"величина № 2: нет поля «name»"_s;
    QTest::newRow("name a number") << cylinderWith(u"quantities/1/name"_s, 1)
                                   << u"величина № 2: поле «name» должно быть текстом"_s;
    // Quantities are numbered from 1 in messages, and the duplicate names the earlier quantity
    // that already has the name.
    QTest::newRow("duplicate name") << cylinderWith(u"quantities/2/name"_s, u"D"_s)
                                    << u"величина № 3: имя «D» уже есть у величины № 1"_s;
    QTest::newRow("name starting with a digit")
        << cylinderWith(u"quantities/0/name"_s, u"1D"_s)
        << u"величина № 1: имя «1D» не годится: в имени буквы, цифры и «_», и начинается оно не "
           "с цифры"_s;
    QTest::newRow("empty name") << cylinderWith(u"quantities/0/name"_s, QString())
                                << u"величина № 1: имя «» не годится: в имени буквы, цифры и «_», "
                                   "и начинается оно не с цифры"_s;
    QTest::newRow("name with a space") << cylinderWith(u"quantities/0/name"_s, u"D 1"_s)
                                       << u"величина № 1: имя «D 1» не годится: в имени буквы, "
                                          "цифры и «_», и начинается оно не с цифры"_s;
    // After the name has been read, messages name the quantity, «D», instead of its number.
    QTest::newRow("no unit") << cylinderWith(u"quantities/0/unit"_s, Removed)
                             << u"величина «D»: нет поля «unit»"_s;
    QTest::newRow("unit a list") << cylinderWith(u"quantities/0/unit"_s, QJsonArray{u"мм"_s})
                                 << u"величина «D»: поле «unit» должно быть текстом"_s;
    QTest::newRow("readings a text") << cylinderWith(u"quantities/0/readings"_s, u"12,31"_s)
                                     << u"величина «D»: поле «readings» должно быть списком"_s;
    QTest::newRow("two readings") << cylinderWith(u"quantities/1/readings"_s,
                                                  QJsonArray{u"30,1"_s, u"30,3"_s})
                                  << u"величина «h»: нужно от 3 до 10 показаний, получено 2"_s;
    QJsonArray eleven;
    for (int i = 0; i < 11; ++i)
        eleven << u"30,1"_s;
    QTest::newRow("eleven readings") << cylinderWith(u"quantities/1/readings"_s, eleven)
                                     << u"величина «h»: нужно от 3 до 10 показаний, получено 11"_s;
    QTest::newRow("reading a number") << cylinderWith(u"quantities/0/readings/2"_s, 12.29)
                                      << u"величина «D»: показание 3 должно быть текстом"_s;
    QTest::newRow("reading with a full stop")
        << cylinderWith(u"quantities/0/readings/2"_s, u"12.29"_s)
        << u"величина «D»: показание 3: '12.29' - неверное дробное значение"_s;
    QTest::newRow("empty reading")
        << cylinderWith(u"quantities/0/readings/4"_s, QString())
        << u"величина «D»: показание 5: '' - неверное дробное значение"_s;
    // An unreadable text longer than the limit is cut to its first 60 characters and followed by
    // an ellipsis.
    QTest::newRow("long unreadable reading")
        << cylinderWith(u"quantities/0/readings/0"_s, QString(70, u'x'))
        << u"величина «D»: показание 1: '"_s + QString(60, u'x') +
               u"…' - неверное дробное значение"_s;
    QTest::newRow("instrument a text") << cylinderWith(u"quantities/0/instrument"_s, u"0,01"_s)
                                       << u"величина «D»: поле «instrument» должно быть объектом"_s;
    QTest::newRow("instrument empty")
        << cylinderWith(u"quantities/0/instrument"_s, QJsonObject())
        << u"величина «D»: в поле «instrument» нет ни «error», ни «class» с «limit»"_s;
    // Adding "class" beside D's "error" gives both forms, and this is reported before any missing
    // "limit".
    QTest::newRow("instrument both forms")
        << cylinderWith(u"quantities/0/instrument/class"_s, u"1"_s)
        << u"величина «D»: в поле «instrument» сразу и «error», и «class» с «limit»"_s;
    QTest::newRow("instrument error a number")
        << cylinderWith(u"quantities/0/instrument/error"_s, 0.01)
        << u"величина «D»: в поле «instrument» поле «error» должно быть текстом"_s;
    QTest::newRow("instrument error negative")
        << cylinderWith(u"quantities/0/instrument/error"_s, u"-0,01"_s)
        << u"величина «D»: погрешность прибора: '-0,01' - неверное дробное значение"_s;
    QTest::newRow("class without limit")
        << cylinderWith(u"quantities/1/instrument/limit"_s, Removed)
        << u"величина «h»: в поле «instrument» нет поля «limit»"_s;
    QTest::newRow("class a number") << cylinderWith(u"quantities/1/instrument/class"_s, 1.5)
                                    << u"величина «h»: в поле «instrument» поле «class» должно "
                                       "быть текстом"_s;
    QTest::newRow("limit unreadable")
        << cylinderWith(u"quantities/1/instrument/limit"_s, u"50 мм"_s)
        << u"величина «h»: предел измерений: '50 мм' - неверное дробное значение"_s;
    QTest::newRow("value a number") << cylinderWith(u"quantities/2/value"_s, 52.3)
                                    << u"величина «m»: поле «value» должно быть текстом"_s;
    QTest::newRow("given without error")
        << cylinderWith(u"quantities/2/error"_s, Removed) << u"величина «m»: нет поля «error»"_s;
    QTest::newRow("error a boolean") << cylinderWith(u"quantities/2/error"_s, true)
                                     << u"величина «m»: поле «error» должно быть текстом"_s;
    QTest::newRow("value unreadable") << cylinderWith(u"quantities/2/value"_s, u"52,3 г"_s)
                                      << u"величина «m»: значение: '52,3 г' - неверное дробное "
                                         "значение"_s;
    QTest::newRow("error negative") << cylinderWith(u"quantities/2/error"_s, u"-0,1"_s)
                                    << u"величина «m»: погрешность: '-0,1' - неверное дробное "
                                       "значение"_s;
    // Adding "value" to a measured quantity mixes the two forms of quantity.
    QTest::newRow("readings and a value") << cylinderWith(u"quantities/0/value"_s, u"12,3"_s)
                                          << u"величина «D»: поля измеренной величины («readings», "
                                             "«instrument») вместе с полями заданной («value», "
                                             "«error»)"_s;
    // The "error" key is removed as well, with or without its trailing comma, so m keeps neither
    // readings nor a value; a "note" key left in its place would be ignored as an extra key.
    QTest::newRow("neither readings nor a value")
        << cylinderWith(u"quantities/2/value"_s, Removed)
               .replace("\"error\": \"0,1\",", "")
               .replace("\"error\": \"0,1\"", "\"note\": 1")
        << u"величина «m»: нет ни показаний («readings»), ни значения («value»)"_s;

    // Each key of an indirect quantity.
    QTest::newRow("indirect item a number")
        << cylinderWith(u"indirect/0"_s, 1) << u"косвенная величина № 1: должна быть объектом"_s;
    QTest::newRow("formula a number") << cylinderWith(u"indirect/0/formula"_s, 1)
                                      << u"косвенная величина № 1: поле «formula» должно быть "
                                         "текстом"_s;
    QTest::newRow("indirect without unit") << cylinderWith(u"indirect/0/unit"_s, Removed)
                                           << u"косвенная величина № 1: нет поля «unit»"_s;
}

// Read strictly, each is refused with its message; read as typed, so is each but those whose
// fault is only a text.
void WorkTest::damagedFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        // A strict read must throw for every row, and the whole message must match.
        WorkFromJson(bytes, u"лаб1.mirelo"_s);
        QFAIL("the file was read");
    } catch (const EWorkFileError &e) {
        QCOMPARE(MessageOf(e), Prefix + message);
    }
    // Rows are matched to `KeptAsTyped` by data tag, so renaming a row must also change that list.
    const bool kept = KeptAsTyped.contains(QString::fromUtf8(QTest::currentDataTag()));
    try {
        // Read as typed, the rows in `KeptAsTyped` must load, and every other row must fail with
        // the same message as the strict read.
        WorkFromJson(bytes, u"лаб1.mirelo"_s, WorkReading::AsTyped);
        QVERIFY2(kept, "the file was read as typed");
    } catch (const EWorkFileError &e) {
        QVERIFY2(!kept, qPrintable(MessageOf(e)));
        QCOMPARE(MessageOf(e), Prefix + message);
    }
}

void WorkTest::readAsTypedKeepsTheTexts_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Work>("work");
    // `stopped` is the index of the only quantity whose line is not reached, or -1 when every line
    // is reached.
    QTest::addColumn<int>("stopped");
    QTest::addColumn<QString>("reason");
    Work work = cylinder();
    // The expected work is the cylinder with the same text that the edited file holds.
    work.quantities[1].readings = {u"30,1"_s};
    QTest::newRow("one reading so far")
        << cylinderWith(u"quantities/1/readings"_s, QJsonArray{u"30,1"_s}) << work << 1
        << u"Нужно от 3 до 10 показаний, получено 1."_s;
    work = cylinder();
    work.quantities[0].readings = {};
    QTest::newRow("none yet") << cylinderWith(u"quantities/0/readings"_s, QJsonArray()) << work << 0
                              << u"Нужно от 3 до 10 показаний, получено 0."_s;
    work = cylinder();
    work.quantities[0].readings[4] = u"12,3.0"_s;
    QTest::newRow("a reading not yet a number")
        << cylinderWith(u"quantities/0/readings/4"_s, u"12,3.0"_s) << work << 0
        << u"'12,3.0' - неверное дробное значение."_s;
    work = cylinder();
    work.quantities[1].instrument.limit = u"50 мм"_s;
    QTest::newRow("an instrument input that does not read")
        << cylinderWith(u"quantities/1/instrument/limit"_s, u"50 мм"_s) << work << 1
        << u"Погрешность прибора Δx пр: '50 мм' - неверное дробное значение."_s;
    work = cylinder();
    work.quantities[2].value = u"52,3 г"_s;
    QTest::newRow("a value that does not read")
        << cylinderWith(u"quantities/2/value"_s, u"52,3 г"_s) << work << 2
        << u"Значение: '52,3 г' - неверное дробное значение."_s;
    work = cylinder();
    work.quantities[2].name = u"D"_s;
    // A duplicate name is kept as typed, and every quantity still reaches its line.
    QTest::newRow("a name taken") << cylinderWith(u"quantities/2/name"_s, u"D"_s) << work << -1
                                  << QString();
}

// Every text as it was written, and what stops a quantity said in its place.
void WorkTest::readAsTypedKeepsTheTexts() {
    QFETCH(QByteArray, bytes);
    QFETCH(Work, work);
    QFETCH(int, stopped);
    QFETCH(QString, reason);
    // Each text stays as it was written, and the stopped quantity's message is the calculation's
    // own, with a capital letter and a full stop, not the strict reader's.
    const Work read = WorkFromJson(bytes, u"лаб1.mirelo"_s, WorkReading::AsTyped);
    compareWorks(read, work);
    QCOMPARE(WorkToJson(read), WorkToJson(work));
    for (qsizetype i = 0; i < read.quantities.size(); ++i) {
        const QuantityLine line = QuantityFinalLine(read, read.quantities.at(i));
        // Every other quantity reaches its line, so one bad quantity does not stop the rest.
        QCOMPARE(line.reached, i != stopped);
        if (i == stopped)
            QCOMPARE(line.text, reason);
    }
}

void WorkTest::damagedFileOnDisk_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << u"missing"_s << u"файла нет"_s;
    QTest::newRow("a folder") << u"folder"_s << u"это папка"_s;
    QTest::newRow("one byte too large")
        << u"large"_s << u"файл больше 1 МиБ — это не работа Mirelo"_s;
    QTest::newRow("no access") << u"locked"_s << u"нет доступа"_s;
}

void WorkTest::damagedFileOnDisk() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The file sits in a subfolder so that the "folder" case can create a directory at the same
    // path.
    const QString path = folder.filePath(u"папка/лаб1.mirelo"_s);
    QVERIFY(QDir().mkpath(folder.filePath(u"папка"_s)));
    if (kind == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind != u"missing") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray bytes = CylinderFile;
        if (kind == u"large")
            bytes.append(MaxWorkFileSize + 1 - bytes.size(), ' ');
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // With only write permission for the owner, opening should fail; a user who can still read
        // it makes the case meaningless, so it is skipped.
        if (kind == u"locked") {
            QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
            if (QFile(path).open(QIODevice::ReadOnly))
                QSKIP("this user reads a file without read permission (root)");
        }
    }
    try {
        ReadWorkFile(path);
        QFAIL("the file was read");
    } catch (const EWorkFileError &e) {
        // The path in the message uses the platform's separators.
        QCOMPARE(MessageOf(e), u"Не удалось прочитать работу «%1»: %2"_s.arg(
                                   QDir::toNativeSeparators(path), reason));
    }
}

namespace {

QString randomPick(QRandomGenerator &random, const QStringList &list) {
    // `bounded(n)` returns 0 to n-1, so every element can be picked and none past the end.
    return list.at(random.bounded(static_cast<int>(list.size())));
}

QString randomNumber(QRandomGenerator &random, bool negative) {
    // A minus appears one time in four, and only when `negative` allows it.
    QString text = negative && random.bounded(4) == 0 ? u"-"_s : QString();
    // The integer part is below 100, or below 100000 one time in three, so lines with large values
    // also occur.
    text += QString::number(random.bounded(random.bounded(3) == 0 ? 100000 : 100));
    // Two times in three a comma and 1 to 4 digits follow, for example "42,07".
    if (random.bounded(3) != 0) {
        text += u',';
        for (int i = 1 + random.bounded(4); i > 0; --i)
            text += QChar(u'0' + random.bounded(10));
    }
    // One time in eight an exponent from -9 to 9 is added (the upper bound 10 is exclusive),
    // giving for example "42,07E-3".
    if (random.bounded(8) == 0)
        text += u"E"_s + QString::number(random.bounded(-9, 10));
    return text;
}

QString randomName(QRandomGenerator &random) {
    // The first character is a letter or an underscore, and the other characters may include
    // digits, so every generated name passes the name rule.
    static const QString first = u"DhmxtUVRabcαβγλρσφωΩДлинаМасаЖЁё_"_s;
    static const QString rest = u"0123456789_ikрвλ"_s;
    QString name(first.at(random.bounded(static_cast<int>(first.size()))));
    for (int i = random.bounded(4); i > 0; --i)
        name += rest.at(random.bounded(static_cast<int>(rest.size())));
    return name;
}

Work randomWork(QRandomGenerator &random) {
    Work work;
    work.student = randomPick(random, {QString(), u"Иванова А."_s, u"O'Brien \"J\""_s});
    work.group = randomPick(random, {QString(), u"ФИ-21"_s, u"Φ-3\tβ"_s});
    work.probabilityItem = random.bounded(3);
    // 0 to 6 quantities, so empty works are also written and read back.
    for (int n = random.bounded(7); n > 0; --n) {
        Quantity q;
        // A new name is drawn until it is unused, because a duplicate would stop a strict read and
        // `indexOf` lookups rely on unique names.
        do
            q.name = randomName(random);
        while (work.indexOf(q.name) >= 0);
        q.unit = randomPick(random, {QString(), u"мм"_s, u"г/см³"_s, u"м/с²"_s, u"Ом"_s});
        if (random.bounded(3) == 0) {
            q.kind = Quantity::Given;
            q.value = randomNumber(random, true);
            // A zero error one time in ten reaches the "error is zero" line.
            q.error = random.bounded(10) == 0 ? u"0"_s : randomNumber(random, false);
        } else {
            const QString base = randomNumber(random, true);
            // The reading count runs from MinReadings to MaxReadings inclusive; about a third of
            // the readings repeat `base`, so runs of equal readings occur.
            for (int i = MinReadings + random.bounded(MaxReadings - MinReadings + 1); i > 0; --i)
                q.readings << (random.bounded(3) == 0 ? base : randomNumber(random, true));
            // Case 0 leaves the quantity with no instrument.
            switch (random.bounded(3)) {
            case 1:
                q.instrument = direct(randomNumber(random, false));
                break;
            case 2:
                q.instrument =
                    classAndLimit(randomNumber(random, false), randomNumber(random, false));
                break;
            default:
                break;
            }
        }
        work.quantities << q;
    }
    // 0 to 2 indirect quantities; their formulas are only written and read back, not calculated.
    for (int n = random.bounded(3); n > 0; --n)
        work.indirect << IndirectQuantity{u"y = "_s + randomName(random),
                                          randomPick(random, {QString(), u"Дж"_s})};
    return work;
}

// The final line straight from the texts, by the rules the window uses.
QString lineOf(const Work &work, const Quantity &q) {
    // A given quantity's line is built from its parsed value and error, with the value text also
    // passed in, as the panel does.
    if (q.kind == Quantity::Given) {
        const long double value = StrToFloat(q.value.toStdString());
        const long double error = StrToFloat(q.error.toStdString());
        return FinalLine(q.name, q.unit, q.value, RoundResult(value, error),
                         RelativeErrorOf(error, value, value), QString(), GivenZeroErrorText);
    }
    LabInputs inputs;
    inputs.name = q.name;
    inputs.unit = q.unit;
    inputs.instrument = q.instrument;
    inputs.probabilityItem = work.probabilityItem;
    // The row count passed to the Student coefficient is the number of readings plus one.
    const int rows = static_cast<int>(q.readings.size()) + 1;
    const Calculation c =
        Calculate(q.readings, StudentCoefficient(work.probabilityItem, rows), Stage::Errors);
    // A failed calculation is thrown here, and the caller takes that as a stopped quantity.
    c.rethrow();
    return LabResultOf(c, inputs).finalLine;
}

} // namespace

void WorkTest::randomWorksRoundTrip() {
    // A fixed seed makes every run draw the same 300 works, so a failure can be reproduced.
    const quint32 seed = 20261217;
    QRandomGenerator random(seed);
    int lines = 0;
    for (int i = 0; i < 300; ++i) {
        const Work work = randomWork(random);
        const QByteArray file = WorkToJson(work);
        // The file is read strictly, so each generated work must pass every strict check.
        const Work read = WorkFromJson(file, u"random.mirelo"_s);
        compareWorks(read, work);
        for (const Quantity &q : read.quantities) {
            const QuantityLine shown = QuantityFinalLine(read, q);
            QString direct;
            try {
                // The direct line is built from the work as generated, found by name, so any
                // change made by writing and reading shows up as a different line.
                direct = lineOf(work, work.quantities.at(work.indexOf(q.name)));
            } catch (const std::exception &) {
                // An error beyond the range is what stops the quantity; its line says so.
                QVERIFY2(!shown.reached, qPrintable(shown.text));
                continue;
            }
            QVERIFY2(shown.reached, qPrintable(q.name + u": "_s + shown.text));
            QCOMPARE(shown.text, direct);
            // Counts only the lines actually compared; the check below requires more than 500 over
            // the 300 works.
            ++lines;
        }
    }
    // The generator must reach the final line often, or the comparison says little.
    QVERIFY2(lines > 500, qPrintable(u"seed %1: only %2 lines"_s.arg(seed).arg(lines)));
}

// Runs the tests under a core application with no GUI.
QTEST_GUILESS_MAIN(WorkTest)
#include "tst_work.moc"
