// The command line of the real program, run as a process with no display at all: what it
// prints, where, and with which exit code; its digits against the window's rules.

#include "calc/Calculation.h"
#include "calc/Rules.h"
#include "support/Fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <tuple>

namespace {

const QStringList &Keys = Fixture::Keys;

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// No display of any kind: a window, or even a GUI application, could not start here.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

Run runProgram(const QString &program, const QStringList &arguments, const QByteArray &input,
               const QProcessEnvironment &environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted(30000))
        return result;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

Run run(const QStringList &arguments, const QByteArray &input = QByteArray(),
        const QProcessEnvironment &environment = withoutDisplay()) {
    return runProgram(QStringLiteral(MIRELO_PROGRAM), arguments, input, environment);
}

// A double written with the digits that tell every double apart: QCOMPARE on doubles would
// allow a difference.
QString exactly(double value) {
    return QString::number(value, 'g', 17);
}

QStringList lines(const QString &text) {
    QStringList split = text.split(u'\n');
    if (!split.isEmpty() && split.last().isEmpty())
        split.removeLast();
    return split;
}

// The text output for five readings: the six results, the deviations, the result line.
QStringList textLines(const QStringList &values, const QStringList &readings,
                      const QStringList &deviations) {
    QStringList out;
    for (int i = 0; i < Keys.size(); ++i)
        out << Keys.at(i) + QStringLiteral(": ") + values.at(i);
    out << QStringLiteral("Отклонения (x - <x>):");
    for (int i = 0; i < readings.size(); ++i)
        out << QStringLiteral("%1\t%2\t%3").arg(i + 1).arg(readings.at(i), deviations.at(i));
    return out << values.last();
}

const QStringList Readings{"12,31", "12,35", "12,29", "12,33", "12,30"};
const QStringList Deviations{"-0,006", "0,034", "-0,026", "0,014", "-0,016"};
const QStringList At95{"12,32", "2,776", "0,0108", "0,03", "0,0024", "x = 12,316 ± 0,03;   0,0024"};

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void runs_data();
    void runs();
    void json_data();
    void json();
    void help_data();
    void help();
    void matchesTheRules_data();
    void matchesTheRules();
    void snapshotOpensTheWindow();
};

