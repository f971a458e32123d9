// The calculation's rules without a window: Student's table, the significant digits and the
// three stages on reading texts, their failures and where each stops.

#include "calc/Calculation.h"
#include "calc/Errors.h"
#include "calc/Rules.h"
#include "calc/SystemErrors.h"
#include "platform/Platform.h"

#include <QtTest>

#include <cerrno>

// Each private slot runs as one test, and each *_data slot fills rows that QFETCH reads in the
// slot of the same name. The whole class runs under QTEST_APPLESS_MAIN, so no QApplication exists
// and nothing here may need widgets or an event loop.
class RulesTest : public QObject {
    Q_OBJECT
private slots:
    void studentCoefficients_data();
    void studentCoefficients();
    void significantDigits_data();
    void significantDigits();
    void calculates_data();
    void calculates();
    void stopsAt_data();
    void stopsAt();
    void stagesStopWhereAsked();
    void shownMessages_data();
    void shownMessages();
    void wholeMessageOfAReadingWithNul();
    void systemReasons_data();
    void systemReasons();
    void failedFileCalls();
};

// Rows give a probability item, the table's row count and the expected coefficient. The row names
// pair each row count with a header row plus readings, so 4 rows means 3 readings and 11 rows
// means 10. Item 0, 1 and 2 go with 0,90, 0,95 and 0,99. Every bad case falls back to 2.92, the
// value of item 0 at three readings: 2 readings (row count 3), item -1, and item 3 past the end.
void RulesTest::studentCoefficients_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<double>("coefficient");
    QTest::newRow("3 readings, 0,90") << 0 << 4 << 2.92;
    QTest::newRow("3 readings, 0,99") << 2 << 4 << 9.925;
    QTest::newRow("5 readings, 0,95") << 1 << 6 << 2.776;
    QTest::newRow("9 readings, 0,90") << 0 << 10 << 1.86;
    QTest::newRow("10 readings, 0,99") << 2 << 11 << 3.25;
    QTest::newRow("2 readings fall back") << 2 << 3 << 2.92;
    QTest::newRow("no item falls back") << -1 << 11 << 2.92;
    QTest::newRow("item past the list falls back") << 3 << 11 << 2.92;
}

void RulesTest::studentCoefficients() {
    QFETCH(int, item);
    QFETCH(int, rowCount);
    QFETCH(double, coefficient);
    // QCOMPARE on doubles compares fuzzily, so table constants such as 9.925 match although they
    // have no exact binary form.
    QCOMPARE(StudentCoefficient(item, rowCount), coefficient);
}

// The expected count is the largest number of ASCII digits in any reading, with 3 as the floor.
// "0,0012" has 5 digits, so 5. "-1,5E3" has the digits 1, 5 and 3, so 3. "1,25E12" has 5, because
// exponent digits count. "12,3456" has 6. "1٢٣٤٥" has one ASCII digit, so the floor of 3 applies.
void RulesTest::significantDigits_data() {
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<int>("digits");
    QTest::newRow("at least three") << QStringList{"1", "2", "3"} << 3;
    QTest::newRow("leading zeros count") << QStringList{"0,0012", "1", "2"} << 5;
    QTest::newRow("sign, comma and exponent do not") << QStringList{"-1,5E3", "1", "2"} << 3;
    QTest::newRow("largest count wins") << QStringList{"1", "12,3456", "2"} << 6;
    QTest::newRow("exponent digits count") << QStringList{"1,25E12", "1", "2"} << 5;
    QTest::newRow("non-ASCII digits do not") << QStringList{"1٢٣٤٥", "1", "2"} << 3;
}

void RulesTest::significantDigits() {
    QFETCH(QStringList, readings);
    QFETCH(int, digits);
    QCOMPARE(SignificantDigits(readings), digits);
}

