#include "cli/CommandLine.h"

#include "calc/Calculation.h"
#include "calc/Errors.h"
#include "calc/PastedReadings.h"
#include "calc/ResultWriter.h"
#include "calc/Rules.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTranslator>

#include <cstdio>

namespace {

enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

// The parser's own words (usage line, section titles, its error messages) in Russian. They
// are few, and given here so that the command line needs neither Qt's catalogue (which the
// window loads, but a plain install may lack) nor anything above Qt Core.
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
            {"Unknown option '%1'.", QStringLiteral("Неизвестный параметр '%1'.")},
            {"Unknown options: %1.", QStringLiteral("Неизвестные параметры: %1.")},
            {"Missing value after '%1'.", QStringLiteral("Нет значения после '%1'.")},
            {"Unexpected value after '%1'.", QStringLiteral("Лишнее значение после '%1'.")},
        };
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return QString();
        return texts.value(QByteArray(sourceText));
    }
};

// Always UTF-8, whatever the locale says.
void write(std::FILE *stream, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

int fail(int code, const QString &message) {
    write(stderr, message + u'\n');
    return code;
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
    return QStringLiteral(
        "\nПримеры:\n"
        "  mirelo --calc --probability 0,95 12,31 12,35 12,29 12,33 12,30\n"
        "  printf '12.31\\n12.35\\n12.29\\n' | mirelo --calc --format json\n"
        "\nКоды выхода: 0 — расчёт выполнен, 1 — ошибка в показаниях или в расчёте,\n"
        "2 — ошибка в параметрах.\n");
}

QStringList readingsFrom(const QStringList &positional) {
    if (positional.isEmpty()) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return {};
        return PastedReadings(QString::fromUtf8(in.readAll()));
    }
    // As typed into the table: a full stop is a comma.
    QStringList readings;
    for (QString reading : positional)
        readings << reading.replace(u'.', u',');
    return readings;
}

int calculate(const QString &probabilityText, const QString &format,
              const QStringList &positional) {
    const int item = ProbabilityItem(probabilityText);
    if (item < 0)
        return fail(Failure, WithFullStop(QString::fromUtf8(ENoProbability().what())));
    const QStringList readings = readingsFrom(positional);
    if (readings.size() < MinReadings || readings.size() > MaxReadings)
        return fail(Failure, QStringLiteral("Нужно от %1 до %2 показаний, получено %3.")
                                 .arg(MinReadings)
                                 .arg(MaxReadings)
                                 .arg(readings.size()));
    // The window's table has a header row above the readings.
    const double student = StudentCoefficient(item, static_cast<int>(readings.size()) + 1);
    const Calculation c = Calculate(readings, student, Stage::Errors);
    try {
        c.rethrow();
    } catch (const std::exception &e) {
        return fail(Failure, WithFullStop(QString::fromUtf8(e.what())));
    }
    const CalculationRecord record{readings, ProbabilityTexts().at(item), c};
    if (format == u"tsv")
        write(stdout, ResultsTsv(record));
    else if (format == u"json")
        write(stdout, ResultsJson(record));
    else
        write(stdout, ResultsText(record));
    return Success;
}

} // namespace

std::optional<int> RunCommandLine(int argc, char **argv) {
    // The window's own start stays as quick as it was.
    if (argc < 2)
        return std::nullopt;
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
        QStringLiteral("доверительная вероятность для --calc: 0,90, 0,95 или 0,99 (можно с точкой: "
                       "0.95); по умолчанию %1")
            .arg(ProbabilityTexts().first()),
        QStringLiteral("вероятность"), ProbabilityTexts().first());
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("вид вывода --calc: text (по умолчанию), tsv или json; см. «Форматы "
                       "вывода» ниже"),
        QStringLiteral("формат"), QStringLiteral("text"));
    const QCommandLineOption snapshot(
        QStringLiteral("snapshot"),
        QStringLiteral("сохранить окно после демонстрационного расчёта в файл PNG и выйти"),
        QStringLiteral("файл"));
    parser.addOptions({help, version, calc, probability, format, snapshot});
    parser.addPositionalArgument(
        QStringLiteral("показания"),
        QStringLiteral("от %1 до %2 показаний для --calc, с запятой или точкой; отрицательные — "
                       "после --. Без них показания читаются из стандартного ввода, по одному "
                       "в строке.")
            .arg(MinReadings)
            .arg(MaxReadings),
        QStringLiteral("[показание…]"));

    if (!parser.parse(QCoreApplication::arguments()))
        return fail(UsageError, parser.errorText());
    if (parser.isSet(help)) {
        write(stdout, parser.helpText() + formatsHelp() + examples());
        return Success;
    }
    if (parser.isSet(version)) {
        write(stdout, QStringLiteral("Mirelo " MIRELO_VERSION "\n"));
        return Success;
    }
    const QString formatName = parser.value(format);
    if (!QStringList{QStringLiteral("text"), QStringLiteral("tsv"), QStringLiteral("json")}
             .contains(formatName))
        return fail(
            UsageError,
            QStringLiteral("Неизвестный формат '%1': допустимы text, tsv и json.").arg(formatName));
    if (parser.isSet(calc)) {
        if (parser.isSet(snapshot))
            return fail(UsageError, QStringLiteral("--snapshot не сочетается с --calc."));
        return calculate(parser.value(probability), formatName, parser.positionalArguments());
    }
    if (parser.isSet(probability) || parser.isSet(format) ||
        !parser.positionalArguments().isEmpty())
        return fail(UsageError, QStringLiteral("Показания, --probability и --format действуют "
                                               "только вместе с --calc."));
    // The window looks for the file in the argument after "--snapshot" itself.
    if (parser.isSet(snapshot) && !QCoreApplication::arguments().contains(u"--snapshot"))
        return fail(UsageError, QStringLiteral("Укажите файл после --snapshot через пробел."));
    return std::nullopt;
}
