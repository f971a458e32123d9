// The platform seam as the program meets it: its own start sets the floating-point unit the
// rules are written for, whatever the unit held before, on Linux and on Windows alike.

#include "platform/Platform.h"
#include "window/Program.h"

#include <QTest>

#include <cstring>

namespace {

void loadControlWord(unsigned short controlWord) {
    asm volatile("fldcw %0" : : "m"(controlWord));
}

} // namespace

class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void programStartSetsExtendedPrecision_data();
    void programStartSetsExtendedPrecision();
    void extendedThirdIsTheExpectedBits();
};

void PlatformTest::programStartSetsExtendedPrecision_data() {
    QTest::addColumn<int>("before");
    // Windows' documented x64 start (53 bits), and worse: 24 bits, rounding toward zero, the
    // division-by-zero exception unmasked.
    QTest::newRow("53 bits, to nearest") << 0x027F;
    QTest::newRow("24 bits, toward zero, zero-divide unmasked") << 0x0C7B;
    QTest::newRow("already extended") << 0x037F;
}

void PlatformTest::programStartSetsExtendedPrecision() {
    QFETCH(int, before);
    loadControlWord(static_cast<unsigned short>(before));
    QCOMPARE(Platform::floatingPointControlWord(), static_cast<unsigned short>(before));

    // The real program's start, as far as a run that prints its version and exits.
    char name[] = "mirelo";
    char version[] = "--version";
    char *argv[] = {name, version, nullptr};
    QCOMPARE(RunProgram(2, argv), 0);
    QCOMPARE(Platform::floatingPointControlWord(), Platform::ExtendedControlWord);
}

void PlatformTest::extendedThirdIsTheExpectedBits() {
    Platform::setFloatingPointUnit();
    volatile long double one = 1.0L;
    const long double third = one / 3.0L;
    // The 80-bit pattern of 1/3 rounded to a 64-bit significand: 0x3FFD AAAA...AAAB.
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &third, 10);
    const unsigned char expected[10] = {0xAB, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xFD, 0x3F};
    QVERIFY(std::memcmp(bytes, expected, 10) == 0);
}

QTEST_APPLESS_MAIN(PlatformTest)
#include "tst_platform.moc"
