// The recovery file: everything typed comes back, checked or not, and the work inside is the
// work file's own text.

#include "calc/WorkFile.h"
#include "calc/WorkRecovery.h"
#include "support/WorkFixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::StringLiterals;

// Registering RecoveredWork as a metatype is what lets QTest::addColumn<RecoveredWork> and QFETCH
// carry whole recovery records as rows of test data.
Q_DECLARE_METATYPE(RecoveredWork)

using namespace WorkFixture;

namespace {

// Every record built here gets the same student, group and probability item, so the rows differ
// only in their quantities, path and modified flag. The defaults, no file path and modified set,
// describe work that was typed but never saved.
RecoveredWork recovered(const QList<Quantity> &quantities, const QString &file = {},
                        bool modified = true) {
    RecoveredWork r;
    r.work.student = u"Иванова А."_s;
    r.work.group = u"ФИ-21"_s;
    r.work.probabilityItem = 2;
    r.work.quantities = quantities;
    r.filePath = file;
    r.modified = modified;
    return r;
}

} // namespace

// QTest runs each private slot as a test; a slot ending in _data fills the rows that the slot of
// the same name then fetches one at a time.
class RecoveryFileTest : public QObject {
    Q_OBJECT
private slots:
    void everythingTypedComesBack_data();
    void everythingTypedComesBack();
    void theWorkInsideIsAWorkFile();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();
};

void RecoveryFileTest::everythingTypedComesBack_data() {
    QTest::addColumn<RecoveredWork>("original");
    Quantity d = measured(u"D"_s, QString(), {u"12,31"_s, u"12,35"_s, u"12,29"_s});
    d.unit = u"мм"_s;
    d.instrument.form = InstrumentInput::ClassAndLimit;
    d.instrument.accuracyClass = u"1,5"_s;
    d.instrument.limit = u"50"_s;
    // This row has a file path and modified cleared, so both flags are also checked with their
    // non-default values.
    QTest::newRow("a work as saved, with its file")
        << recovered({d, given(u"m"_s, QString(), u"52,3"_s, u"0,1"_s)},
                     u"/home/ученик/цилиндр.mirelo"_s, false);
    // A reading cut off after its decimal comma stands for one that was still being typed and has
    // to come back exactly as it was.
    QTest::newRow("one reading being typed")
        << recovered({measured(u"D"_s, QString(), {u"12,"_s})});
    QTest::newRow("no readings yet") << recovered({measured(u"x"_s, QString(), {})});
    // None of these texts parse as numbers: a word, an empty reading, an exponent far out of
    // range, a number spelled in words and a negative error. They must come back character for
    // character, because the file keeps the typed text and not parsed values.
    QTest::newRow("texts no rule accepts")
        << recovered({measured(u"2ρ"_s, QString(), {u"12,3"_s, u"абв"_s, u""_s, u"1e99999"_s}),
                      given(u"2ρ"_s, QString(), u"пятьдесят"_s, u"-1"_s)});
    Quantity partial = measured(u"h"_s, QString(), {u"30,1"_s});
    // Both the instrument's error text and the formula, which lacks its closing parenthesis, are
    // unfinished input that must survive the round trip unchanged.
    partial.instrument.error = u"0,0.1"_s;
    RecoveredWork withIndirect = recovered({partial});
    withIndirect.work.indirect = {{u"ρ = 4*m/(π*D^2*h"_s, u"г/мм³"_s}};
    QTest::newRow("an instrument and a formula half typed") << withIndirect;
    QTest::newRow("an empty work") << recovered({});
}

void RecoveryFileTest::everythingTypedComesBack() {
    QFETCH(RecoveredWork, original);
    // The second argument is the file name that goes into error messages; damagedFileIsRefused
    // shows it quoted in the thrown text.
    const RecoveredWork back = RecoveryFromJson(RecoveryToJson(original), u"r.json"_s);
    QCOMPARE(back.filePath, original.filePath);
    QCOMPARE(back.modified, original.modified);
    // The work file's writer writes every text it holds.
    QCOMPARE(WorkToJson(back.work), WorkToJson(original.work));
    // The counts are checked first so that at(i) stays in range for both lists in the loop below.
    QCOMPARE(back.work.quantities.size(), original.work.quantities.size());
    for (qsizetype i = 0; i < back.work.quantities.size(); ++i)
        QCOMPARE(back.work.quantities.at(i).readings, original.work.quantities.at(i).readings);
}

void RecoveryFileTest::theWorkInsideIsAWorkFile() {
    Quantity d = measured(u"D"_s, QString(), {u"12,31"_s, u"12,35"_s, u"12,29"_s});
    d.instrument.error = u"0,01"_s;
    const RecoveredWork original = recovered({d, given(u"m"_s, QString(), u"52,3"_s, u"0,1"_s)});
    // The recovery file is a JSON object whose "format" member marks its kind. Its "work" member,
    // written back out on its own, must read as an ordinary work file and give the same work file
    // text.
    const QJsonObject top = QJsonDocument::fromJson(RecoveryToJson(original)).object();
    QCOMPARE(top.value(u"format"_s).toString(), u"mirelo-recovery"_s);
    const QByteArray inside = QJsonDocument(top.value(u"work"_s).toObject()).toJson();
    QCOMPARE(WorkToJson(WorkFromJson(inside, u"inside"_s)), WorkToJson(original.work));
}

void RecoveryFileTest::damagedFileIsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray work = WorkToJson(recovered({}).work);
    // Removing the last 10 bytes leaves JSON that is cut off partway, so parsing fails before any
    // member is looked at.
    QTest::newRow("cut short") << RecoveryToJson(recovered({})).chopped(10)
                               << u"файл восстановления повреждён"_s;
    // The literal is split after \x7f because a hex escape would otherwise swallow the hex digits
    // E and F that follow it. The explicit length 6 keeps the two embedded zero bytes.
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\0\0",
                                          6)
                            << u"файл восстановления повреждён"_s;
    // A plain work file is valid JSON but lacks the recovery format marker, so it is refused with
    // its own message.
    QTest::newRow("a work file") << work << u"это не файл восстановления Mirelo"_s;
    // Version 2 is refused with a request to update, while version 1 in the next row gets past the
    // version check; the work member is checked only after that.
    QTest::newRow("newer version")
        << QByteArray(R"({"format": "mirelo-recovery", "version": 2, "work": {}})")
        << u"файл восстановления создан более новой версией Mirelo: обновите программу"_s;
    // The format and version pass here, so the refusal comes from "work" being a string and not an
    // object.
    QTest::newRow("work not an object")
        << QByteArray(R"({"format": "mirelo-recovery", "version": 1, "work": "D"})")
        << u"в файле восстановления нет работы"_s;
}

void RecoveryFileTest::damagedFileIsRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // RecoveryFromJson must throw EWorkFileError; returning normally reaches QFAIL. The expected
    // message is a fixed prefix that quotes the path given to the reader, followed by the row's
    // reason.
    try {
        RecoveryFromJson(bytes, u"/tmp/1-2.json"_s);
        QFAIL("read");
    } catch (const EWorkFileError &e) {
        QCOMPARE(QString::fromStdString(e.what()),
                 u"Не удалось прочитать работу «/tmp/1-2.json»: "_s + reason);
    }
}

// QTEST_GUILESS_MAIN builds a main without a GUI application, which is enough because these tests
// only convert bytes.
QTEST_GUILESS_MAIN(RecoveryFileTest)
#include "tst_recoveryfile.moc"