// The columns are the readings, the Student coefficient and the seven shown texts, followed by the
// deviations. Each deviation is the reading minus the mean. Worked case 1,5 1,6 1,7: the mean is
// 1,6 and the deviations are -0,1, ~0, 0,1. S = sqrt(0,02/(3·2)) ≈ 0,0577, shown 0,058. The
// absolute error is 2,92·0,0577 ≈ 0,169, shown 0,17. The relative error is 0,169/1,6 ≈ 0,105,
// shown 0,11.
void RulesTest::calculates_data() {
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<double>("student");
    // Mean, Student, S, absolute, relative, result line, caption.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("deviations");
    // The middle deviation is not zero: 1,6 minus the 80-bit mean leaves 1,332E-16 in a double.
    QTest::newRow("three readings, 80-bit against double")
        << QStringList{"1,5", "1,6", "1,7"} << 2.92
        << QStringList{"1,6",
                       "2,92",
                       "0,058",
                       "0,17",
                       "0,11",
                       "x = 1,6 ± 0,17;   0,11",
                       "Результат: X = 1,6 ± 0,17;  0,11"}
        << QStringList{"-0,1", "1,332E-16", "0,1"};
    // The mean column rounds 12,316 to 12,32, while the result line keeps 12,316. S =
    // sqrt(0,00232/20) ≈ 0,01077, shown 0,0108. The absolute error is 2,776·0,01077 ≈ 0,0299,
    // shown 0,03. The relative error is 0,0299/12,316 ≈ 0,0024.
    QTest::newRow("mean shown with one more digit in the result line")
        << QStringList{"12,31", "12,35", "12,29", "12,33", "12,30"} << 2.776
        << QStringList{"12,32",
                       "2,776",
                       "0,0108",
                       "0,03",
                       "0,0024",
                       "x = 12,316 ± 0,03;   0,0024",
                       "Результат: X = 12,316 ± 0,03;  0,0024"}
        << QStringList{"-0,006", "0,034", "-0,026", "0,014", "-0,016"};
    // With no spread, S and the absolute error are 0, and the relative error 0/5 is 0, not a
    // failure.
    QTest::newRow("no spread")
        << QStringList{"5", "5", "5"} << 2.92
        << QStringList{"5", "2,92", "0", "0", "0", "x = 5 ± 0;   0", "Результат: X = 5 ± 0;  0"}
        << QStringList{"0", "0", "0"};
    // An error is a magnitude, whatever the sign of the mean.
    QTest::newRow("negative readings give a positive relative error")
        << QStringList{"-5", "-6", "-7"} << 2.92 << QStringList{"-6",
                                                                "2,92",
                                                                "0,58",
                                                                "1,7",
                                                                "0,28",
                                                                "x = -6 ± 1,7;   0,28",
                                                                "Результат: X = -6 ± 1,7;  0,28"}
        << QStringList{"1", "0", "-1"};
}

// Stage::Errors asks for every stage, so reached must be Caption, the last one. The chart needs
// one point per reading.
void RulesTest::calculates() {
    QFETCH(QStringList, readings);
    QFETCH(double, student);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, deviations);
    const Calculation c = Calculate(readings, student, Stage::Errors);
    QVERIFY(!c.error);
    QCOMPARE(c.reached, Calculation::Caption);
    const QStringList shown{c.mean,     c.student, c.dispersion, c.absolute,
                            c.relative, c.result,  c.caption};
    QCOMPARE(shown, texts);
    QCOMPARE(c.deviations, deviations);
    QCOMPARE(c.chart.size(), readings.size());
}

// reached is the last stage written before the failure. 1E308+1E308 overflows the sum, so nothing
// is written. For -1 0 1 the mean is 0, so the relative error divides by zero after Absolute.
// Three zeros give 0/0, an invalid operation. For 1E200, -1E200, 3 the mean is 1 but a squared
// deviation near 1E400 overflows, so the failure stops at Student, before S.
void RulesTest::stopsAt_data() {
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<int>("reached");
    QTest::addColumn<QString>("message");
    QTest::newRow("unreadable reading writes nothing")
        << QStringList{"1", "abc", "3"} << int(Calculation::Nothing)
        << "'abc' - неверное дробное значение";
    QTest::newRow("empty reading writes nothing")
        << QStringList{"1", "", "3"} << int(Calculation::Nothing)
        << "'' - неверное дробное значение";
    QTest::newRow("sum beyond double writes nothing")
        << QStringList{"1E308", "1E308", "1"} << int(Calculation::Nothing)
        << "Нецелочисленное переполнение";
    QTest::newRow("zero mean stops before the relative error")
        << QStringList{"-1", "0", "1"} << int(Calculation::Absolute)
        << "Нецелочисленное деление на ноль";
    QTest::newRow("0/0 stops before the relative error")
        << QStringList{"0", "0", "0"} << int(Calculation::Absolute)
        << "Неверная операция с дробными числами";
    QTest::newRow("square beyond double stops before S")
        << QStringList{"1E200", "-1E200", "3"} << int(Calculation::Student)
        << "Нецелочисленное переполнение";
}

