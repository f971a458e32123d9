/*
 * Table-driven checks of the decimal text conversions. StrToFloat must read comma-decimal text
 * into a long double exactly as strtold rounds the same number, or throw EConvertError with a
 * fixed Russian message that quotes the input. FloatToStrF in general format and FloatToStr must
 * write values with a comma, drop trailing zeros and pick fixed or scientific form after rounding.
 * IntToStr writes plain integers. Each _data slot fills rows that QtTest replays through the slot
 * of the same name via QFETCH, so the columns added in one must match the fetches in the other.
 */
#include "calc/DecimalText.h"

#include <QtTest>

#include <cfloat>
#include <cmath>

// Registers long double with Qt's meta-type system so it can be a QTest data column and be fetched
// with QFETCH.
Q_DECLARE_METATYPE(long double)

class DecimalTextTest : public QObject {
    Q_OBJECT
private slots:
    void readsNumber_data();
    void readsNumber();
    void rejectsText_data();
    void rejectsText();
    void writesGeneral_data();
    void writesGeneral();
    void writesExtendedValues();
    void writesWithPrecision15();
    void writesIntegers();
};

void DecimalTextTest::readsNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<long double>("value");
    // Rows are compared with ==, so each expected value must be the exact nearest extended value;
    // rows further down build it with long double arithmetic or strtold rather than from a double
    // literal.
    QTest::newRow("trailing zero fraction") << "104,0" << 104.0L;
    QTest::newRow("spaces around") << " 12,5 " << 12.5L;
    QTest::newRow("negative integer") << "-3" << -3.0L;
    QTest::newRow("plus sign") << "+7" << 7.0L;
    QTest::newRow("lower-case exponent") << "1e3" << 1000.0L;
    QTest::newRow("exponent with plus") << "1E+3" << 1000.0L;
    QTest::newRow("negative exponent") << "25E-1" << 2.5L;
    // A lone comma reads as zero, whereas an empty text, a lone sign and a lone exponent are all
    // refused in rejectsText.
    QTest::newRow("lone comma") << "," << 0.0L;
    QTest::newRow("comma without fraction") << "5," << 5.0L;
    QTest::newRow("comma without integer") << ",25" << 0.25L;
    QTest::newRow("leading zeros") << "0007" << 7.0L;
    // An exponent mark with no digits after it is ignored rather than refused: 2E reads as 2.
    QTest::newRow("exponent without digits") << "2E" << 2.0L;
    // One integer scaled once: 1,1 is 11/10 in extended precision, not double's 1.1.
    QTest::newRow("extended quotient") << "1,1" << 11.0L / 10.0L;
    QTest::newRow("exponent and fraction combine") << "1,5E-3" << 15.0L / 10000.0L;
    QTest::newRow("large power is correctly rounded") << "1E40" << std::strtold("1e40", nullptr);
    // Read and correctly rounded, while 1E4999 and 1E5000 in rejectsText must be refused.
    QTest::newRow("exponent stops at 500") << "1E499" << std::strtold("1e499", nullptr);
    QTest::newRow("beyond double, within extended") << "1E400" << std::strtold("1e400", nullptr);
    QTest::newRow("negative zero") << "-0" << -0.0L;
    // A zero mantissa reads as zero however small the exponent, while 1E-4999 with a nonzero
    // mantissa is refused, so the range check applies only to nonzero values.
    QTest::newRow("zero with any exponent") << "0E-4999" << 0.0L;
    // Below the smallest normal extended value (about 3,36E-4932), above the smallest subnormal.
    QTest::newRow("subnormal extended value") << "1E-4940" << std::strtold("1e-4940", nullptr);
    // The two-digit mantissa 25 scaled by ten to the -4941 must round once to the same subnormal
    // that strtold gives for 2.5e-4940.
    QTest::newRow("subnormal from many digits") << "25E-4941" << std::strtold("2.5e-4940", nullptr);
}

// The comparison is exact; on failure the message shows the read value through double with 20
// significant digits, so values beyond double's range appear there as inf or 0 even when the long
// double holds them.
void DecimalTextTest::readsNumber() {
    QFETCH(QString, text);
    QFETCH(long double, value);
    const long double read = StrToFloat(text.toStdString());
    QVERIFY2(read == value, qPrintable(QString::number(static_cast<double>(read), 'g', 20)));
}

