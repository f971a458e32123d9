// The command line of the real program, run as a process with no display at all: what it
// prints, where, and with which exit code; its digits against the window's rules.

#include "calc/Calculation.h"
#include "calc/Fields.h"
#include "calc/LabResult.h"
#include "calc/Rules.h"
#include "calc/WorkFile.h"
#include "support/CalcSheet.h"
#include "support/Fixtures.h"
#include "support/FullDisk.h"
#include "support/ProgramRun.h"
#include "support/Skip.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <numbers>
#include <optional>
#include <tuple>

namespace {

// The six result labels in output order: textLines prints Keys.at(i) beside the i-th value, and
// the TSV rows pair mean with Keys.at(0) through result with Keys.at(5).
const QStringList &Keys = Fixture::Keys;

// The environment replaces the child's whole environment, and an empty folder leaves the working
// directory as the test's own. shellCommand matters only on Windows, where cmd.exe receives it
// unquoted after /c; elsewhere callers hand /bin/sh the command as the argument of -c. The started
// process and its input go to finishRun, whose Run carries out, err and exitCode.
Run runProgram(const QString &program, const QStringList &arguments, const QByteArray &input,
               const QProcessEnvironment &environment, const QString &folder = QString(),
               const QString &shellCommand = QString()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
#ifdef Q_OS_WIN
    // cmd.exe takes its command line as it stands, not quoted as one argument.
    if (!shellCommand.isEmpty())
        process.setNativeArguments(QStringLiteral("/c ") + shellCommand);
#else
    Q_UNUSED(shellCommand);
#endif
    process.start(program, arguments);
    return finishRun(process, input);
}

// The cases that need a Unix shell's redirections (/dev/full, a closed descriptor) or a
// display that can be missing; the Windows build's run in tests/windows/console instead.
#ifdef Q_OS_WIN
#define LINUX_ONLY(why) QSKIP(why)
#else
// Outside Windows the macro is empty, so the test body runs and its reason text goes nowhere; on
// Windows it skips with that reason.
#define LINUX_ONLY(why)
#endif

// The program under test is the MIRELO_PROGRAM path defined at build time; by default it runs with
// the withoutDisplay() environment and no input bytes.
Run run(const QStringList &arguments, const QByteArray &input = QByteArray(),
        const QProcessEnvironment &environment = withoutDisplay()) {
    return runProgram(QStringLiteral(MIRELO_PROGRAM), arguments, input, environment);
}

// A double written with the digits that tell every double apart: QCOMPARE on doubles would
// allow a difference.
QString exactly(double value) {
    // Seventeen significant digits tell any two doubles apart, so the strings are equal only when
    // the doubles are: 0.1 gives 0.10000000000000001 and 0.1 + 0.2 gives 0.30000000000000004.
    return QString::number(value, 'g', 17);
}

// Drops only the one empty element a final newline leaves: "a\nb\n" gives [a, b], "a\n\n" gives
// [a, ""], and an empty text gives an empty list, which is what the rows with no output expect.
QStringList lines(const QString &text) {
    QStringList split = text.split(u'\n');
    if (!split.isEmpty() && split.last().isEmpty())
        split.removeLast();
    return split;
}

// The text output for five readings: the six results, the deviations, the result line.
QStringList textLines(const QStringList &values, const QStringList &readings,
                      const QStringList &deviations) {
    // values needs one entry per key; its last entry, the result line, is printed once more on its
    // own at the end. Reading lines number from 1 and separate number, reading and deviation with
    // tabs, e.g. "1\t12,31\t-0,006".
    QStringList out;
    for (int i = 0; i < Keys.size(); ++i)
        out << Keys.at(i) + QStringLiteral(": ") + values.at(i);
    out << QStringLiteral("Отклонения (x - <x>):");
    for (int i = 0; i < readings.size(); ++i)
        out << QStringLiteral("%1\t%2\t%3").arg(i + 1).arg(readings.at(i), deviations.at(i));
    return out << values.last();
}

// Five readings whose mean is 12,316; each deviation is the reading minus it, e.g. 12,35 − 12,316
// = 0,034. At95 holds the six values at probability 0,95 in key order: mean, student, standard
// error, absolute error, relative error and the result line.
const QStringList Readings{"12,31", "12,35", "12,29", "12,33", "12,30"};
const QStringList Deviations{"-0,006", "0,034", "-0,026", "0,014", "-0,016"};
const QStringList At95{"12,32", "2,776", "0,0108", "0,03", "0,0024", "x = 12,316 ± 0,03;   0,0024"};

// Work files as a class hands them in, written as a user's files are: the example of the
// file's form; a work that stops on one quantity, reaches zero errors and the standard form;
// one without quantities; one cut short; the second one's copy with its suffix in capitals.
const QList<std::pair<QString, QByteArray>> WorkFiles{
    {u"ivanova.mirelo"_s,
     R"json({"format": "mirelo-work", "version": 1, "student": "Иванова А.", "group": "ФИ-21",
         "probability": "0,95",
         "quantities": [
           {"name": "D", "unit": "мм", "readings": ["12,31", "12,35", "12,29", "12,33", "12,30"],
            "instrument": {"class": "1,5", "limit": "2"}},
           {"name": "h", "unit": "мм", "readings": ["30,1", "30,3", "30,2"],
            "instrument": {"class": "1,5", "limit": "50"}},
           {"name": "m", "unit": "г", "value": "52,3", "error": "0,1"}],
         "indirect": [{"formula": "ρ = 4*m/(π*D^2*h)", "unit": "г/мм³"}]})json"},
    {u"petrov.mirelo"_s,
     R"json({"format": "mirelo-work", "version": 1, "student": "Петров Б.", "group": "ФИ-22",
         "probability": "0,99",
         "quantities": [
           {"name": "λ", "unit": "", "readings": ["1,1E4932", "1,1E4932", "1,1E4932"]},
           {"name": "t", "unit": "с", "readings": ["5", "5", "5"]},
           {"name": "g", "unit": "м/с²", "value": "9,81", "error": "0"},
           {"name": "q", "unit": "Кл", "value": "-1,602E-19", "error": "0,0012E-19"}],
         "indirect": []})json"},
    {u"sidorov.mirelo"_s,
     R"json({"format": "mirelo-work", "version": 1, "student": "Сидоров В.", "group": "",
         "probability": "0,90", "quantities": [], "indirect": []})json"},
    {u"broken.mirelo"_s, "{\"format\": \"mirelo-work\", \"version\": 1,\n \"student\": \"Кузн"},
    // Saved by the window in the middle of the work: h has two readings so far, and a reading
    // of D is not yet a number.
    {u"unfinished.mirelo"_s,
     R"json({"format": "mirelo-work", "version": 1, "student": "Кузнецов Г.", "group": "ФИ-21",
         "probability": "0,95",
         "quantities": [
           {"name": "D", "unit": "мм", "readings": ["12,31", "12,35", "12,2.9"]},
           {"name": "h", "unit": "мм", "readings": ["30,1", "30,3"]},
           {"name": "m", "unit": "г", "value": "52,3", "error": "0,1"}],
         "indirect": []})json"},
};

// The folder of WorkFiles, written once.
QString workFolder() {
    // Both statics are set up on the first call and shared by every later one, so the files are
    // written once per process. A copy of the second work's bytes is added under an upper-case
    // name. If a file cannot be opened or is written short, every call returns an empty path;
    // workFiles and workFilesJson check for that.
    static QTemporaryDir folder;
    static const bool written = [] {
        QList<std::pair<QString, QByteArray>> files = WorkFiles;
        files.append({u"ПЕТРОВ.MIRELO"_s, WorkFiles.at(1).second});
        for (const auto &[name, bytes] : files) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return false;
        }
        return true;
    }();
    return written ? folder.path() : QString();
}

// What the reader says of a damaged file, on a line of its own.
QString damaged(const QString &name) {
    // Reads the named fixture with the library's own reader and turns its exception into the line
    // the program must print: the message with a full stop, then a newline. A name that matches no
    // fixture, or a fixture that reads, gives a text without a newline, so comparing err with it
    // fails.
    for (const auto &[file, bytes] : WorkFiles) {
        if (file != name)
            continue;
        try {
            WorkFromJson(bytes, name);
        } catch (const std::exception &e) {
            return WithFullStop(QString::fromUtf8(e.what())) + u'\n';
        }
    }
    return u"(the fixture is readable)"_s;
}

// Final lines of the first fixture's quantities D, h, m and ρ in file order; the given m carries
// no probability.
const QStringList IvanovaLines{u"D = (12,32 ± 0,04) мм;  ε = 0,34 %;  p = 0,95"_s,
                               u"h = (30,2 ± 0,8) мм;  ε = 2,6 %;  p = 0,95"_s,
                               u"m = (52,30 ± 0,10) г;  ε = 0,19 %"_s,
                               u"ρ = (0,0145 ± 0,0004) г/мм³;  ε = 2,7 %;  p = 0,95"_s};
// The second fixture: λ's readings are 1,1E4932, far beyond the largest double, so its line is the
// quantity's name and the stop message; t's readings are equal and g's error is 0, each shown with
// its own wording; q is written in standard form.
const QStringList PetrovLines{u"λ: Нецелочисленное переполнение."_s,
                              u"t = 5 с;  погрешность равна нулю: укажите погрешность прибора"_s,
                              u"g = 9,81 м/с²;  погрешность равна нулю"_s,
                              u"q = (-1,6020 ± 0,0012)·10⁻¹⁹ Кл;  ε = 0,075 %"_s};
// Ten tab-separated columns: file, student, group, quantity, mean, error, unit, relative error,
// probability and final line.
const QString WorkTitles =
    u"file\tstudent\tgroup\tquantity\tmean\terror\tunit\trelative_error_percent\tprobability\tfinal"_s;

