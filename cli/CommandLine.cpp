#include "cli/CommandLine.h"

#include "calc/Calculation.h"
#include "calc/Errors.h"
#include "calc/LabResult.h"
#include "calc/PastedReadings.h"
#include "calc/ResultWriter.h"
#include "calc/Rules.h"
#include "calc/SystemErrors.h"
#include "calc/WorkFile.h"
#include "cli/IndirectOutput.h"
#include "cli/WorkOutput.h"
#include "platform/Platform.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTranslator>

#include <cerrno>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

// The parser's own words (usage line, section titles, its error messages; unknown options are
// reported by usageError() below) in Russian. They are few, and given here so that the
// command line needs neither Qt's catalogue (which the window loads, but a plain install may
// lack) nor anything above Qt Core.
class ParserTexts : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override {
        static const QHash<QByteArray, QString> texts{
            {"Usage: %1", QStringLiteral("Использование: %1")},
            {"[options]", QStringLiteral("[параметры]")},
            {"Options:", QStringLiteral("Параметры:")},
            {"Arguments:", QStringLiteral("Аргументы:")},
            {"Missing value after '%1'.", QStringLiteral("Нет значения после '%1'.")},
            {"Unexpected value after '%1'.", QStringLiteral("Лишнее значение после '%1'.")},
        };
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return QString();
        return texts.value(QByteArray(sourceText));
    }
};

// The standard streams that were closed when the program started. Each is opened on
// /dev/null at once, so that no file the program opens later takes its number and receives
// what was meant for the stream; a write to a closed output is still reported.
struct ClosedStreams {
    bool input = false;
    bool output = false;
};

ClosedStreams &closedStreams() {
    static ClosedStreams closed;
    return closed;
}

void holdClosedStreams() {
    Platform::holdClosedStandardStreams(&closedStreams().input, &closedStreams().output);
    Platform::reportClosedPipes();
}

// Writes `text` in UTF-8, whatever the locale says, and flushes it. 0 when all of it
// reached the stream, else the system's error code.
int write(std::FILE *stream, const QString &text) {
    if (stream == stdout && closedStreams().output)
        return EBADF;
    const QByteArray bytes = text.toUtf8();
    const auto size = static_cast<std::size_t>(bytes.size());
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size, stream) != size || std::fflush(stream) != 0) {
        const int code = errno != 0 ? Platform::writeErrorOf(errno) : EIO;
        std::clearerr(stream);
        return code;
    }
    return 0;
}

int fail(int code, const QString &message) {
    write(stderr, message + u'\n');
    return code;
}

// The result, the help or the version on standard output; a result that did not reach it
// is a failure of the run, reported on standard error.
int print(const QString &text) {
    const int error = write(stdout, text);
    if (error == 0)
        return Success;
    const QString reason =
        error == EBADF ? QStringLiteral("стандартный вывод закрыт") : SystemErrorText(error);
    return fail(Failure,
                QStringLiteral("Не удалось записать в стандартный вывод: %1.").arg(reason));
}

// The layouts of the three formats, in the writer's own names.
QString formatsHelp() {
    return QStringLiteral(
        "\nФорматы вывода:\n"
        "  text  строки «величина: значение», отклонения и строка результата — тексты окна.\n"
        "  tsv   для LibreOffice Calc или Excel с русскими настройками (десятичная запятая):\n"
        "        два блока с табуляциями через пустую строку, у каждого своя строка\n"
        "        заголовка и одно число столбцов: «n, x, deviation» и по строке на\n"
        "        показание; «quantity, value, label» и по строке на величину: probability,\n"
        "        mean, student, standard_error, absolute_error, relative_error, result.\n"
        "  json  объект с теми же именами: у каждой величины число (mean) и текст окна\n"
        "        (mean_text), у строки результата только текст (result_text); readings —\n"
        "        массив объектов number, reading, reading_text, deviation, deviation_text.\n"
        "        Число записано кратчайшим текстом, который читается обратно в то же\n"
        "        значение double; значение вне диапазона double — null.\n");
}