void CommandLineTest::runs_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");

    const QStringList calc95{"--calc", "12,31", "12,35",         "12,29",
                             "12,33",  "12,30", "--probability", "0,95"};
    QTest::newRow("text: the window's digits at 0,95")
        << calc95 << QByteArray() << 0 << textLines(At95, Readings, Deviations) << QString();
    QTest::newRow("probability typed with a full stop")
        << QStringList{"--calc", "--probability", " 0.95 ", "12,31",
                       "12,35",  "12,29",         "12,33",  "12,30"}
        << QByteArray() << 0 << textLines(At95, Readings, Deviations) << QString();
    QTest::newRow("full stops in readings become commas")
        << QStringList{"--calc", "--probability=0,95", "12.31", "12.35", "12.29", "12.33", "12.30"}
        << QByteArray() << 0 << textLines(At95, Readings, Deviations) << QString();
    QTest::newRow("standard input as pasted: full stops, tabs, CRLF, trailing empty lines")
        << QStringList{"--calc", "--probability", "0,95"}
        << QByteArray("12.31\tfirst\r\n 12,35\n12.29\t\n12,33\n12.30\n\n\n") << 0
        << textLines(At95, Readings, Deviations) << QString();
    QTest::newRow("default probability is 0,90")
        << QStringList{"--calc", "12,31", "12,35", "12,29", "12,33", "12,30"} << QByteArray() << 0
        << textLines(
               {"12,32", "2,132", "0,0108", "0,023", "0,0019", "x = 12,316 ± 0,023;   0,0019"},
               Readings, Deviations)
        << QString();
    QTest::newRow("negative readings after --")
        << QStringList{"--calc", "--probability", "0,95",   "--",    "-12,31",
                       "-12,35", "-12,29",        "-12,33", "-12,30"}
        << QByteArray() << 0
        << textLines(
               {"-12,32", "2,776", "0,0108", "0,03", "0,0024", "x = -12,316 ± 0,03;   0,0024"},
               {"-12,31", "-12,35", "-12,29", "-12,33", "-12,30"},
               {"0,006", "-0,034", "0,026", "-0,014", "0,016"})
        << QString();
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

    const QStringList none;
    QTest::newRow("bad reading: the window's message")
        << QStringList{"--calc", "12,31", "12;35", "12,29"} << QByteArray() << 1 << none
        << QStringLiteral("'12;35' - неверное дробное значение.\n");
    QTest::newRow("inner empty line on standard input is an empty reading")
        << QStringList{"--calc"} << QByteArray("12,31\n\n12,29\n12,33\n") << 1 << none
        << QStringLiteral("'' - неверное дробное значение.\n");
    QTest::newRow("zero mean") << QStringList{"--calc", "--", "-1", "0", "1"} << QByteArray() << 1
                               << none << QStringLiteral("Нецелочисленное деление на ноль.\n");
    QTest::newRow("all zeros") << QStringList{"--calc", "0", "0", "0"} << QByteArray() << 1 << none
                               << QStringLiteral("Неверная операция с дробными числами.\n");
    QTest::newRow("two readings") << QStringList{"--calc", "1", "2"} << QByteArray() << 1 << none
                                  << QStringLiteral("Нужно от 3 до 10 показаний, получено 2.\n");
    QTest::newRow("eleven readings on standard input")
        << QStringList{"--calc"} << QByteArray("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n") << 1 << none
        << QStringLiteral("Нужно от 3 до 10 показаний, получено 11.\n");
    QTest::newRow("nothing on standard input")
        << QStringList{"--calc"} << QByteArray() << 1 << none
        << QStringLiteral("Нужно от 3 до 10 показаний, получено 0.\n");
    QTest::newRow("probability not in the list")
        << QStringList{"--calc", "--probability", "0,5", "1", "2", "3"} << QByteArray() << 1 << none
        << QStringLiteral("Выберите доверительную вероятность: 0,90, 0,95 или 0,99.\n");

    QTest::newRow("unknown option")
        << QStringList{"--calc", "--precision", "1", "2", "3"} << QByteArray() << 2 << none
        << QStringLiteral("Неизвестный параметр 'precision'.\n");
    QTest::newRow("negative reading before -- is an option")
        << QStringList{"--calc", "-1", "2", "3"} << QByteArray() << 2 << none
        << QStringLiteral("Неизвестный параметр '1'.\n");
    QTest::newRow("format without its value")
        << QStringList{"--calc", "1", "2", "3", "--format"} << QByteArray() << 2 << none
        << QStringLiteral("Нет значения после '--format'.\n");
    QTest::newRow("format not known")
        << QStringList{"--calc", "--format", "xml", "1", "2", "3"} << QByteArray() << 2 << none
        << QStringLiteral("Неизвестный формат 'xml': допустимы text, tsv и json.\n");
    QTest::newRow("probability without --calc")
        << QStringList{"--probability", "0,95"} << QByteArray() << 2 << none
        << QStringLiteral("Показания, --probability и --format действуют только вместе с "
                          "--calc.\n");
    QTest::newRow("readings without --calc")
        << QStringList{"1", "2", "3"} << QByteArray() << 2 << none
        << QStringLiteral("Показания, --probability и --format действуют только вместе с "
                          "--calc.\n");

    QTest::newRow("snapshot file joined with =")
        << QStringList{"--snapshot=mirelo.png"} << QByteArray() << 2 << none
        << QStringLiteral("Укажите файл после --snapshot через пробел.\n");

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
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const Run r = run(arguments, input, environment);
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject object = document.object();
    QCOMPARE(object.value("probability_text").toString(), probability);
    QCOMPARE(exactly(object.value("probability").toDouble()),
             exactly(probability.replace(u',', u'.').toDouble()));
    const QStringList fields{"mean",           "student",        "standard_error",
                             "absolute_error", "relative_error", "result"};
    QStringList shown;
    for (const QString &field : fields)
        shown << object.value(field + "_text").toString();
    QCOMPARE(shown, values);
    QStringList shownReadings;
    QStringList shownDeviations;
    for (const QJsonValue row : object.value("readings").toArray()) {
        shownReadings << row.toObject().value("reading_text").toString();
        shownDeviations << row.toObject().value("deviation_text").toString();
    }
    QCOMPARE(shownReadings, readings);
    QCOMPARE(shownDeviations, deviations);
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
    QVERIFY(r.out.startsWith(
        QStringLiteral("Использование: " MIRELO_PROGRAM " [параметры] [показание…]\n")));
    for (const char *expected :
         {"-h, --help", "-v, --version", "--calc", "--probability <вероятность>",
          "--format <формат>", "--snapshot <файл>", "показания", "Параметры:", "Аргументы:", "text",
          "tsv", "json", "LibreOffice Calc", "0,90, 0,95 или 0,99"})
        QVERIFY2(r.out.simplified().contains(QString::fromUtf8(expected)), expected);
    QVERIFY(r.out.simplified().contains(
        QStringLiteral("сохранить окно после демонстрационного расчёта в файл PNG и выйти")));
    for (const char *english : {"Usage", "Options", "Arguments", "Displays"})
        QVERIFY2(!r.out.contains(QString::fromLatin1(english)), english);

    // The examples work as printed.
    const qsizetype examples = r.out.indexOf(QStringLiteral("Примеры:\n"));
    QVERIFY(examples > 0);
    QStringList commands;
    for (const QString &line : lines(r.out.mid(examples))) {
        if (line.contains(QStringLiteral("mirelo ")))
            commands << line.trimmed();
    }
    QVERIFY(!commands.isEmpty());
    for (QString command : commands) {
        command.replace(QRegularExpression(QStringLiteral("\\bmirelo ")),
                        QStringLiteral(MIRELO_PROGRAM " "));
        const Run example = runProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command},
                                       QByteArray(), withoutDisplay());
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
    QRandomGenerator random(20261216);
    const QStringList probabilities{"0,90", "0,95", "0,99"};
    for (int set = 1; set <= 24; ++set) {
        const int count = random.bounded(3, 11);
        // A common magnitude and scatter, as repeated readings of one quantity have.
        const double centre = std::ldexp(random.generateDouble() + 0.5, random.bounded(-12, 14)) *
                              (random.bounded(4) == 0 ? -1 : 1);
        const int decimals = random.bounded(0, 7);
        QStringList readings;
        for (int i = 0; i < count; ++i) {
            const double value = centre * (1.0 + (random.generateDouble() - 0.5) / 20.0);
            readings << QString::number(value, 'f', decimals).replace(u'.', u',');
        }
        const int item = random.bounded(3);
        QTest::addRow("random %d: %d readings near %s, %s", set, count,
                      qPrintable(readings.first()), qPrintable(probabilities.at(item)))
            << probabilities.at(item) << item << readings;
    }
}

void CommandLineTest::matchesTheRules() {
    QFETCH(QString, probability);
    QFETCH(int, item);
    QFETCH(QStringList, readings);
    const Calculation c = Calculate(
        readings, StudentCoefficient(item, static_cast<int>(readings.size()) + 1), Stage::Errors);
    const Run r = run(
        QStringList{"--calc", "--format", "json", "--probability", probability, "--"} + readings);
    if (c.error) {
        QString message;
        try {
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

void CommandLineTest::snapshotOpensTheWindow() {
    // --snapshot belongs to the window: the command line lets it through.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mirelo.png"));
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Run r = run({QStringLiteral("--snapshot"), path}, QByteArray(), environment);
    QCOMPARE(r.exitCode, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(8), QByteArray("\x89PNG\r\n\x1a\n"));
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