// The shortest text of a double, for reading texts in JSON and Calc's cells side by side.
double numberOf(const QString &text) {
    // Replaces the comma with a full stop and reads a double; text that does not read gives 0.
    // "-1,6020E-19" gives −1.602e-19.
    return QString(text).replace(u',', u'.').toDouble();
}

// A reading, value or error as a student types it: a comma, six digits, an exponent where the
// number needs it.
QString typed(double value) {
    // Six significant digits in 'g' form, comma for the point and a capital E: 0.000123456789
    // gives "0,000123457", 1.5e-12 gives "1,5E-12".
    return QString::number(value, 'g', 6).replace(u'.', u',').replace(u'e', u'E');
}

// A work with a measured quantity of any magnitude and sign (an instrument in either form or
// none, or readings all equal) and a given one (its error sometimes zero).
Work generatedWork(QRandomGenerator &random, int number) {
    // The work's number decides the fixed variants: every fifth has no unit, every seventh has all
    // readings equal, every fourth gives m an error of "0". The generator decides the rest, so one
    // seed always yields the same works.
    Work work;
    work.student = u"Студент %1"_s.arg(number);
    work.group = u"ФИ-2%1"_s.arg(number % 3 + 1);
    work.probabilityItem = random.bounded(3);
    Quantity measured;
    measured.name = u"D"_s;
    measured.unit = number % 5 == 0 ? QString() : u"мм"_s;
    // ldexp scales a factor in [0.5, 1.5) by 2 to a power from −40 to 39, and about one work in
    // four is negative: factor 0.75 with power 10 gives 768.
    const double centre = std::ldexp(random.generateDouble() + 0.5, random.bounded(-40, 40)) *
                          (random.bounded(4) == 0 ? -1 : 1);
    // Three to ten readings; bounded's upper bound is exclusive.
    const int count = random.bounded(3, 11);
    const bool equal = number % 7 == 0;
    // Each reading varies by up to 1 % around the centre: (g − 0.5) / 50 lies in [−0.01, 0.01).
    for (int i = 0; i < count; ++i)
        measured.readings << typed(equal ? centre
                                         : centre * (1 + (random.generateDouble() - 0.5) / 50));
    // No instrument, a direct error up to 1 % of |centre|, or class 1,5 with a limit of twice
    // |centre|, each picked by one draw of three.
    switch (random.bounded(3)) {
    case 1:
        measured.instrument.error = typed(std::fabs(centre) * random.generateDouble() / 100);
        break;
    case 2:
        measured.instrument.form = InstrumentInput::ClassAndLimit;
        measured.instrument.accuracyClass = u"1,5"_s;
        measured.instrument.limit = typed(std::fabs(centre) * 2);
        break;
    default:
        break;
    }
    Quantity given;
    given.kind = Quantity::Given;
    given.name = u"m"_s;
    given.unit = u"г"_s;
    // m's value is 2 to a power from −20 to 19 times [0.5, 1.5); its error, when not "0", is up to
    // 5 % of it.
    const double value = std::ldexp(random.generateDouble() + 0.5, random.bounded(-20, 20));
    given.value = typed(value);
    given.error = number % 4 == 0 ? u"0"_s : typed(value * random.generateDouble() / 20);
    work.quantities << measured << given;
    return work;
}

} // namespace

// Each slot starts the built program as a separate process; the library's Calculate, LabResultOf
// and QuantityFinalLine give the figures it is compared with.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void runs_data();
    void runs();
    void json_data();
    void json();
    void labResult_data();
    void labResult();
    void equalReadingsHaveNoError();
    void labResultErrors_data();
    void labResultErrors();
    void help_data();
    void help();
    void matchesTheRules_data();
    void matchesTheRules();
    void snapshotOpensTheWindow_data();
    void snapshotOpensTheWindow();
    void outputThatDoesNotArrive_data();
    void outputThatDoesNotArrive();
    void readerThatHasGone();
    void inputThatCannotBeRead_data();
    void inputThatCannotBeRead();
    void eleventhReadingEndsTheInput();
    void indirect_data();
    void indirect();
    void indirectJson();
    void workFiles_data();
    void workFiles();
    void workFilesJson();
    void classOpensInCalc();
    void windowWithoutDisplay_data();
    void windowWithoutDisplay();
    void displayThatCannotBeReached_data();
    void displayThatCannotBeReached();
    void snapshotFailures_data();
    void snapshotFailures();
    void snapshotOnFullDisk();
};