QString examples() {
    return QStringLiteral("\nПримеры:\n"
                          "  mirelo --calc --probability 0,95 12,31 12,35 12,29 12,33 12,30\n") +
           Platform::pipedReadingsExample() +
           QStringLiteral("  mirelo --indirect \"V = pi*D^2*h/4\" --value \"D = 12,32 +- 0,04\" "
                          "--value \"h = 30,12 +- 0,05\"\n") +
           QStringLiteral(
               "\nКоды выхода: 0 — расчёт выполнен, 1 — ошибка в показаниях или в расчёте, в\n"
               "файле работы, при чтении стандартного ввода или записи в стандартный вывод,\n"
               "2 — ошибка в параметрах.\n");
}

// A failure to read the readings: the run stops with it.
struct InputError {
    QString message;
};

// A line of standard input holds a reading unless it is only white space. Most such lines
// are ASCII and are skipped without being decoded.
bool isBlank(const std::string &line) {
    for (const char c : line) {
        if (c != ' ' && c != '\t' && c != '\v' && c != '\f')
            return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))
                .trimmed()
                .isEmpty();
    }
    return true;
}

QString tooMany() {
    return QStringLiteral("Нужно от %1 до %2 показаний, получено больше %2.")
        .arg(MinReadings)
        .arg(MaxReadings);
}

// The readings of standard input, one a line (a line ends at LF, CR or CRLF), as pasted into
// the table. Blank lines are skipped; an eleventh reading ends the reading at once. What is
// kept is one line being read and at most ten readings: the memory is bounded by the longest
// line (about 21 times it, with the readings in UTF-16, and a 64 KiB buffer), whatever the
// number of lines; the time is linear in the input.
QStringList readStandardInput() {
    if (closedStreams().input)
        throw InputError{
            QStringLiteral("Не удалось прочитать показания: стандартный ввод закрыт.")};
    QStringList readings;
    std::string line;
    const auto endLine = [&] {
        if (!isBlank(line)) {
            if (readings.size() == MaxReadings)
                throw InputError{tooMany()};
            readings << PastedReading(
                QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
        }
        line.clear();
    };
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            throw InputError{
                QStringLiteral("Не удалось прочитать показания из стандартного ввода: %1.")
                    .arg(code == EBADF ? QStringLiteral("стандартный ввод закрыт")
                                       : SystemErrorText(code))};
        }
        if (got == 0)
            break;
        const char *start = buffer;
        const char *const end = buffer + got;
        for (const char *p = start; p != end; ++p) {
            if (*p == '\n' || *p == '\r') {
                line.append(start, static_cast<std::size_t>(p - start));
                endLine();
                start = p + 1;
            }
        }
        line.append(start, static_cast<std::size_t>(end - start));
    }
    endLine();
    return readings;
}

QStringList readingsFrom(const QStringList &positional) {
    if (positional.isEmpty())
        return readStandardInput();
    // As typed into the table: a full stop is a comma.
    QStringList readings;
    for (QString reading : positional)
        readings << reading.replace(u'.', u',');
    return readings;
}

// The output in the chosen format; `lab` the lab result's fields after the calculation's.
QString output(const QString &format, const CalculationRecord &record,
               const QList<ResultField> &lab = {}) {
    if (format == u"tsv")
        return ResultsTsv(record, lab);
    if (format == u"json")
        return ResultsJson(record, lab);
    return ResultsText(record, lab);
}

int calculate(const QString &probabilityText, const QString &format, const QStringList &positional,
              const std::optional<LabInputs> &labInputs) {
    const int item = ProbabilityItem(probabilityText);
    if (item < 0)
        return fail(UsageError,
                    QStringLiteral("Неизвестная доверительная вероятность '%1': допустимы %2.")
                        .arg(ShownReading(probabilityText), QStringLiteral("0,90, 0,95 и 0,99")));
    QStringList readings;
    try {
        readings = readingsFrom(positional);
    } catch (const InputError &error) {
        return fail(Failure, error.message);
    }
    if (readings.size() > MaxReadings)
        return fail(Failure, tooMany());
    if (readings.size() < MinReadings)
        return fail(Failure, WithFullStop(ReadingCountMessage(readings.size())));
    // The window's table has a header row above the readings.
    const double student = StudentCoefficient(item, static_cast<int>(readings.size()) + 1);
    const Calculation c = Calculate(readings, student, Stage::Errors);
    try {
        c.rethrow();
    } catch (const std::exception &e) {
        return fail(Failure, WithFullStop(ShownMessage(e)));
    }
    const CalculationRecord record{readings, ProbabilityTexts().at(item), c};
    if (!labInputs)
        return print(output(format, record));
    LabInputs inputs = *labInputs;
    inputs.probabilityItem = item;
    try {
        return print(output(format, record, LabFields(LabResultOf(c, inputs))));
    } catch (const std::exception &e) {
        return fail(Failure, WithFullStop(ShownMessage(e)));
    }
}