// Every row must make StrToFloat throw: a full stop instead of a comma, spaces inside the number,
// tabs and no-break spaces, letters, lone or repeated signs, repeated commas, and values beyond
// the extended range reached by exponent, by exponent digits or by leading zeros of the fraction.
void DecimalTextTest::rejectsText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("full stop") << "1.5";
    QTest::newRow("inner space") << "1 000";
    QTest::newRow("trailing letter") << "12,5x";
    QTest::newRow("empty") << "";
    QTest::newRow("lone minus") << "-";
    QTest::newRow("lone exponent") << "E5";
    QTest::newRow("two signs") << "+-1";
    QTest::newRow("two commas") << "1,2,3";
    QTest::newRow("tab is not a space") << "\t1";
    QTest::newRow("no-break space is not a space") << "1\u00a0";
    QTest::newRow("Cyrillic letter") << "1ж";
    QTest::newRow("exponent digits past 500 remain") << "1E5000";
    // The 4500 appended zeros extend the exponent's digits, so the exponent is vastly beyond range
    // and the text must be refused.
    QTest::newRow("beyond extended range, digits") << "1E499" + QString(4500, u'0');
    QTest::newRow("beyond extended range, exponent") << "1E4999";
    QTest::newRow("below extended range") << "1E-4999";
    // 4999 zeros after the comma and then a 1 make 1E-5000, below even the smallest subnormal, so
    // it is refused rather than read as zero.
    QTest::newRow("below extended range, fraction") << "0," + QString(4999, u'0') + "1";
    QTest::newRow("sign after spaces only") << "  +  ";
}

void DecimalTextTest::rejectsText() {
    QFETCH(QString, text);
    const std::string utf8 = text.toStdString();
    // QFAIL returns from the slot when StrToFloat accepts the text; it is not an exception, so the
    // catch below does not intercept it.
    try {
        StrToFloat(utf8);
        QFAIL("accepted");
    } catch (const EConvertError &e) {
        // The message quotes the text exactly as given, untrimmed, so the round trip through UTF-8
        // must reproduce it, including the Cyrillic and no-break-space rows.
        QCOMPARE(QString::fromUtf8(e.what()), "'" + text + "' - неверное дробное значение");
    }
}

// The expected texts fix the rules of general format with precision p: p below 2 acts as 2 and
// above 18 as 18; the value is rounded to p significant digits, half away from zero on the exact
// binary value; trailing zeros and a bare comma are dropped; fixed form is used when the rounded
// value has at most p integer digits and is at least 0,0001, otherwise mantissa E exponent with no
// plus sign.
void DecimalTextTest::writesGeneral_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("text");
    QTest::newRow("fixed with fraction") << 104.3 << 4 << "104,3";
    QTest::newRow("integer fits") << 12.0 << 2 << "12";
    // 100 has three integer digits, more than p = 2, so it is written 1E2, not 100.
    QTest::newRow("more integer digits than precision") << 100.0 << 2 << "1E2";
    QTest::newRow("rounded to scientific") << 123.0 << 2 << "1,2E2";
    QTest::newRow("scientific with fraction") << 1234.5 << 3 << "1,23E3";
    QTest::newRow("small fixed") << 0.000123456 << 3 << "0,000123";
    QTest::newRow("smallest fixed") << 0.0001 << 2 << "0,0001";
    QTest::newRow("below 0,0001 is scientific") << 0.00009 << 4 << "9E-5";
    QTest::newRow("precision 1 acts as 2, half away") << 2.25 << 1 << "2,3";
    QTest::newRow("precision 0 acts as 2") << 2.25 << 0 << "2,3";
    QTest::newRow("negative precision acts as 2") << 3.14159 << -5 << "3,1";
    QTest::newRow("negative value") << -0.5 << 2 << "-0,5";
    QTest::newRow("zero") << 0.0 << 7 << "0";
    QTest::newRow("negative zero") << -0.0 << 7 << "0";
    QTest::newRow("large with precision 15") << 1e20 << 15 << "1E20";
    // 9.99 at two digits carries to 10: two integer digits, still within p, so the fixed form
    // stays.
    QTest::newRow("carry into a new digit") << 9.99 << 2 << "10";
    QTest::newRow("carry out of fixed range") << 99.96 << 3 << "100";
    // 999.6 at three digits carries to 1000, four integer digits, so the form is chosen after
    // rounding and it becomes 1E3.
    QTest::newRow("carry into scientific") << 999.6 << 3 << "1E3";
    QTest::newRow("carry below one") << 0.0999999 << 3 << "0,1";
    // 0.000099996 lies below 0,0001 but rounds up to 0,0001 at four digits, so the fixed form is
    // chosen on the rounded value.
    QTest::newRow("carry crosses 0,0001") << 0.000099996 << 4 << "0,0001";
    QTest::newRow("trailing zeros dropped") << 1.5 << 10 << "1,5";
    // 1200 has four integer digits, equal to p = 4, so zeros fill up to the units instead of
    // switching to 1,2E3.
    QTest::newRow("integer needs filling zeros") << 1200.0 << 4 << "1200";
    QTest::newRow("exactly p integer digits") << 1234.0 << 4 << "1234";
    // The double nearest 2.675 lies below it: its expansion is 2,67499999999999982.
    QTest::newRow("double just below the half") << 2.675 << 3 << "2,67";
    QTest::newRow("exact half rounds away") << 0.125 << 2 << "0,13";
    QTest::newRow("negative exact half rounds away") << -2.5 << 1 << "-2,5";
    QTest::newRow("negative scientific") << -1.5e-7 << 3 << "-1,5E-7";
    // Precision 25 acts as 18 and exposes the binary double's expansion 0,100000000000000006
    // rather than 0,1.
    QTest::newRow("precision above 18 acts as 18") << 0.1 << 25 << "0,100000000000000006";
    // 5e-324, the smallest subnormal double, rounded to three digits of its exact value.
    QTest::newRow("tiny exponent") << 5e-324 << 3 << "4,94E-324";
    QTest::newRow("largest double") << DBL_MAX << 18 << "1,79769313486231571E308";
    // The tiny nonzero deviation of 1,6 from the mean of 1,5, 1,6 and 1,7, as the export tests
    // expect it to be written.
    QTest::newRow("deviation of 1,6 from its mean") << 1.3322676295501878e-16 << 4 << "1,332E-16";
}