void CommandLineTest::runs_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");

    // Options and readings may come in any order: here --probability follows the readings.
    const QStringList calc95{"--calc", "12,31", "12,35",         "12,29",
                             "12,33",  "12,30", "--probability", "0,95"};
    QTest::newRow("text: the window's digits at 0,95")
        << calc95 << QByteArray() << 0 << textLines(At95, Readings, Deviations) << QString();
    // The probability may use a full stop and carry surrounding spaces.
    QTest::newRow("probability typed with a full stop")
        << QStringList{"--calc", "--probability", " 0.95 ", "12,31",
                       "12,35",  "12,29",         "12,33",  "12,30"}
        << QByteArray() << 0 << textLines(At95, Readings, Deviations) << QString();
    QTest::newRow("full stops in readings become commas")
        << QStringList{"--calc", "--probability=0,95", "12.31", "12.35", "12.29", "12.33", "12.30"}
        << QByteArray() << 0 << textLines(At95, Readings, Deviations) << QString();
    // Text after a tab on a line is ignored, CR LF line ends are accepted and trailing blank lines
    // add no readings.
    QTest::newRow("standard input as pasted: full stops, tabs, CRLF, trailing empty lines")
        << QStringList{"--calc", "--probability", "0,95"}
        << QByteArray("12.31\tfirst\r\n 12,35\n12.29\t\n12,33\n12.30\n\n\n") << 0
        << textLines(At95, Readings, Deviations) << QString();
    // Without --probability the item is 0,90: the coefficient is 2,132 instead of 2,776 and the
    // absolute error 0,023.
    QTest::newRow("default probability is 0,90")
        << QStringList{"--calc", "12,31", "12,35", "12,29", "12,33", "12,30"} << QByteArray() << 0
        << textLines(
               {"12,32", "2,132", "0,0108", "0,023", "0,0019", "x = 12,316 ± 0,023;   0,0019"},
               Readings, Deviations)
        << QString();
    // After -- a leading minus makes a reading, not an option; every deviation flips its sign with
    // the readings.
    QTest::newRow("negative readings after --")
        << QStringList{"--calc", "--probability", "0,95",   "--",    "-12,31",
                       "-12,35", "-12,29",        "-12,33", "-12,30"}
        << QByteArray() << 0
        << textLines(
               {"-12,32", "2,776", "0,0108", "0,03", "0,0024", "x = -12,316 ± 0,03;   0,0024"},
               {"-12,31", "-12,35", "-12,29", "-12,33", "-12,30"},
               {"0,006", "-0,034", "0,026", "-0,014", "0,016"})
        << QString();
    // TSV: the readings block under n, x, deviation, an empty line, then one row per result with
    // an ASCII key, the value and the Russian label; at 0,99 the coefficient is 4,604 and the
    // absolute error 0,05.
    QTest::newRow("tsv: two blocks, each under its own ASCII titles")
        << QStringList{"--calc", "--format", "tsv",   "--probability", "0,99",
                       "12,31",  "12,35",    "12,29", "12,33",         "12,30"}
        << QByteArray() << 0
        << QStringList{"n\tx\tdeviation",
                       "1\t12,31\t-0,006",
                       "2\t12,35\t0,034",
                       "3\t12,29\t-0,026",
                       "4\t12,33\t0,014",
                       "5\t12,30\t-0,016",
                       "",
                       "quantity\tvalue\tlabel",
                       "probability\t0,99\tДоверительная вероятность",
                       "mean\t12,32\t" + Keys.at(0),
                       "student\t4,604\t" + Keys.at(1),
                       "standard_error\t0,0108\t" + Keys.at(2),
                       "absolute_error\t0,05\t" + Keys.at(3),
                       "relative_error\t0,004\t" + Keys.at(4),
                       "result\tx = 12,316 ± 0,05;   0,004\t" + Keys.at(5)}
        << QString();

    // Rows with no output expect an empty standard output. Exit code 1 goes with readings or a
    // calculation that fail, 2 with a misused option, as the rows below show.
    const QStringList none;
    QTest::newRow("bad reading: the window's message")
        << QStringList{"--calc", "12,31", "12;35", "12,29"} << QByteArray() << 1 << none
        << QStringLiteral("'12;35' - неверное дробное значение.\n");
    // Blank lines, lines of spaces or tabs and runs of CRs between readings are skipped wherever
    // they fall.
    QTest::newRow("blank lines anywhere on standard input are skipped")
        << QStringList{"--calc", "--probability", "0,95"}
        << QByteArray("\n \n12,31\n\n\t\r\n12,35\r\r12,29\n   \n12,33\n\n12,30") << 0
        << textLines(At95, Readings, Deviations) << QString();
    // A line that starts with a tab is not blank: its empty first field is a reading, and the
    // message quotes it as ''.
    QTest::newRow("a field before the tab left empty is an empty reading")
        << QStringList{"--calc"} << QByteArray("12,31\n\tnote\n12,29\n12,33\n") << 1 << none
        << QStringLiteral("'' - неверное дробное значение.\n");
    // The length 19 keeps the NUL inside the byte array; the message shows it as U+2400, so the
    // quote runs to the reading's real end.
    QTest::newRow("a NUL in a reading is shown, the message goes on")
        << QStringList{"--calc"} << QByteArray("12,31\n12\0,35\n12,29\n", 19) << 1 << none
        << QStringLiteral("'12\u2400,35' - неверное дробное значение.\n");
    // 101 characters; the message quotes the first 60 followed by an ellipsis.
    const QString longReading = QStringLiteral("1234567890").repeated(10) + u'x';
    QTest::newRow("a long reading is quoted by its first 60 characters")
        << QStringList{"--calc", "1", "2", longReading} << QByteArray() << 1 << none
        << QStringLiteral("'%1…' - неверное дробное значение.\n").arg(longReading.left(60));
    // A line of 1 MiB of y on standard input is quoted the same short way.
    QTest::newRow("a reading of a megabyte on standard input, quoted as short")
        << QStringList{"--calc"} << ("1\n2\n" + QByteArray(1 << 20, 'y') + "\n") << 1 << none
        << QStringLiteral("'%1…' - неверное дробное значение.\n").arg(QString(60, u'y'));
    // Readings −1, 0 and 1 have mean 0 and expect the division-by-zero message; readings all 0
    // expect a different one.
    QTest::newRow("zero mean") << QStringList{"--calc", "--", "-1", "0", "1"} << QByteArray() << 1
                               << none << QStringLiteral("Нецелочисленное деление на ноль.\n");
    QTest::newRow("all zeros") << QStringList{"--calc", "0", "0", "0"} << QByteArray() << 1 << none
                               << QStringLiteral("Неверная операция с дробными числами.\n");
    // Fewer than three readings are counted exactly; more than ten are reported as more than 10,
    // whether they come as arguments or on standard input.
    QTest::newRow("two readings") << QStringList{"--calc", "1", "2"} << QByteArray() << 1 << none
                                  << QStringLiteral("Нужно от 3 до 10 показаний, получено 2.\n");
    QTest::newRow("eleven readings on standard input")
        << QStringList{"--calc"} << QByteArray("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n") << 1 << none
        << QStringLiteral("Нужно от 3 до 10 показаний, получено больше 10.\n");
    QTest::newRow("eleven readings as arguments")
        << QStringList{"--calc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}
        << QByteArray() << 1 << none
        << QStringLiteral("Нужно от 3 до 10 показаний, получено больше 10.\n");
    QTest::newRow("nothing on standard input")
        << QStringList{"--calc"} << QByteArray() << 1 << none
        << QStringLiteral("Нужно от 3 до 10 показаний, получено 0.\n");
    // Only 0,90, 0,95 and 0,99 are known probabilities; anything else is a parameter error with
    // exit code 2.
    QTest::newRow("probability not in the list is a parameter error")
        << QStringList{"--calc", "--probability", "0,5", "1", "2", "3"} << QByteArray() << 2 << none
        << QStringLiteral("Неизвестная доверительная вероятность '0,5': допустимы 0,90, 0,95 и "
                          "0,99.\n");

    QTest::newRow("unknown option")
        << QStringList{"--calc", "--precision", "1", "2", "3"} << QByteArray() << 2 << none
        << QStringLiteral("Неизвестный параметр 'precision'.\n");
    // A minus before any -- makes the word an option; the hint repeats the given readings after
    // --, commas included, instead of listing unknown letters.
    QTest::newRow("negative reading before --: a hint to write -- first")
        << QStringList{"--calc", "-1", "2", "3"} << QByteArray() << 2 << none
        << QStringLiteral("'-1' принято за параметр: отрицательные показания пишите после --, "
                          "например: mirelo --calc -- -1 2 3\n");
    QTest::newRow("negative readings with commas: no list of letters")
        << QStringList{"--calc", "-1,5", "-1,6", "-1,7"} << QByteArray() << 2 << none
        << QStringLiteral("'-1,5' принято за параметр: отрицательные показания пишите после --, "
                          "например: mirelo --calc -- -1,5 -1,6 -1,7\n");
    // An unknown option's name is cut to 60 characters with an ellipsis, as readings are.
    QTest::newRow("a long unknown option is quoted as short")
        << QStringList{"--calc", "--" + QString(100, u'z'), "1", "2", "3"} << QByteArray() << 2
        << none << QStringLiteral("Неизвестный параметр '%1…'.\n").arg(QString(60, u'z'));
    QTest::newRow("format without its value")
        << QStringList{"--calc", "1", "2", "3", "--format"} << QByteArray() << 2 << none
        << QStringLiteral("Нет значения после '--format'.\n");
    QTest::newRow("format not known")
        << QStringList{"--calc", "--format", "xml", "1", "2", "3"} << QByteArray() << 2 << none
        << QStringLiteral("Неизвестный формат 'xml': допустимы text, tsv и json.\n");
    // Calculation options and readings without --calc are parameter errors, also beside a work
    // file for the window; two work files for the window get their own message.
    QTest::newRow("probability without --calc")
        << QStringList{"--probability", "0,95"} << QByteArray() << 2 << none
        << QStringLiteral("Показания и параметры расчёта действуют только вместе с --calc.\n");
    QTest::newRow("readings without --calc")
        << QStringList{"1", "2", "3"} << QByteArray() << 2 << none
        << QStringLiteral("Показания и параметры расчёта действуют только вместе с --calc.\n");
    QTest::newRow("two works for the window")
        << QStringList{"a.mirelo", "b.mirelo"} << QByteArray() << 2 << none
        << QStringLiteral("Окно открывает одну работу; несколько работ рассчитывает --calc.\n");
    QTest::newRow("a work for the window with a probability")
        << QStringList{"a.mirelo", "--probability", "0,95"} << QByteArray() << 2 << none
        << QStringLiteral("Показания и параметры расчёта действуют только вместе с --calc.\n");

    // --snapshot takes its file as the next argument only; the joined form is refused with exit
    // code 2.
    QTest::newRow("snapshot file joined with =")
        << QStringList{"--snapshot=mirelo.png"} << QByteArray() << 2 << none
        << QStringLiteral("Укажите файл после --snapshot через пробел.\n");

    // --version and -v print the same single line and exit with 0.
    QTest::newRow("--version") << QStringList{"--version"} << QByteArray() << 0
                               << QStringList{"Mirelo 1.0"} << QString();
    QTest::newRow("-v") << QStringList{"-v"} << QByteArray() << 0 << QStringList{"Mirelo 1.0"}
                        << QString();
}

void CommandLineTest::runs() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    const Run r = run(arguments, input);
    // err is compared first so that a failing run shows the program's message before any
    // difference in the output.
    QCOMPARE(r.err, err);
    QCOMPARE(lines(r.out), out);
    QCOMPARE(r.exitCode, exitCode);
}

void CommandLineTest::json_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("probability");
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QStringList>("deviations");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("readings as arguments, probability with a full stop")
        << QStringList{"--calc", "--format", "json",  "--probability", "0.95",
                       "12,31",  "12,35",    "12,29", "12,33",         "12,30"}
        << QByteArray() << "0,95" << Readings << Deviations << At95;
    // --format=json may precede --calc. Readings keep their typed digits, so 104.0 becomes 104,0,
    // and the mean of 104, 101 and 107 is 104.
    QTest::newRow("readings on standard input, default probability")
        << QStringList{"--format=json", "--calc"} << QByteArray("104.0\n101.0\n107.0\n") << "0,90"
        << QStringList{"104,0", "101,0", "107,0"} << QStringList{"0", "-3", "3"}
        << QStringList{"104", "2,92", "1,73", "5,1", "0,049", "x = 104 ± 5,1;   0,049"};
}

void CommandLineTest::json() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, probability);
    QFETCH(QStringList, readings);
    QFETCH(QStringList, deviations);
    QFETCH(QStringList, values);
    // A locale that is not UTF-8 changes nothing in what is written.
    QProcessEnvironment environment = withoutDisplay();
    // LC_ALL=C overrides every locale category, so the program runs under a locale that is not
    // UTF-8 while its output is still read as UTF-8.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const Run r = run(arguments, input, environment);
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject object = document.object();
    QCOMPARE(object.value("probability_text").toString(), probability);
    // replace changes probability itself, so it runs after the probability_text comparison; the
    // number must be exactly the double of that text.
    QCOMPARE(exactly(object.value("probability").toDouble()),
             exactly(probability.replace(u',', u'.').toDouble()));
    // Each result appears as <field>_text with the window's wording, in the same order as values.
    const QStringList fields{"mean",           "student",        "standard_error",
                             "absolute_error", "relative_error", "result"};
    QStringList shown;
    for (const QString &field : fields)
        shown << object.value(field + "_text").toString();
    QCOMPARE(shown, values);
    QStringList shownReadings;
    QStringList shownDeviations;
    // Each element of readings holds one row's reading_text and deviation_text, in input order.
    for (const QJsonValue row : object.value("readings").toArray()) {
        shownReadings << row.toObject().value("reading_text").toString();
        shownDeviations << row.toObject().value("deviation_text").toString();
    }
    QCOMPARE(shownReadings, readings);
    QCOMPARE(shownDeviations, deviations);
}

// instrument holds the direct error, the accuracy class and the limit; a non-empty class selects
// the class-and-limit form in labResult. item indexes ProbabilityTexts().
void CommandLineTest::labResult_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QStringList>("instrument");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");

    const QStringList lab{"12,31", "12,35", "12,29", "12,33", "12,30"};
    QTest::newRow("class and limit, name and unit")
        << QStringList{"--class", "1,5", "--limit", "2", "--unit", "мм", "--name", "d"} << 1 << lab
        << QStringList{"", "1,5", "2"} << "d"
        << "мм";
    QTest::newRow("instrument error given directly")
        << QStringList{"--instrument", "0,1"} << 0 << lab << QStringList{"0,1", "", ""} << "x"
        << "";
    QTest::newRow("the random error alone, a unit")
        << QStringList{"--unit", "с"} << 2 << QStringList{"1,5", "1,6", "1,7"}
        << QStringList{"", "", ""} << "x"
        << "с";
    QTest::newRow("all readings equal")
        << QStringList{"--instrument", "0"} << 0 << QStringList{"5", "5", "5"}
        << QStringList{"0", "", ""} << "x"
        << "";
    QTest::newRow("a full stop in --instrument is a comma")
        << QStringList{"--instrument", "0.1"} << 0 << lab << QStringList{"0,1", "", ""} << "x"
        << "";
    QTest::newRow("full stops in --class and --limit are commas")
        << QStringList{"--class", "1.5", "--limit", "2.0"} << 1 << lab
        << QStringList{"", "1,5", "2,0"} << "x"
        << "";
}