// Every work file in turn: a damaged one is told on standard error and the others are still
// printed; the run then fails.
int calculateWorks(const QString &format, const QStringList &paths) {
    WorkListOutput output(format, paths.size());
    if (print(output.begin()) != Success)
        return Failure;
    bool damaged = false;
    for (const QString &path : paths) {
        Work work;
        try {
            work = ReadWorkFile(path);
        } catch (const std::exception &e) {
            fail(Failure, WithFullStop(ShownMessage(e)));
            damaged = true;
            continue;
        }
        if (print(output.work(path, work)) != Success)
            return Failure;
    }
    if (print(output.end()) != Success)
        return Failure;
    return damaged ? Failure : Success;
}

// An indirect quantity from its formula and the values of its quantities, all given.
int calculateIndirect(const QString &formula, const QStringList &values,
                      const QString &probabilityText, const QString &unit, const QString &format) {
    Work work;
    work.probabilityItem = ProbabilityItem(probabilityText);
    if (work.probabilityItem < 0)
        return fail(UsageError,
                    QStringLiteral("Неизвестная доверительная вероятность '%1': допустимы %2.")
                        .arg(ShownReading(probabilityText), QStringLiteral("0,90, 0,95 и 0,99")));
    for (const QString &value : values) {
        QString error;
        const Quantity quantity = ValueArgument(value, &error);
        if (!error.isEmpty())
            return fail(UsageError, error);
        if (work.indexOf(quantity.name) >= 0)
            return fail(UsageError, QStringLiteral("Величина «%1» задана в --value дважды.")
                                        .arg(ShownReading(quantity.name)));
        work.quantities << quantity;
    }
    const IndirectQuantity indirect{formula, unit};
    if (const std::optional<FormulaProblem> problem = CheckFormula(work, formula))
        return fail(UsageError, WithFullStop(problem->message));
    const IndirectResult result = IndirectResultOf(work, indirect);
    if (!result.reached)
        return fail(Failure, result.message);
    return print(IndirectOutput(format, result));
}

// Arguments before "--" that read as negative numbers: the parser takes them for options.
QStringList negativeReadings(const QStringList &arguments) {
    static const QRegularExpression negative(QStringLiteral("^-[0-9.,]"));
    QStringList found;
    for (qsizetype i = 1; i < arguments.size() && arguments.at(i) != u"--"; ++i) {
        if (negative.match(arguments.at(i)).hasMatch())
            found << arguments.at(i);
    }
    return found;
}

// The arguments without Qt's own choice of platform (-platform NAME), which the window's
// QApplication takes.
QStringList withoutQtArguments(QStringList arguments) {
    for (qsizetype i = 1; i + 1 < arguments.size() && arguments.at(i) != u"--";) {
        if (arguments.at(i) == u"-platform" || arguments.at(i) == u"--platform")
            arguments.remove(i, 2);
        else
            ++i;
    }
    return arguments;
}

// The parser's complaint, with the quoted names cut as readings are, and a hint when a
// negative reading was taken for options.
QString usageError(const QCommandLineParser &parser, const QStringList &arguments) {
    const QStringList negatives = negativeReadings(arguments);
    if (!negatives.isEmpty()) {
        static const QRegularExpression number(QStringLiteral("^[-+]?[0-9.,]"));
        QStringList readings;
        for (qsizetype i = 1; i < arguments.size() && arguments.at(i) != u"--"; ++i) {
            if (number.match(arguments.at(i)).hasMatch())
                readings << ShownReading(arguments.at(i));
        }
        return QStringLiteral("'%1' принято за параметр: отрицательные показания пишите после "
                              "--, например: mirelo --calc -- %2")
            .arg(ShownReading(negatives.first()), readings.join(u' '));
    }
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return parser.errorText();
    QStringList names;
    for (const QString &name : unknown)
        names << ShownReading(name);
    if (names.size() == 1)
        return QStringLiteral("Неизвестный параметр '%1'.").arg(names.first());
    return QStringLiteral("Неизвестные параметры: %1.").arg(names.join(QStringLiteral(", ")));
}

} // namespace