void DecimalTextTest::writesGeneral() {
    QFETCH(double, value);
    QFETCH(int, precision);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FloatToStrF(value, ffGeneral, precision, 0)), text);
}

// Values only the 80-bit type holds: its 18th digit and its range beyond double.
void DecimalTextTest::writesExtendedValues() {
    // 11/10 in long double rounds to 1,1 at 18 digits, while the double 1.1 shows its binary error
    // at the 18th digit.
    QCOMPARE(FloatToStrF(11.0L / 10.0L, ffGeneral, 18, 0), std::string("1,1"));
    QCOMPARE(FloatToStrF(1.1, ffGeneral, 18, 0), std::string("1,10000000000000009"));
    QCOMPARE(FloatToStrF(std::strtold("1e400", nullptr), ffGeneral, 5, 0), std::string("1E400"));
    QCOMPARE(FloatToStrF(std::strtold("-2.5e-4000", nullptr), ffGeneral, 5, 0),
             std::string("-2,5E-4000"));
    // A tie at the 19th digit goes to even in the 18-digit expansion, not away from zero.
    QCOMPARE(FloatToStrF(1000000000000000005.0L, ffGeneral, 18, 0), std::string("1E18"));
    // 1000000000000000015 fits the 64-bit mantissa exactly; its 19th digit 5 ties between …01 and
    // …02 and goes to the even …02.
    QCOMPARE(FloatToStrF(1000000000000000015.0L, ffGeneral, 18, 0),
             std::string("1,00000000000000002E18"));
}

void DecimalTextTest::writesWithPrecision15() {
    // FloatToStr acts as general format with 15 digits: 1/3 keeps fifteen threes, and
    // 123456789012345678 rounds to 1,23456789012346E17.
    QCOMPARE(FloatToStr(2.262), std::string("2,262"));
    QCOMPARE(FloatToStr(1.0 / 3.0), std::string("0,333333333333333"));
    QCOMPARE(FloatToStr(123456789012345678.0), std::string("1,23456789012346E17"));
}

void DecimalTextTest::writesIntegers() {
    QCOMPARE(IntToStr(0), std::string("0"));
    QCOMPARE(IntToStr(10), std::string("10"));
    QCOMPARE(IntToStr(-42), std::string("-42"));
}

// QTEST_APPLESS_MAIN runs the slots without creating a QApplication; these conversions need no
// GUI.
QTEST_APPLESS_MAIN(DecimalTextTest)
#include "tst_decimaltext.moc"