// Readings equal as read have no random error: without an instrument error the result says the
// error is zero instead of rounding what the arithmetic leaves.
void CommandLineTest::equalReadingsHaveNoError() {
    // No instrument option is given, so any error could only come from the readings, which are all
    // 1,6.
    const Run r = run({"--calc", "1,6", "1,6", "1,6", "--name", "x"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    QVERIFY2(
        lines(r.out).contains(
            u"Окончательный результат: x = 1,6;  погрешность равна нулю: укажите погрешность прибора"_s),
        qPrintable(r.out));
}

// The program's final line and solution, in every format, are those of the rules for the same
// readings and inputs.
void CommandLineTest::labResult() {
    QFETCH(QStringList, options);
    QFETCH(int, item);
    QFETCH(QStringList, readings);
    QFETCH(QStringList, instrument);
    QFETCH(QString, name);
    QFETCH(QString, unit);
    // Builds the inputs the program should derive from the options, so that LabResultOf's final
    // line and solution are the expected output.
    LabInputs inputs;
    inputs.name = name;
    inputs.unit = unit;
    inputs.probabilityItem = item;
    inputs.instrument.error = instrument.at(0);
    if (!instrument.at(1).isEmpty()) {
        inputs.instrument.form = InstrumentInput::ClassAndLimit;
        inputs.instrument.accuracyClass = instrument.at(1);
        inputs.instrument.limit = instrument.at(2);
    }
    // The same Calculate call matchesTheRules makes: the Student coefficient for item and the
    // count plus one, up to Stage::Errors.
    const Calculation c = Calculate(
        readings, StudentCoefficient(item, static_cast<int>(readings.size()) + 1), Stage::Errors);
    const LabResult expected = LabResultOf(c, inputs);
    QVERIFY(expected.available);

    // Options come before the format and the readings after --, so every reading is taken as one
    // whatever its form.
    const auto arguments = [&](const QStringList &format) {
        return QStringList{"--calc", "--probability", ProbabilityTexts().at(item)} + options +
               format + QStringList{"--"} + readings;
    };
    const Run text = run(arguments({}));
    QCOMPARE(text.err, QString());
    QCOMPARE(text.exitCode, 0);
    const QStringList shown = lines(text.out);
    // The final line is two lines above the solution's heading, and everything after the heading
    // must be exactly the expected solution, so nothing follows it.
    const qsizetype solution = shown.indexOf(u"Решение:"_s);
    QVERIFY(solution > 1);
    QCOMPARE(shown.at(solution - 2), Field::Final.label + u": "_s + expected.finalLine);
    QCOMPARE(shown.mid(solution + 1), expected.solution);
    // Without the lab options the output is what it was: the lab lines only follow it.
    const QStringList plain = lines(
        run(QStringList{"--calc", "--probability", ProbabilityTexts().at(item), "--"} + readings)
            .out);
    // The run without lab options gives the plain output, which must be the start of the lab run's
    // output line for line.
    QCOMPARE(shown.mid(0, plain.size()), plain);

    const Run json = run(arguments({"--format", "json"}));
    QCOMPARE(json.exitCode, 0);
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(object.value(u"final_text"_s).toString(), expected.finalLine);
    QCOMPARE(object.value(u"total_error_text"_s).toString(), expected.totalText);
    // The total error's JSON number must be the very double of expected.total.value.
    QCOMPARE(exactly(object.value(u"total_error"_s).toDouble()),
             exactly(static_cast<double>(expected.total.value)));
    QCOMPARE(object.value(u"unit_text"_s).toString(), unit);
    QStringList steps;
    for (const QJsonValue &step : object.value(u"solution"_s).toArray())
        steps << step.toString();
    QCOMPARE(steps, expected.solution);
    QCOMPARE(object.value(u"mean_text"_s).toString(), c.mean);

    const Run tsv = run(arguments({"--format", "tsv"}));
    QCOMPARE(tsv.exitCode, 0);
    const QStringList rows = lines(tsv.out);
    // TSV rows have the form key, text, label, so whole rows are looked up.
    QVERIFY(rows.contains(u"final\t"_s + expected.finalLine + u'\t' + Field::Final.label));
    QVERIFY(
        rows.contains(u"total_error\t"_s + expected.totalText + u'\t' + Field::TotalError.label));
}

void CommandLineTest::labResultErrors_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::newRow("a negative instrument error")
        << QStringList{"--instrument", "-0,1"} << 1 << u"'-0,1' - неверное дробное значение.\n"_s;
    QTest::newRow("a class without its limit")
        << QStringList{"--class", "1,5"} << 2
        << u"Класс точности --class и предел измерений --limit задаются вместе.\n"_s;
    QTest::newRow("both forms at once")
        << QStringList{"--instrument", "0,1", "--class", "1", "--limit", "2"} << 2
        << u"Погрешность прибора задаётся одним способом: --instrument или --class с --limit.\n"_s;
    QTest::newRow("a bad instrument error quoted as typed")
        << QStringList{"--instrument", "0.1.2"} << 1 << u"'0.1.2' - неверное дробное значение.\n"_s;
    // An empty value is not the option left out.
    QTest::newRow("an empty --instrument")
        << QStringList{"--instrument", ""} << 2 << u"Пустое значение после '--instrument'.\n"_s;
    QTest::newRow("an empty --class") << QStringList{"--class", "", "--limit", "2"} << 2
                                      << u"Пустое значение после '--class'.\n"_s;
    QTest::newRow("a --limit of spaces") << QStringList{"--class", "1", "--limit", "  "} << 2
                                         << u"Пустое значение после '--limit'.\n"_s;
    QTest::newRow("an empty --name")
        << QStringList{"--name", ""} << 2 << u"Пустое значение после '--name'.\n"_s;
    QTest::newRow("an empty --probability")
        << QStringList{"--probability", ""} << 2 << u"Пустое значение после '--probability'.\n"_s;
    QTest::newRow("an empty --format")
        << QStringList{"--format", ""} << 2 << u"Пустое значение после '--format'.\n"_s;
    QTest::newRow("an empty --unit without --calc")
        << QStringList{"--unit", ""} << 2 << u"Пустое значение после '--unit'.\n"_s;
    QTest::newRow("a unit without --calc") << QStringList{"--unit", "мм"} << 2
                                           << u"Показания и параметры расчёта действуют только "
                                              "вместе с --calc.\n"_s;
}

void CommandLineTest::labResultErrors() {
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QStringList arguments = options;
    // Rows with --unit run their options alone to reach the checks made without --calc; all others
    // get --calc and three readings, so only the options can fail. Nothing may reach standard
    // output.
    if (!options.contains(u"--unit"_s))
        arguments = QStringList{"--calc"} + options + QStringList{"1,5", "1,6", "1,7"};
    const Run r = run(arguments);
    QCOMPARE(r.err, err);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.exitCode, exitCode);
}

void CommandLineTest::help_data() {
    QTest::addColumn<QString>("option");
    QTest::newRow("--help") << "--help";
    QTest::newRow("-h") << "-h";
}

void CommandLineTest::help() {
    QFETCH(QString, option);
    const Run r = run({option});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    // The usage line names the program as it was started.
    QVERIFY(r.out.startsWith(QStringLiteral("Использование: %1 [параметры] [показание…]\n")
                                 .arg(QDir::toNativeSeparators(QStringLiteral(MIRELO_PROGRAM)))));
    // Fragments are searched in the simplified output, where every run of whitespace is one space,
    // so line wrapping and indentation in the help do not matter.
    for (const char *expected : {"-h, --help",
                                 "-v, --version",
                                 "--calc",
                                 "--probability <вероятность>",
                                 "--format <формат>",
                                 "--snapshot <файл>",
                                 "показания",
                                 "Параметры:",
                                 "Аргументы:",
                                 "text",
                                 "tsv",
                                 "json",
                                 "LibreOffice Calc",
                                 "0,90, 0,95 или 0,99",
                                 "Файлы работ:",
                                 "mirelo --calc --format tsv группа/*.mirelo > группа.tsv",
                                 "Косвенное измерение:",
                                 "--indirect <формула>",
                                 "--value <величина>",
                                 "probable_error, maximum_error"})
        QVERIFY2(r.out.simplified().contains(QString::fromUtf8(expected)), expected);
    QVERIFY(r.out.simplified().contains(
        QStringLiteral("сохранить окно после демонстрационного расчёта в файл PNG и выйти")));
    // No English heading word may remain in the help.
    for (const char *english : {"Usage", "Options", "Arguments", "Displays"})
        QVERIFY2(!r.out.contains(QString::fromLatin1(english)), english);

    // The examples work as printed.
    const qsizetype examples = r.out.indexOf(QStringLiteral("Примеры:\n"));
    // Every line from the examples heading on that contains the program's name followed by a space
    // is taken as a command, trimmed of its indentation.
    QVERIFY(examples > 0);
    QStringList commands;
    for (const QString &line : lines(r.out.mid(examples))) {
        if (line.contains(QStringLiteral("mirelo ")))
            commands << line.trimmed();
    }
    QVERIFY(!commands.isEmpty());
    // In the system's own shell, in a folder with the readings file the Windows example reads.
    QTemporaryDir folder;
    // The readings file has CR LF line ends and three readings, 12.31, 12.35 and 12.29, whose mean
    // 12.3167 is shown as 12,32.
    QFile readings(folder.filePath(QStringLiteral("показания.txt")));
    QVERIFY(readings.open(QIODevice::WriteOnly) &&
            readings.write("12.31\r\n12.35\r\n12.29\r\n") > 0);
    readings.close();
    for (QString command : commands) {
        // The program's name at a word boundary becomes the built program's absolute native path,
        // so the command runs that binary whatever the shell would find on its search path.
        command.replace(
            QRegularExpression(QStringLiteral("\\bmirelo ")),
            QDir::toNativeSeparators(QFileInfo(QStringLiteral(MIRELO_PROGRAM)).absoluteFilePath()) +
                u' ');
#ifdef Q_OS_WIN
        // Runs in the temporary folder, so relative names in the examples find the readings file;
        // cmd gets the line as it stands.
        const Run example = runProgram(QStringLiteral("cmd"), {}, QByteArray(), withoutDisplay(),
                                       folder.path(), command);
#else
        // /bin/sh gets the whole command as the argument of -c, in the same folder.
        const Run example = runProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command},
                                       QByteArray(), withoutDisplay(), folder.path());