void RulesTest::stopsAt() {
    QFETCH(QStringList, readings);
    QFETCH(int, reached);
    QFETCH(QString, message);
    const Calculation c = Calculate(readings, 2.92, Stage::Errors);
    QCOMPARE(int(c.reached), reached);
    QVERIFY(c.error);
    // rethrow raises the stored error again; if it returns instead, QFAIL marks the missing error.
    // The message is compared as UTF-8 text from what().
    try {
        c.rethrow();
        QFAIL("no error");
    } catch (const EMireloError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    // A failure never leaves a result line or caption behind.
    QCOMPARE(c.result, QString());
    QCOMPARE(c.caption, QString());
}

// The stage argument limits how far Calculate goes: Stage::Deviations fills the deviations but
// leaves the Student text empty, and Stage::Dispersion stops before the absolute error.
void RulesTest::stagesStopWhereAsked() {
    const QStringList readings{"1,5", "1,6", "1,7"};
    const Calculation first = Calculate(readings, 2.92, Stage::Deviations);
    QCOMPARE(first.reached, Calculation::Deviations);
    QCOMPARE(first.deviations, (QStringList{"-0,1", "1,332E-16", "0,1"}));
    QCOMPARE(first.student, QString());
    const Calculation second = Calculate(readings, 2.92, Stage::Dispersion);
    QCOMPARE(second.reached, Calculation::Dispersion);
    QCOMPARE(second.dispersion, "0,058");
    QCOMPARE(second.absolute, QString());
}

// ShownMessage quotes a reading whole up to 60 characters. A longer reading is cut to 60
// characters plus an ellipsis. The clef is a surrogate pair at UTF-16 positions 59 and 60, so a
// cut at 60 would split it; the expected text drops it whole and keeps 59. A NUL is shown as
// U+2400.
void RulesTest::shownMessages_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("shown");
    const QString bad = QStringLiteral("' - неверное дробное значение");
    const QString sixty = QStringLiteral("1234567890").repeated(6);
    QTest::newRow("a short reading whole") << sixty << u'\'' + sixty + bad;
    QTest::newRow("61 characters: 60 and an ellipsis")
        << sixty + u'x' << u'\'' + sixty + u'…' + bad;
    const QString clef = QStringLiteral("\U0001D11E");
    QTest::newRow("a character of two halves at the cut stays whole or goes")
        << sixty.left(59) + clef + u'x' << u'\'' + sixty.left(59) + u'…' + bad;
    QTest::newRow("a NUL shown as a sign")
        << QStringLiteral("1\0002") << u'\'' + QStringLiteral("1\u24002") + bad;
    // The text is the error's own: a reading that looks like the message's end is still quoted.
    QTest::newRow("the message's words inside the reading")
        << sixty + bad + u'x' << u'\'' + sixty + u'…' + bad;
}

void RulesTest::shownMessages() {
    QFETCH(QString, reading);
    QFETCH(QString, shown);
    // The std::string gets an explicit length, so a NUL in the reading survives the trip into the
    // exception.
    const QByteArray text = reading.toUtf8();
    QCOMPARE(ShownMessage(EConvertError(std::string(text.constData(), text.size()))), shown);
    // Other errors' messages come through unchanged.
    QCOMPARE(ShownMessage(EZeroDivide()), QStringLiteral("Нецелочисленное деление на ноль"));
}

// The conversion error keeps a NUL of the reading; what() would end there.
void RulesTest::wholeMessageOfAReadingWithNul() {
    // fromUtf8 with a length of 3 keeps the NUL inside the second reading.
    const Calculation c =
        Calculate({QStringLiteral("1"), QString::fromUtf8("2\0x", 3), QStringLiteral("3")}, 2.92,
                  Stage::Errors);
    QString message;
    try {
        c.rethrow();
    } catch (const std::exception &e) {
        // The error is caught through its std::exception base, and ShownMessage still recovers the
        // whole reading.
        message = ShownMessage(e);
    }
    QCOMPARE(message, QStringLiteral("'2\u2400x' - неверное дробное значение"));
}

// Each errno code maps to a fixed Russian reason.
void RulesTest::systemReasons_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk") << ENOSPC << QStringLiteral("нет места на диске");
    QTest::newRow("no access") << EACCES << QStringLiteral("нет доступа");
    QTest::newRow("missing folder") << ENOENT << QStringLiteral("папка не существует");
    QTest::newRow("name too long") << ENAMETOOLONG << QStringLiteral("слишком длинное имя");
    QTest::newRow("read-only disk") << EROFS << QStringLiteral("диск только для чтения");
}

// Qt's text of a system error, in whatever language, is recognised and put in Russian words.
void RulesTest::systemReasons() {
    QFETCH(int, code);
    QFETCH(QString, reason);
    // The mapping works both ways. SystemErrorText gives the reason for the code. Every native
    // code that Platform lists for it must be parsed back from Qt's own error string to the same
    // errno.
    QCOMPARE(SystemErrorText(code), reason);
    const QList<int> systemCodes = Platform::systemCodesOf(code);
    QVERIFY(!systemCodes.isEmpty());
    for (const int systemCode : systemCodes)
        QCOMPARE(SystemErrorCode(qt_error_string(systemCode)), code);
}

// What Qt says of a file call that really failed, on the system the test runs on.
void RulesTest::failedFileCalls() {
    // Both opens fail inside an empty temporary folder: writing into a subfolder that does not
    // exist, and reading a file that does not exist. Each errorString must be recognised as
    // ENOENT.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile inMissingFolder(dir.filePath(QStringLiteral("нет/файл.csv")));
    QVERIFY(!inMissingFolder.open(QIODevice::WriteOnly));
    QCOMPARE(SystemErrorCode(inMissingFolder.errorString()), ENOENT);
    QFile missing(dir.filePath(QStringLiteral("нет.csv")));
    QVERIFY(!missing.open(QIODevice::ReadOnly));
    QCOMPARE(SystemErrorCode(missing.errorString()), ENOENT);
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(RulesTest)
#include "tst_rules.moc"