std::optional<int> RunCommandLine(int argc, char **argv) {
    // The window's own start stays as quick as it was.
    if (argc < 2)
        return std::nullopt;
    holdClosedStreams();
    int count = argc;
    const QCoreApplication app(count, argv);
    ParserTexts parserTexts;
    QCoreApplication::installTranslator(&parserTexts);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Mirelo — обработка результатов прямых измерений. Без параметров "
                       "открывает окно."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("показать эту справку и выйти"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("показать версию и выйти"));
    const QCommandLineOption calc(
        QStringLiteral("calc"),
        QStringLiteral("рассчитать без окна по тем же правилам и напечатать результаты"));
    const QCommandLineOption probability(
        QStringLiteral("probability"),
        QStringLiteral("доверительная вероятность для --calc и --indirect: 0,90, 0,95 или 0,99 "
                       "(можно с точкой: "
                       "0.95); по умолчанию %1")
            .arg(ProbabilityTexts().first()),
        QStringLiteral("вероятность"), ProbabilityTexts().first());
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral(
            "вид вывода --calc и --indirect: text (по умолчанию), tsv или json; см. «Форматы "
            "вывода» ниже"),
        QStringLiteral("формат"), QStringLiteral("text"));
    const QCommandLineOption snapshot(
        QStringLiteral("snapshot"),
        QStringLiteral("сохранить окно после демонстрационного расчёта в файл PNG и выйти"),
        QStringLiteral("файл"));
    const QCommandLineOption instrument(
        QStringLiteral("instrument"),
        QStringLiteral("погрешность прибора Δx пр: с ней --calc выводит итог — полную "
                       "погрешность, округлённый результат, ε в процентах и решение по шагам"),
        QStringLiteral("погрешность"));
    const QCommandLineOption accuracyClass(
        QStringLiteral("class"),
        QStringLiteral("класс точности прибора K, %, вместе с --limit: Δx пр = K · A / 100"),
        QStringLiteral("K"));
    const QCommandLineOption limit(QStringLiteral("limit"),
                                   QStringLiteral("предел измерений прибора A, вместе с --class"),
                                   QStringLiteral("A"));
    const QCommandLineOption name(QStringLiteral("name"),
                                  QStringLiteral("обозначение величины в итоге (по умолчанию x)"),
                                  QStringLiteral("имя"));
    const QCommandLineOption unit(QStringLiteral("unit"),
                                  QStringLiteral("единица величины в итоге, например мм"),
                                  QStringLiteral("единица"));
    const QCommandLineOption indirect(
        QStringLiteral("indirect"),
        QStringLiteral("рассчитать величину по формуле, например «V = π*D^2*h/4», её "
                       "погрешность и решение; см. «Косвенное измерение» ниже"),
        QStringLiteral("формула"));
    const QCommandLineOption value(
        QStringLiteral("value"),
        QStringLiteral("величина формулы --indirect: «D = 12,32 ± 0,04» (или «+-»); по "
                       "одному --value на величину"),
        QStringLiteral("величина"));
    parser.addOptions({help, version, calc, indirect, value, probability, format, instrument,
                       accuracyClass, limit, name, unit, snapshot});
    parser.addPositionalArgument(
        QStringLiteral("показания"),
        QStringLiteral("от %1 до %2 показаний для --calc, с запятой или точкой; отрицательные — "
                       "после --. Без них показания читаются из стандартного ввода, по одному "
                       "в строке. Или файлы работ *.mirelo (см. «Файлы работ»).")
            .arg(MinReadings)
            .arg(MaxReadings),
        QStringLiteral("[показание…]"));

    const QStringList arguments = withoutQtArguments(QCoreApplication::arguments());
    if (!parser.parse(arguments))
        return fail(UsageError, usageError(parser, arguments));
    // An empty value would otherwise quietly mean the option was not given.
    for (const QCommandLineOption *option :
         {&probability, &format, &snapshot, &instrument, &accuracyClass, &limit, &name, &unit,
          &indirect, &value}) {
        for (const QString &value : parser.values(*option)) {
            if (value.trimmed().isEmpty())
                return fail(UsageError, QStringLiteral("Пустое значение после '--%1'.")
                                            .arg(option->names().constLast()));
        }
    }
    if (parser.isSet(help))
        return print(parser.helpText() + formatsHelp() + WorkFilesHelp() + IndirectHelp() +
                     examples());
    if (parser.isSet(version))
        return print(QStringLiteral("Mirelo " MIRELO_VERSION "\n"));
    const QString formatName = parser.value(format);
    if (!QStringList{QStringLiteral("text"), QStringLiteral("tsv"), QStringLiteral("json")}
             .contains(formatName))
        return fail(UsageError,
                    QStringLiteral("Неизвестный формат '%1': допустимы text, tsv и json.")
                        .arg(ShownReading(formatName)));
    if (parser.isSet(indirect)) {
        for (const QCommandLineOption *option :
             {&calc, &snapshot, &instrument, &accuracyClass, &limit, &name}) {
            if (parser.isSet(*option))
                return fail(UsageError, QStringLiteral("--%1 не сочетается с --indirect.")
                                            .arg(option->names().constLast()));
        }
        if (!parser.positionalArguments().isEmpty())
            return fail(UsageError,
                        QStringLiteral("Величины формулы --indirect задаются через --value: "
                                       "'%1' лишнее.")
                            .arg(ShownReading(parser.positionalArguments().first())));
        return calculateIndirect(parser.value(indirect), parser.values(value),
                                 parser.value(probability), parser.value(unit).trimmed(),
                                 formatName);
    }
    if (parser.isSet(value))
        return fail(UsageError, QStringLiteral("--value задаёт величину формулы и действует "
                                               "только вместе с --indirect."));
    if (parser.isSet(calc)) {
        if (parser.isSet(snapshot))
            return fail(UsageError, QStringLiteral("--snapshot не сочетается с --calc."));
        if (HasWorkFiles(parser.positionalArguments())) {
            const QString error =
                WorkArgumentsError(parser.positionalArguments(), parser.optionNames());
            if (!error.isEmpty())
                return fail(UsageError, error);
            return calculateWorks(formatName, parser.positionalArguments());
        }
        std::optional<LabInputs> lab;
        if (parser.isSet(instrument) || parser.isSet(accuracyClass) || parser.isSet(limit) ||
            parser.isSet(name) || parser.isSet(unit)) {
            if (parser.isSet(instrument) && (parser.isSet(accuracyClass) || parser.isSet(limit)))
                return fail(UsageError,
                            QStringLiteral("Погрешность прибора задаётся одним способом: "
                                           "--instrument или --class с --limit."));
            if (parser.isSet(accuracyClass) != parser.isSet(limit))
                return fail(UsageError, QStringLiteral("Класс точности --class и предел "
                                                       "измерений --limit задаются вместе."));
            lab.emplace();
            if (parser.isSet(name) && !parser.value(name).trimmed().isEmpty())
                lab->name = parser.value(name).trimmed();
            lab->unit = parser.value(unit).trimmed();
            if (parser.isSet(accuracyClass)) {
                lab->instrument.form = InstrumentInput::ClassAndLimit;
                lab->instrument.accuracyClass = parser.value(accuracyClass);
                lab->instrument.limit = parser.value(limit);
            } else {
                lab->instrument.error = parser.value(instrument);
            }
        }
        return calculate(parser.value(probability), formatName, parser.positionalArguments(), lab);
    }
    if (parser.isSet(probability) || parser.isSet(format) || parser.isSet(instrument) ||
        parser.isSet(accuracyClass) || parser.isSet(limit) || parser.isSet(name) ||
        parser.isSet(unit) || !parser.positionalArguments().isEmpty())
        return fail(UsageError, QStringLiteral("Показания и параметры расчёта действуют только "
                                               "вместе с --calc."));
    // The window looks for the file in the argument after "--snapshot" itself.
    if (parser.isSet(snapshot) && !QCoreApplication::arguments().contains(u"--snapshot"))
        return fail(UsageError, QStringLiteral("Укажите файл после --snapshot через пробел."));
    return std::nullopt;
}