#endif
        // Each example must exit with 0; the command and its messages form the failure text.
        QVERIFY2(example.exitCode == 0, qPrintable(command + u'\n' + example.err));
        // Both examples measure the same length: its mean is 12,32.
        QVERIFY2(example.out.contains(QStringLiteral("12,32")),
                 qPrintable(command + u'\n' + example.out));
    }
}

void CommandLineTest::matchesTheRules_data() {
    QTest::addColumn<QString>("probability");
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("readings");
    // A fixed seed gives the same 24 rows on every run.
    QRandomGenerator random(20261216);
    const QStringList probabilities{"0,90", "0,95", "0,99"};
    for (int set = 1; set <= 24; ++set) {
        // Three to ten readings around one centre of 2 to a power from −12 to 13 times [0.5, 1.5),
        // negative about one time in four.
        const int count = random.bounded(3, 11);
        // A common magnitude and scatter, as repeated readings of one quantity have.
        const double centre = std::ldexp(random.generateDouble() + 0.5, random.bounded(-12, 14)) *
                              (random.bounded(4) == 0 ? -1 : 1);
        // Each reading varies by up to 2.5 % and is written with 0 to 6 decimals and a comma; with
        // few decimals the readings can round to equal values or to zero, a case matchesTheRules
        // meets through the library's error.
        const int decimals = random.bounded(0, 7);
        QStringList readings;
        for (int i = 0; i < count; ++i) {
            const double value = centre * (1.0 + (random.generateDouble() - 0.5) / 20.0);
            readings << QString::number(value, 'f', decimals).replace(u'.', u',');
        }
        const int item = random.bounded(3);
        // Row names show the set, the count, the first reading and the probability, to identify
        // the data of a failing row.
        QTest::addRow("random %d: %d readings near %s, %s", set, count,
                      qPrintable(readings.first()), qPrintable(probabilities.at(item)))
            << probabilities.at(item) << item << readings;
    }
}

void CommandLineTest::matchesTheRules() {
    QFETCH(QString, probability);
    QFETCH(int, item);
    QFETCH(QStringList, readings);
    // The library's own calculation is the reference: an error there must be the program's error,
    // and anything else must match its texts and doubles.
    const Calculation c = Calculate(
        readings, StudentCoefficient(item, static_cast<int>(readings.size()) + 1), Stage::Errors);
    const Run r = run(
        QStringList{"--calc", "--format", "json", "--probability", probability, "--"} + readings);
    if (c.error) {
        QString message;
        try {
            // rethrow raises the stored error again so its message can be read; the program must
            // print that message with a full stop and a newline, write no output and exit with 1.
            c.rethrow();
        } catch (const std::exception &e) {
            message = WithFullStop(QString::fromUtf8(e.what()));
        }
        QCOMPARE(r.err, message + u'\n');
        QCOMPARE(r.out, QString());
        QCOMPARE(r.exitCode, 1);
        return;
    }
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Every text as the window writes it, and every number the very double behind it.
    const QList<std::tuple<const char *, QString, std::optional<double>>> expected{
        {"mean", c.mean, c.meanValue},
        {"student", c.student, c.studentValue},
        {"standard_error", c.dispersion, c.dispersionValue},
        {"absolute_error", c.absolute, c.absoluteValue},
        {"relative_error", c.relative, c.relativeValue},
        {"result", c.result, std::nullopt}};
    // Each text field must equal the window's text; a field with a double must hold exactly it,
    // while the result has only its text and no number key at all.
    for (const auto &[name, text, value] : expected) {
        const QString key = QString::fromLatin1(name);
        QCOMPARE(object.value(key + "_text").toString(), text);
        if (value) {
            QVERIFY2(object.value(key).isDouble(), name);
            QCOMPARE(exactly(object.value(key).toDouble()), exactly(*value));
        } else {
            QVERIFY2(!object.contains(key), name);
        }
    }
    const QJsonArray rows = object.value("readings").toArray();
    QCOMPARE(rows.size(), readings.size());
    // Rows number from 1; each reading's number is the double of ReadingValue for its text and
    // each deviation the library's deviation value.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        QCOMPARE(row.value("number").toInt(), i + 1);
        QCOMPARE(row.value("reading_text").toString(), readings.at(i));
        QCOMPARE(exactly(row.value("reading").toDouble()),
                 exactly(static_cast<double>(ReadingValue(readings.at(i)))));
        QCOMPARE(row.value("deviation_text").toString(), c.deviations.at(i));
        QCOMPARE(exactly(row.value("deviation").toDouble()), exactly(c.deviationValues.at(i)));
    }
}

// A display-less environment of the window's own: Qt's runtime folder given, so that Qt has
// nothing to warn about.
QProcessEnvironment snapshotEnvironment(const QTemporaryDir &runtime) {
    // snapshotOpensTheWindow and snapshotFailures limit this folder to its owner before use, as Qt
    // expects of a runtime folder.
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    return environment;
}

void CommandLineTest::snapshotOpensTheWindow_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("qtArguments");
    QTest::newRow("offscreen asked for") << QStringLiteral("offscreen") << QStringList();
    QTest::newRow("offscreen asked for by Qt's own argument")
        << QString() << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")};
    QTest::newRow("no display and no platform: offscreen by itself") << QString() << QStringList();
}

void CommandLineTest::snapshotOpensTheWindow() {
    QFETCH(QString, platform);
    QFETCH(QStringList, qtArguments);
    // --snapshot belongs to the window: the command line lets it through.
    QTemporaryDir dir;
    // The temporary folder is both the runtime folder and where the picture goes.
    QVERIFY(dir.isValid());
    QVERIFY(
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString path = dir.filePath(QStringLiteral("mirelo.png"));
    QProcessEnvironment environment = snapshotEnvironment(dir);
    // Three ways to the offscreen platform: the environment variable, Qt's own -platform argument
    // before --snapshot, or neither, which leaves the choice to the program.
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    const Run r = run(qtArguments + QStringList{QStringLiteral("--snapshot"), path}, QByteArray(),
                      environment);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first eight bytes must be the PNG signature.
    QCOMPARE(file.read(8), QByteArray("\x89PNG\r\n\x1a\n"));
}

void CommandLineTest::outputThatDoesNotArrive_data() {
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    const QStringList calc{"--calc", "1,5", "1,6", "1,7"};
    // /dev/full accepts no writes, which the program must report as no space on the disk; >&-
    // closes standard output before the program starts.
    const QString full = QStringLiteral(">/dev/full");
    const QString closed = QStringLiteral(">&-");
    const QString noSpace = QStringLiteral("нет места на диске");
    const QString notOpen = QStringLiteral("стандартный вывод закрыт");
    QTest::newRow("text to a full device") << full << calc << noSpace;
    QTest::newRow("tsv to a full device")
        << full << calc + QStringList{"--format", "tsv"} << noSpace;
    QTest::newRow("json to a full device")
        << full << calc + QStringList{"--format", "json"} << noSpace;
    QTest::newRow("--help to a full device") << full << QStringList{"--help"} << noSpace;
    QTest::newRow("--version to a full device") << full << QStringList{"--version"} << noSpace;
    QTest::newRow("text to a closed output") << closed << calc << notOpen;
    QTest::newRow("json to a closed output")
        << closed << calc + QStringList{"--format", "json"} << notOpen;
    QTest::newRow("--help to a closed output") << closed << QStringList{"--help"} << notOpen;
    QTest::newRow("--version to a closed output") << closed << QStringList{"--version"} << notOpen;
    // Work files are given by absolute path, since these runs keep the test's own working
    // directory.
    const QStringList works{"--calc", workFolder() + u"/ivanova.mirelo"_s,
                            workFolder() + u"/petrov.mirelo"_s};
    QTest::newRow("works to a full device") << full << works << noSpace;
    QTest::newRow("works in tsv to a full device")
        << full << works + QStringList{"--format", "tsv"} << noSpace;
    QTest::newRow("works in json to a closed output")
        << closed << works + QStringList{"--format", "json"} << notOpen;
}

// A result that does not reach standard output is a failure, said on standard error.
void CommandLineTest::outputThatDoesNotArrive() {
    LINUX_ONLY("a Unix shell closes the output or sends it to /dev/full; under Wine, "
               "tests/windows/console");
    QFETCH(QString, redirection);
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    // sh -c takes the program path as $0 and the arguments as "$@"; exec replaces the shell with
    // the program, so the redirection applies to it and its exit code and messages are the run's.
    const Run r = runProgram(QStringLiteral("/bin/sh"),
                             QStringList{QStringLiteral("-c"),
                                         QStringLiteral("exec \"$0\" \"$@\" ") + redirection,
                                         QStringLiteral(MIRELO_PROGRAM)} +
                                 arguments,
                             QByteArray(), withoutDisplay());
    QCOMPARE(r.err, QStringLiteral("Не удалось записать в стандартный вывод: %1.\n").arg(reason));
    QCOMPARE(r.exitCode, 1);
}

// A reader that has gone before the result is written: the run fails and says so.
void CommandLineTest::readerThatHasGone() {
    LINUX_ONLY("a Unix shell's pipe; under Wine, tests/windows/console");
    // The readings come a second after `true` has ended, so the result cannot arrive first.
    const Run r = runProgram(QStringLiteral("/bin/sh"),
                             {QStringLiteral("-c"),
                              QStringLiteral("{ sleep 1; printf '1,5\\n1,6\\n1,7\\n'; } | "
                                             "{ \"$0\" --calc; echo \"exit $?\" >&2; } | true"),
                              QStringLiteral(MIRELO_PROGRAM)},
                             QByteArray(), withoutDisplay());
    // The program's output is a pipe into true, which reads nothing. The echo reports the
    // program's own exit code on standard error, because the pipeline's status is that of true;
    // "exit 1" means the program ended with its failure code after the failed write.
    QCOMPARE(r.err,
             QStringLiteral("Не удалось записать в стандартный вывод: получатель закрыл канал.\n"
                            "exit 1\n"));
}

void CommandLineTest::inputThatCannotBeRead_data() {
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<QString>("message");
    // <&- closes standard input, and </ makes the root folder standard input, so reading it fails;
    // each case gets its own message instead of a count of 0 readings.
    QTest::newRow("closed") << QStringLiteral("<&-")
                            << QStringLiteral("Не удалось прочитать показания: стандартный ввод "
                                              "закрыт.\n");
    QTest::newRow("a folder") << QStringLiteral("</")
                              << QStringLiteral("Не удалось прочитать показания из стандартного "
                                                "ввода: это папка.\n");
}

// A read error is reported as one, not as a count of no readings.
void CommandLineTest::inputThatCannotBeRead() {
    LINUX_ONLY("a Unix shell closes the input or redirects a folder into it");
    QFETCH(QString, redirection);
    QFETCH(QString, message);
    const Run r =
        runProgram(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --calc ") + redirection,
                    QStringLiteral(MIRELO_PROGRAM)},
                   QByteArray(), withoutDisplay());
    QCOMPARE(r.err, message);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.exitCode, 1);
}

// The eleventh reading ends the run while standard input is still open: nothing waits for
// the rest of it.
void CommandLineTest::eleventhReadingEndsTheInput() {
    // Standard input is written but never closed, so the run can end only because the program
    // stops on the eleventh reading; the blank line after 1 adds no reading, so 11 is the
    // eleventh.
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.start(QStringLiteral(MIRELO_PROGRAM), {QStringLiteral("--calc")});
    QVERIFY(process.waitForStarted(30000));
    process.write("1\n\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n");
    QVERIFY(process.waitForFinished(60000));
    // CR LF is turned into LF, so the comparison holds for console line ends on Windows too.
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()).replace(u"\r\n"_s, u"\n"_s),
             QStringLiteral("Нужно от 3 до 10 показаний, получено больше 10.\n"));
    QCOMPARE(process.exitCode(), 1);
}

// Without a display the window cannot open: the program says so in Russian, tells how to get
// the picture instead, and ends with 1, not with an abort.
const QStringList Cylinder{"--value",          "m = 52,3 ± 0,1", "--value",
                           "D = 12,32 ± 0,04", "--value",        "h = 30,12 +- 0,05"};
// The density of a cylinder of mass m, diameter D and height h; the three --value options in
// Cylinder give these quantities, the last with +- in place of ±.
const QString Density = u"ρ = 4*m/(π*D^2*h)"_s;

void CommandLineTest::indirect_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");

    // Only the first lines are compared, so the solution may run past step 3. The probability
    // given as 0.95 is shown as 0,95 in the final line.
    QTest::newRow("text: the final line, then the solution")
        << QStringList{"--indirect", Density, "--probability", "0.95", "--unit", "г/мм³"} + Cylinder
        << 0
        << QStringList{u"ρ = (1,457 ± 0,010)·10⁻² г/мм³;  ε = 0,70 %;  p = 0,95"_s, u"Решение:"_s,
                       u"1. Средние значения и погрешности величин: m̄ = 52,3, Δm = 0,1; D̄ = 12,32, "
                       "ΔD = 0,04; h̄ = 30,12, Δh = 0,05."_s,
                       u"2. Среднее значение: ρ̄ = 4 · m̄ / (π · D̄² · h̄) = 4 · 52,3 / (π · 12,32² · "
                       "30,12) = 0,0145658 г/мм³."_s,
                       u"3. Формула — произведение степеней величин. Её логарифм: ln ρ = ln(4 / π) "
                       "+ ln m − 2 ln D − ln h;"_s}
        << QString();
    // The figures fit each other: a's partial derivative sin(0,5) + 2 · 2 ≈ 4,479 times 0,1 gives
    // 0,448, b's 2 · cos(0,5) ≈ 1,755 times 0,01 gives 0,0176; their sum, 0,465, is the maximum
    // error and their root-sum-square, 0,448, the probable one.
    QTest::newRow("tsv: the fields, then the formula's quantities")
        << QStringList{"--indirect", u"y = a*sin(b) + a^2"_s, "--value",  "a = 2 ± 0,1",
                       "--value",    "b = 0,5 ± 0,01",        "--format", "tsv"}
        << 0
        << QStringList{u"quantity\tvalue\tlabel"_s,
                       u"formula\ty = a*sin(b) + a^2\tФормула"_s,
                       u"name\ty\tВеличина"_s,
                       u"unit\t\tЕдиница измерения"_s,
                       u"probability\t0,90\tДоверительная вероятность"_s,
                       u"mean\t4,95885\tСреднее значение ȳ"_s,
                       u"probable_error\t0,448\tВероятная погрешность Δy"_s,
                       u"maximum_error\t0,465\tМаксимальная погрешность Δy"_s,
                       u"relative_error_percent\t9,0 %\tОтносительная погрешность ε"_s,
                       u"final\ty = (5,0 ± 0,4);  ε = 9,0 %;  p = 0,90\tОкончательный результат"_s,
                       QString(),
                       u"name\tmean\terror\tderivative\tpartial\tterm"_s,
                       u"a\t2\t0,1\tsin(b) + 2 · a\t4,479\t0,448"_s,
                       u"b\t0,5\t0,01\ta · cos(b)\t1,755\t0,0176"_s}
        << QString();

    const QStringList none;
    // The position counts characters from 1: in ρ = 4*m/(π*d^2*h) the unknown d is the twelfth.
    QTest::newRow("a formula that does not read")
        << QStringList{"--indirect", u"ρ = 4*m/(π*d^2*h)"_s} + Cylinder << 2 << none
        << u"Формула: неизвестная величина «d» (символ 12)\n"_s;
    QTest::newRow("a value without its error")
        << QStringList{"--indirect", "y = 2*a", "--value", "a = 2"} << 2 << none
        << u"--value 'a = 2': нужно «имя = значение ± погрешность».\n"_s;
    QTest::newRow("a value that does not read")
        << QStringList{"--indirect", "y = 2*a", "--value", "a = 2,,1 ± 0,1"} << 2 << none
        << u"--value 'a = 2,,1 ± 0,1': значение: '2,,1' - неверное дробное значение.\n"_s;
    QTest::newRow("a name that is none")
        << QStringList{"--indirect", "y = 2", "--value", "2a = 1 ± 0,1"} << 2 << none
        << u"--value '2a = 1 ± 0,1': «2a» — не имя величины: буквы, цифры и «_», не с цифры.\n"_s;
    QTest::newRow("a quantity given twice")
        << QStringList{"--indirect", "y = 2*a", "--value", "a = 1 ± 0,1", "--value", "a = 2 ± 0,1"}
        << 2 << none << u"Величина «a» задана в --value дважды.\n"_s;
    QTest::newRow("readings beside a formula")
        << QStringList{"--indirect", "y = 2", "12,31"} << 2 << none
        << u"Величины формулы --indirect задаются через --value: '12,31' лишнее.\n"_s;
    QTest::newRow("--calc with --indirect") << QStringList{"--calc", "--indirect", "y = 2"} << 2
                                            << none << u"--calc не сочетается с --indirect.\n"_s;
    QTest::newRow("--value alone") << QStringList{"--value", "a = 1 ± 0,1"} << 2 << none
                                   << u"--value задаёт величину формулы и действует только "
                                      "вместе с --indirect.\n"_s;
    // b = 0 makes a/b divide by zero: the formula reads, so the exit code is 1, not 2.
    QTest::newRow("a calculation that stops")
        << QStringList{"--indirect", "y = a/b",     "--value",  "a = 1 ± 0,1",
                       "--value",    "b = 0 ± 0,1", "--format", "json"}
        << 1 << none << u"Среднее значение ȳ: Нецелочисленное деление на ноль.\n"_s;
}

// The indirect quantity from the formula and its values: each format, and the exit codes of
// what does not read (2) and of a calculation that stops (1).
void CommandLineTest::indirect() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    const Run r = run(arguments);
    QCOMPARE(r.err, err);
    // Only as many lines as the row lists are compared, so a longer solution leaves the row valid.
    QCOMPARE(lines(r.out).mid(0, out.size()), out);
    QCOMPARE(r.exitCode, exitCode);
}

// The JSON the reference model reads: every number the double of its text's value where
// the text is exact, the solution as lines, the quantities with their derivatives.
void CommandLineTest::indirectJson() {
    // Neither --probability nor --unit is given: the final text ends with p = 0,90 and carries no
    // unit.
    const Run r = run(QStringList{"--indirect", Density, "--format", "json"} + Cylinder);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o.value("formula_text").toString(), Density);
    QCOMPARE(o.value("name_text").toString(), u"ρ"_s);
    QCOMPARE(o.value("final_text").toString(),
             u"ρ = (1,457 ± 0,010)·10⁻²;  ε = 0,70 %;  p = 0,90"_s);
    QCOMPARE(exactly(o.value("probability").toDouble()), exactly(0.9));
    const double mean = 4 * 52.3 / (std::numbers::pi * 12.32 * 12.32 * 30.12);
    // The mean need only lie within 1e-15 of the double formula, about 7e-14 of its value near
    // 0.0146.
    QVERIFY(std::fabs(o.value("mean").toDouble() - mean) < 1e-15);
    QCOMPARE(o.value("mean_text").toString(), u"0,0145658"_s);
    QVERIFY(o.value("probable_error").toDouble() < o.value("maximum_error").toDouble());
    QCOMPARE(o.value("relative_error_percent_text").toString(), u"0,70 %"_s);
    const QJsonArray solution = o.value("solution").toArray();
    QVERIFY(solution.size() > 5);
    // The last solution line restates the final text after three spaces and the result's heading,
    // closed by a full stop.
    QCOMPARE(solution.last().toString(),
             u"   Результат: "_s + o.value("final_text").toString() + u'.');
    const QJsonArray quantities = o.value("quantities").toArray();
    QCOMPARE(quantities.size(), 3);
    QStringList names;
    for (const QJsonValue value : quantities)
        names << value.toObject().value("name_text").toString();
    // Quantities follow the order of the --value options.
    QCOMPARE(names, (QStringList{"m", "D", "h"}));
    const QJsonObject m = quantities.at(0).toObject();
    QCOMPARE(exactly(m.value("mean").toDouble()), exactly(52.3));
    QCOMPARE(exactly(m.value("error").toDouble()), exactly(0.1));
    QCOMPARE(m.value("derivative_text").toString(), u"4 / (π · D² · h)"_s);
    // The term is the product in extended precision, rounded to double once.
    const double term = m.value("term").toDouble();
    QVERIFY(std::fabs(term - m.value("partial").toDouble() * m.value("error").toDouble()) <=
            1e-15 * term);
}

void CommandLineTest::workFiles_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");

    // A single work prints its final lines with no heading.
    QTest::newRow("one work: its final lines alone")
        << QStringList{"--calc", "ivanova.mirelo"} << 0 << IvanovaLines << QString();
    // Several works: a heading of file, student and group before each and an empty line between
    // them; an empty group leaves no comma after the student.
    QTest::newRow("text: each work under its file, what stops a quantity in its place")
        << QStringList{"--calc", "ivanova.mirelo", "petrov.mirelo", "sidorov.mirelo"} << 0
        << QStringList{u"ivanova.mirelo: Иванова А., ФИ-21"_s} + IvanovaLines +
               QStringList{QString(), u"petrov.mirelo: Петров Б., ФИ-22"_s} + PetrovLines +
               QStringList{QString(), u"sidorov.mirelo: Сидоров В."_s, u"В работе нет величин."_s}
        << QString();
    // The damaged file's message goes to standard error and the exit code is 1, while the other
    // works still print; the upper-case copy is named as typed.
    QTest::newRow("text: a damaged file among them is told, the others printed")
        << QStringList{"--calc", "broken.mirelo", "ivanova.mirelo", "ПЕТРОВ.MIRELO"} << 1
        << QStringList{u"ivanova.mirelo: Иванова А., ФИ-21"_s} + IvanovaLines +
               QStringList{QString(), u"ПЕТРОВ.MIRELO: Петров Б., ФИ-22"_s} + PetrovLines
        << damaged(u"broken.mirelo"_s);
    // A quantity whose readings fail shows its name and the message in its place; the readable m
    // still gets its final line.
    QTest::newRow("a work saved in the middle: what stops a quantity in its place")
        << QStringList{"--calc", "unfinished.mirelo"} << 0
        << QStringList{u"D: '12,2.9' - неверное дробное значение."_s,
                       u"h: Нужно от 3 до 10 показаний, получено 2."_s, IvanovaLines.at(2)}
        << QString();
    QTest::newRow("a missing file") << QStringList{"--calc", "нет.mirelo"} << 1 << QStringList()
                                    << u"Не удалось прочитать работу «нет.mirelo»: файла нет.\n"_s;

    const QString ivanova = u"ivanova.mirelo\tИванова А.\tФИ-21\t"_s;
    const QString petrov = u"petrov.mirelo\tПетров Б.\tФИ-22\t"_s;
    // One row per quantity, the indirect ρ included. A stopped quantity leaves mean to probability
    // empty and puts its message in the final column, a given quantity leaves probability empty,
    // and a work with no quantities is one row of empty cells ending in its message.
    QTest::newRow("tsv: one title row and a row per quantity of every file")
        << QStringList{"--calc",        "--format",      "tsv",           "ivanova.mirelo",
                       "broken.mirelo", "petrov.mirelo", "sidorov.mirelo"}
        << 1
        << QStringList{WorkTitles,
                       ivanova + u"D\t12,32\t0,04\tмм\t0,34\t0,95\t"_s + IvanovaLines.at(0),
                       ivanova + u"h\t30,2\t0,8\tмм\t2,6\t0,95\t"_s + IvanovaLines.at(1),
                       ivanova + u"m\t52,30\t0,10\tг\t0,19\t\t"_s + IvanovaLines.at(2),
                       ivanova + u"ρ\t0,0145\t0,0004\tг/мм³\t2,7\t0,95\t"_s + IvanovaLines.at(3),
                       petrov + u"λ\t\t\t\t\t\tНецелочисленное переполнение."_s,
                       petrov + u"t\t5\t0\tс\t0\t0,99\t"_s + PetrovLines.at(1),
                       petrov + u"g\t9,81\t0\tм/с²\t0\t\t"_s + PetrovLines.at(2),
                       petrov + u"q\t-1,6020E-19\t0,0012E-19\tКл\t0,075\t\t"_s + PetrovLines.at(3),
                       u"sidorov.mirelo\tСидоров В.\t\t\t\t\t\t\t\tВ работе нет величин."_s}
        << damaged(u"broken.mirelo"_s);
    // With no readable file only the title row is written; the messages follow the order of the
    // files.
    QTest::newRow("tsv: no file readable leaves the title row")
        << QStringList{"--calc", "--format=tsv", "broken.mirelo", "нет.mirelo"} << 1
        << QStringList{WorkTitles}
        << damaged(u"broken.mirelo"_s) +
               u"Не удалось прочитать работу «нет.mirelo»: файла нет.\n"_s;

    // Work files carry their own probability, names, units and instruments, so these options are
    // refused beside them with exit code 2, and readings are refused too.
    const QString alone = u" не сочетается с файлами работ: вероятность, имена, единицы и "
                          "погрешности приборов записаны в самих работах.\n"_s;
    QTest::newRow("readings among work files")
        << QStringList{"--calc", "ivanova.mirelo", "12,31"} << 2 << QStringList()
        << u"Файлы работ и показания не смешиваются: '12,31' — не файл работы (*.mirelo).\n"_s;
    QTest::newRow("a probability for work files")
        << QStringList{"--calc", "--probability", "0,99", "ivanova.mirelo"} << 2 << QStringList()
        << u"--probability"_s + alone;
    QTest::newRow("an instrument for work files")
        << QStringList{"--calc", "--format", "json", "--class",
                       "1",      "--limit",  "2",    "ivanova.mirelo"}
        << 2 << QStringList() << u"--class"_s + alone;
}

// The works as the panel shows them: a damaged or missing file is told on standard error and
// makes the run fail, the others are all printed.
void CommandLineTest::workFiles() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    // The fixtures are named relative to the work folder, which the run uses as its working
    // directory.
    const QString folder = workFolder();
    QVERIFY(!folder.isEmpty());
    const Run r = runProgram(QStringLiteral(MIRELO_PROGRAM), arguments, QByteArray(),
                             withoutDisplay(), folder);
    QCOMPARE(r.err, err);
    QCOMPARE(lines(r.out), out);
    QCOMPARE(r.exitCode, exitCode);
}

// An array of the works that could be read, each quantity's numbers beside its texts.
void CommandLineTest::workFilesJson() {
    const QString folder = workFolder();
    QVERIFY(!folder.isEmpty());
    // JSON output is one array of the works that could be read, in argument order; the damaged
    // file is only reported on standard error.
    const Run r = runProgram(
        QStringLiteral(MIRELO_PROGRAM),
        {"--calc", "--format", "json", "ivanova.mirelo", "broken.mirelo", "petrov.mirelo"},
        QByteArray(), withoutDisplay(), folder);
    QCOMPARE(r.err, damaged(u"broken.mirelo"_s));
    QCOMPARE(r.exitCode, 1);
    QJsonParseError error;
    const QJsonArray works = QJsonDocument::fromJson(r.out.toUtf8(), &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(works.size(), 2);
    const QJsonObject ivanova = works.at(0).toObject();
    QCOMPARE(ivanova.value("file").toString(), u"ivanova.mirelo"_s);
    QCOMPARE(ivanova.value("student").toString(), u"Иванова А."_s);
    QCOMPARE(ivanova.value("group").toString(), u"ФИ-21"_s);
    QCOMPARE(ivanova.value("probability_text").toString(), u"0,95"_s);
    QCOMPARE(exactly(ivanova.value("probability").toDouble()), exactly(0.95));
    const QJsonObject rho = ivanova.value("indirect").toArray().at(0).toObject();
    QCOMPARE(rho.value("formula").toString(), u"ρ = 4*m/(π*D^2*h)"_s);
    QCOMPARE(rho.value("kind").toString(), u"indirect"_s);
    QCOMPARE(rho.value("final_text").toString(), IvanovaLines.last());
    // The JSON numbers are the doubles of the shown, rounded texts, 0,0145 and 0,0004, not of the
    // unrounded mean.
    QCOMPARE(exactly(rho.value("mean").toDouble()), exactly(0.0145));
    QCOMPARE(exactly(rho.value("error").toDouble()), exactly(0.0004));
    const QJsonObject petrov = works.at(1).toObject();
    QCOMPARE(petrov.value("file").toString(), u"petrov.mirelo"_s);

    QStringList finals;
    for (const QJsonObject &work : {ivanova, petrov}) {
        for (const QJsonValue quantity : work.value("quantities").toArray()) {
            const QJsonObject q = quantity.toObject();
            // A stopped quantity's final text is its message alone, so the name is put before it,
            // as the second work's expected lines have it for λ.
            const bool reached = q.value("reached").toBool();
            finals << (reached ? QString() : q.value("name").toString() + u": "_s) +
                          q.value("final_text").toString();
            for (const char *key : {"mean", "error", "relative_error_percent", "probability"}) {
                const QString name = QString::fromLatin1(key);
                const QJsonValue text = q.value(name + u"_text"_s);
                const QString where = q.value("name").toString() + u' ' + name;
                // A number is the very double of its text; a quantity stopped, or a given one's
                // probability, has neither.
                if (text.isNull()) {
                    QVERIFY2(q.value(name).isNull(), qPrintable(where));
                    QVERIFY2(!reached || name == u"probability", qPrintable(where));
                    continue;
                }
                QVERIFY2(q.value(name).isDouble(), qPrintable(where));
                // " %" is removed so the percentage text reads as a number: "0,34 %" gives 0.34.
                QCOMPARE(exactly(q.value(name).toDouble()),
                         exactly(numberOf(text.toString().remove(u" %"_s))));
            }
        }
    }
    // ρ lies under indirect, not quantities, so only the first work's first three lines appear
    // here.
    QCOMPARE(finals, IvanovaLines.mid(0, 3) + PetrovLines);
    const QJsonObject q = petrov.value("quantities").toArray().at(3).toObject();
    QCOMPARE(q.value("kind").toString(), u"given"_s);
    QCOMPARE(exactly(q.value("mean").toDouble()), exactly(-1.602e-19));
    QCOMPARE(exactly(q.value("error").toDouble()), exactly(1.2e-22));
    // The text keeps the four typed decimals; the error's 0,0012E-19 is 1.2e-22 as a double.
    QCOMPARE(q.value("mean_text").toString(), u"-1,6020E-19"_s);
}

// A teacher's check of a class: thirty works become one TSV, which Calc opens under Russian
// settings with every number a number and every final line the panel's.
void CommandLineTest::classOpensInCalc() {
    // Skipped with CalcSheet's own reason when it cannot open sheets on this system.
    if (const QString missing = CalcSheet::unavailable(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QTemporaryDir folder;
    QRandomGenerator random(20261217);
    QStringList files;
    QList<Work> works;
    for (int number = 1; number <= 30; ++number) {
        works << generatedWork(random, number);
        // Names are zero-padded to two digits: the seventh work is работа-07.
        files << u"работа-%1.mirelo"_s.arg(number, 2, 10, QChar(u'0'));
        QFile file(folder.filePath(files.last()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(WorkToJson(works.last())) > 0);
    }
    const Run r =
        runProgram(QStringLiteral(MIRELO_PROGRAM), QStringList{"--calc", "--format", "tsv"} + files,
                   QByteArray(), withoutDisplay(), folder.path());
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    const QString path = folder.filePath(u"группа.tsv"_s);
    QFile tsv(path);
    QVERIFY(tsv.open(QIODevice::WriteOnly));
    // The program's output is written as UTF-8 for CalcSheet to open.
    QVERIFY(tsv.write(r.out.toUtf8()) > 0);
    tsv.close();

    QString error;
    // The filter string goes to CalcSheet::open unchanged; any error it reports fails the test.
    const CalcSheet::Rows rows = CalcSheet::open(path, u"CSV:9,34,76,1"_s, &error);
    QCOMPARE(error, QString());
    const QStringList written = lines(r.out);
    QCOMPARE(rows.size(), written.size());
    // Each generated work has exactly two quantities, so the sheet has the title row plus two rows
    // per work: 61 rows.
    QCOMPARE(rows.size(), 1 + 2 * works.size());
    const QList<qsizetype> numbers{4, 5, 7, 8};
    int standardForm = 0;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QStringList cells = written.at(row).split(u'\t');
        QCOMPARE(cells.size(), 10);
        if (row > 0) {
            // Row r > 0 belongs to work (r − 1) / 2 and its quantity (r − 1) % 2: row 4 is the
            // second work's given m.
            const Work &work = works.at((row - 1) / 2);
            QCOMPARE(cells.at(9), QuantityFinalLine(work, work.quantities.at((row - 1) % 2)).text);
            // Means in standard form carry an E; they are counted for the check at the end.
            if (cells.at(4).contains(u'E'))
                ++standardForm;
        }
        // Empty cells must be empty in the sheet; number columns after the title row must be float
        // cells equal to the text's value, and every other cell a string with the same text.
        for (qsizetype column = 0; column < cells.size(); ++column) {
            const QString &text = cells.at(column);
            const CalcSheet::Cell cell = rows[row].value(column);
            const QString where = u"row %1, column %2: %3"_s.arg(row + 1).arg(column + 1).arg(text);
            if (text.isEmpty()) {
                QVERIFY2(cell.type.isEmpty(), qPrintable(where));
            } else if (row > 0 && numbers.contains(column)) {
                QVERIFY2(cell.type == u"float"_s, qPrintable(where + u" is "_s + cell.type));
                QCOMPARE(cell.value, numberOf(text));
            } else {
                QVERIFY2(cell.type == u"string"_s, qPrintable(where + u" is "_s + cell.type));
                QCOMPARE(cell.text, text);
            }
        }
    }
    // The standard form's exponent is read as a number too.
    QVERIFY(standardForm > 0);
}

void CommandLineTest::windowWithoutDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no arguments") << QStringList();
    QTest::newRow("a work to open") << QStringList{"лаб.mirelo"};
}

void CommandLineTest::windowWithoutDisplay() {
    LINUX_ONLY("Windows always has its desktop");
    QFETCH(QStringList, arguments);
    // Runs with the display-less environment, with or without a work to open: exit code 1, nothing
    // on standard output and one message on standard error.
    const Run r = run(arguments);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("Mirelo — программа с окном, а дисплея нет (не заданы DISPLAY и "
                                   "WAYLAND_DISPLAY). Картинку окна после демонстрационного "
                                   "расчёта можно получить и без дисплея: mirelo --snapshot "
                                   "mirelo.png.\n"));
}

void CommandLineTest::displayThatCannotBeReached_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("instead");
    QTest::newRow("the window") << QStringList{}
                                << QStringLiteral(
                                       "Картинку окна после демонстрационного расчёта можно "
                                       "получить и без дисплея: mirelo --snapshot mirelo.png");
    QTest::newRow("a snapshot") << QStringList{QStringLiteral("--snapshot"),
                                               QStringLiteral("mirelo.png")}
                                << QStringLiteral("Без дисплея картинка рисуется в памяти: "
                                                  "запустите mirelo --snapshot с "
                                                  "QT_QPA_PLATFORM=offscreen");
}

// A display that is named but not there (an ssh session whose forwarding is gone): Qt gives
// up on its platform, and the program ends with 1 and a Russian message, not with an abort.
void CommandLineTest::displayThatCannotBeReached() {
    LINUX_ONLY("Windows always has its desktop");
    QFETCH(QStringList, arguments);
    QFETCH(QString, instead);
    QTemporaryDir dir;
    QProcessEnvironment environment = snapshotEnvironment(dir);
    // A display is named, so the program tries it; the test expects no display server to answer at
    // :4242.
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4242"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(MIRELO_PROGRAM), arguments);
    QVERIFY(process.waitForFinished(60000));
    // NormalExit rules out a crash or abort. Only the last line of standard error is compared, so
    // lines before it do not matter.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QStringList err = lines(QString::fromUtf8(process.readAllStandardError()));
    QCOMPARE(
        err.value(err.size() - 1),
        QStringLiteral("Не удалось открыть окно: нет связи с дисплеем «:4242». %1.").arg(instead));
    // The snapshot's relative file name resolves in the working directory, where no picture may be
    // left.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("mirelo.png"))));
}

void CommandLineTest::snapshotFailures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    // The missing folder's reason names that folder as an absolute native path, filled in for %1.
    QTest::newRow("a missing folder")
        << QStringLiteral("нет/mirelo.png") << QStringLiteral("папки «%1» нет");
    // 300 letters that take two bytes each in UTF-8, then .png.
    QTest::newRow("a name too long")
        << QString(300, u'я') + QStringLiteral(".png") << QStringLiteral("слишком длинное имя");
}

void CommandLineTest::snapshotFailures() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString path = dir.filePath(file);
    const Run r = run({QStringLiteral("--snapshot"), path}, QByteArray(), snapshotEnvironment(dir));
    // The message names the file as the system writes paths.
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    // Only a reason containing %1 gets the folder; the file itself is named with native
    // separators.
    QCOMPARE(r.err, QStringLiteral("Не удалось записать файл «%1»: %2.\n")
                        .arg(QDir::toNativeSeparators(path),
                             reason.contains(u"%1") ? reason.arg(folder) : reason));
    QCOMPARE(r.exitCode, 1);
}

// A snapshot over an old picture on a full disk leaves the old picture whole.
void CommandLineTest::snapshotOnFullDisk() {
    // The checks run only inside the full-disk setup; otherwise runInside is called and this call
    // returns.
    if (!FullDisk::inside()) {
        FullDisk::runInside();
        return;
    }
    QByteArray old("\x89PNG\r\n\x1a\n the picture saved before");
    // fillAfter is given the old picture's bytes for mirelo.png and must succeed before the
    // snapshot is tried.
    QVERIFY(FullDisk::fillAfter(QStringLiteral("mirelo.png"), old));
    const QString path = FullDisk::folder() + QStringLiteral("/mirelo.png");
    QTemporaryDir runtime;
    QVERIFY(QFile::setPermissions(runtime.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const Run r =
        run({QStringLiteral("--snapshot"), path}, QByteArray(), snapshotEnvironment(runtime));
    QCOMPARE(r.err,
             QStringLiteral("Не удалось записать файл «%1»: нет места на диске.\n").arg(path));
    QCOMPARE(r.exitCode, 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file must still hold exactly the old bytes, and the folder only the filler and the
    // picture, so no half-written or temporary file remains.
    QCOMPARE(file.readAll(), old);
    QCOMPARE(QDir(FullDisk::folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList({QStringLiteral("filler"), QStringLiteral("mirelo.png")}));
}

MIRELO_TEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
