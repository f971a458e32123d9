// A long random use of the real window: thousands of keystrokes, clicks, probability changes,
// mode toggles, resizes and help/about presses, as a user makes them (mouse clicks at screen
// positions, keys to whatever has the focus), with the invariants checked after every event:
//   - RowCount stays within 2..11; a hidden row keeps its texts and shows them again;
//   - row numbers and headers stay; the result list keeps its title row and six keys;
//   - every error reaches the error box, captioned "Mirelo", and only from a command that can
//     fail; none escapes (an escaping exception would end the program);
//   - after every calculation, the result list, the deviation column, the caption and the
//     chart agree with an independent recomputation from the readings then shown, and an
//     error is the one that recomputation predicts;
//   - with the help or about document hidden every command is enabled, while one is shown
//     the five locked ones are not.
// The run is repeatable from its seed, printed first: MIRELO_RANDOMUSE_SEED=<n> replays it,
// MIRELO_RANDOMUSE_EVENTS=<n> sets its length. (Demonstration readings come from the
// program's clock-seeded source; a failure report shows the readings it saw.)

#include "support/ErrorRecorder.h"
#include "support/Fixtures.h"
#include "table/MeasurementGrid.h"
#include "widgets/ValueList.h"
#include "window/UInaccur.h"

#include "chart/ChartSeries.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int DefaultEvents = 3000;
#else
constexpr int DefaultEvents = 12000;
#endif
constexpr unsigned long long DefaultSeed = 20240611;

const QString &KeyMean = Fixture::Keys[0];
const QString &KeyStudent = Fixture::Keys[1];
const QString &KeyDispersion = Fixture::Keys[2];
const QString &KeyAbsolute = Fixture::Keys[3];
const QString &KeyRelative = Fixture::Keys[4];
const QString &KeyResult = Fixture::Keys[5];
const QStringList &Keys = Fixture::Keys;

const QString ZeroDivideMessage = QStringLiteral("Нецелочисленное деление на ноль.");
const QString InvalidOpMessage = QStringLiteral("Неверная операция с дробными числами.");
const QString OverflowMessage = QStringLiteral("Нецелочисленное переполнение.");

QString conversionMessage(const QString &text) {
    return QStringLiteral("'") + text + QStringLiteral("' - неверное дробное значение.");
}

// --- The independent recomputation -------------------------------------------------------

// A reading as the reading rules see it. `exact` means the rules compute the correctly
// rounded value, the one strtold gives: at most 18 digits from the first non-zero one on, so
// that they accumulate exactly, and a power of ten up to 10^27, which is exact.
struct Reading {
    enum Kind { Invalid, Valid, Uncertain } kind = Invalid;
    bool exact = false;
    long double value = 0;
    long magnitude = -100000; // the value lies in [10^magnitude, 10^(magnitude + 1))
};

Reading readText(const QString &cell) {
    const std::string text = cell.toStdString();
    std::size_t i = 0;
    const std::size_t end = text.size();
    while (i < end && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string digits;
    long fractionDigits = 0;
    bool consumed = false;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits.push_back(text[i]);
        consumed = true;
    }
    if (i < end && text[i] == ',') {
        ++i;
        consumed = true;
        for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
            digits.push_back(text[i]);
            ++fractionDigits;
        }
    }
    Reading reading;
    if (!consumed)
        return reading;
    long exponent = 0;
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        while (i < end && text[i] >= '0' && text[i] <= '9' && exponent < 500)
            exponent = exponent * 10 + (text[i++] - '0');
        if (negativeExponent)
            exponent = -exponent;
    }
    while (i < end && text[i] == ' ')
        ++i;
    if (i != end)
        return reading;

    const long scale = exponent - fractionDigits;
    const std::size_t first = digits.find_first_not_of('0');
    const long significant = first == std::string::npos ? 0 : long(digits.size() - first);
    if (digits.size() > 100)
        return {Reading::Uncertain};
    if (significant > 0)
        reading.magnitude = significant - 1 + scale;
    if (reading.magnitude >= 4934)
        return reading; // beyond the extended range
    if (reading.magnitude >= 4929)
        return {Reading::Uncertain};
    reading.kind = Reading::Valid;
    reading.exact = significant == 0 || (significant <= 18 && scale >= -27 && scale <= 27);
    if (reading.exact) {
        const std::string canonical = std::string(negative ? "-" : "") +
                                      (significant ? digits.substr(first) : "0") + "e" +
                                      std::to_string(significant ? scale : 0);
        reading.value = std::strtold(canonical.c_str(), nullptr);
    }
    return reading;
}

// The general format with precision p, from the 18-digit expansion that printf makes.
QString formatGeneral(long double value, int precision) {
    const int p = std::clamp(precision, 2, 18);
    if (value == 0)
        return QStringLiteral("0");
    char expansion[64];
    std::snprintf(expansion, sizeof expansion, "%.17Le", std::fabs(value));
    std::string digits = std::string(1, expansion[0]) + std::string(expansion + 2, 17);
    int e = std::atoi(std::strchr(expansion, 'e') + 1) + 1;
    if (p < 18 && digits[std::size_t(p)] >= '5') {
        int k = p - 1;
        while (k >= 0 && digits[std::size_t(k)] == '9')
            digits[std::size_t(k--)] = '0';
        if (k < 0) {
            digits = "1";
            ++e;
        } else {
            ++digits[std::size_t(k)];
        }
    }
    digits.resize(std::min<std::size_t>(digits.size(), std::size_t(p)));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int k = int(digits.size());
    std::string out = value < 0 ? "-" : "";
    if (e > p || e < -3) {
        out += digits.substr(0, 1);
        if (k > 1)
            out += "," + digits.substr(1);
        out += "E" + std::to_string(e - 1);
    } else if (e <= 0) {
        out += "0," + std::string(std::size_t(-e), '0') + digits;
    } else if (k <= e) {
        out += digits + std::string(std::size_t(e - k), '0');
    } else {
        out += digits.substr(0, std::size_t(e)) + "," + digits.substr(std::size_t(e));
    }
    return QString::fromStdString(out);
}

double studentCoefficient(int item, int rowCount) {
    static const double table[8][3] = {
        {2.92, 4.303, 9.925},  {2.353, 3.182, 5.841}, {2.132, 2.776, 4.604}, {2.015, 2.571, 4.032},
        {1.943, 2.447, 3.707}, {1.895, 2.365, 3.499}, {1.86, 2.306, 3.355},  {1.833, 2.262, 3.25},
    };
    if (item < 0 || item > 2 || rowCount < 4 || rowCount > 11)
        return 2.92;
    return table[rowCount - 4][item];
}

// Rounds to double as the calculation does: a value beyond the double range is an overflow.
bool toDouble(long double x, double &out) {
    out = static_cast<double>(x);
    return std::isfinite(out);
}

struct Expected {
    enum Kind { Success, Failure, Unknown } kind = Unknown;
    QString error;                   // Failure
    bool partial = false;            // Failure after rows 1..4 and the deviations
    std::array<QString, 6> values;   // Success: all six; partial: rows 1..4
    std::vector<QString> deviations; // Success and partial
    std::vector<double> points;      // Success
    QString caption;                 // Success
};

Expected recompute(const std::vector<QString> &texts, int probabilityItem) {
    Expected x;
    const int n = int(texts.size());
    const int rowCount = n + 1;
    const auto fail = [&](const QString &message) {
        x.kind = Expected::Failure;
        x.error = message;
        return x;
    };
    // MiddleX reads and adds row by row: an overflow stops it before a later row is read.
    // A value the rules may not read exactly still settles the outcome when it is far from
    // the double range: below 10^301 no ten of them overflow, from 10^310 on one does.
    std::vector<long double> values;
    bool sumKnown = true;
    double sum = 0;
    for (const QString &text : texts) {
        const Reading r = readText(text);
        if (r.kind == Reading::Uncertain)
            return x;
        if (r.kind == Reading::Invalid)
            return fail(conversionMessage(text));
        if (r.magnitude >= 310)
            return fail(OverflowMessage);
        if (r.exact && sumKnown) {
            if (!toDouble(r.value + sum, sum))
                return fail(OverflowMessage);
        } else if (r.magnitude > 300) {
            return x;
        }
        sumKnown = sumKnown && r.exact;
        values.push_back(r.value);
    }
    if (!sumKnown)
        return x;

    int p = 3;
    for (const QString &text : texts) {
        int digits = 0;
        for (QChar c : text)
            digits += c >= u'0' && c <= u'9';
        p = std::max(p, digits);
    }
    double mean = 0;
    if (!toDouble(static_cast<long double>(sum) / n, mean))
        return fail(OverflowMessage);
    std::vector<double> deviations;
    for (long double v : values) {
        double d = 0;
        if (!toDouble(v - mean, d))
            return fail(OverflowMessage);
        deviations.push_back(d);
        x.deviations.push_back(formatGeneral(d, p + 1));
    }
    double sumSquares = 0;
    for (const QString &text : x.deviations) {
        const Reading d = readText(text);
        if (!d.exact)
            return Expected{}; // the rules and strtold may differ in the last bit here
        if (!toDouble(d.value * d.value + sumSquares, sumSquares))
            return fail(OverflowMessage);
    }
    double s = 0;
    if (!toDouble(
            std::sqrt(static_cast<long double>(sumSquares) / static_cast<long double>(n * (n - 1))),
            s))
        return fail(OverflowMessage);
    const double t = studentCoefficient(probabilityItem, rowCount);
    const long double a = static_cast<long double>(s) * t;
    x.values[0] = formatGeneral(mean, p);
    x.values[1] = formatGeneral(t, 15);
    x.values[2] = formatGeneral(s, p - 1);
    x.values[3] = formatGeneral(a, p - 2);
    if (mean == 0) {
        x.partial = true;
        return fail(a == 0 ? InvalidOpMessage : ZeroDivideMessage);
    }
    const long double r = a / std::fabs(static_cast<long double>(mean));
    x.values[4] = formatGeneral(r, p - 2);
    const QString tail = formatGeneral(mean, p + 1) + QStringLiteral(" ± ") + x.values[3];
    x.values[5] = QStringLiteral("x = ") + tail + QStringLiteral(";   ") + x.values[4];
    x.caption = QStringLiteral("Результат: X = ") + tail + QStringLiteral(";  ") + x.values[4];
    x.points = deviations;
    x.kind = Expected::Success;
    return x;
}

// --- What the window shows -----------------------------------------------------------------

struct Shown {
    int rowCount = 0;
    std::array<std::array<QString, 3>, 11> cells;
    std::array<QString, 6> values;
    QString caption;
    QList<QPointF> series1, series2;
    int probabilityItem = -1;
    QString probabilityText;
    bool helpShown = false;

    std::vector<QString> readings() const {
        std::vector<QString> r;
        for (int row = 1; row < rowCount; ++row)
            r.push_back(cells[std::size_t(row)][1]);
        return r;
    }
};

Shown look(const TMainForm &form) {
    Shown s;
    s.rowCount = form.DatGrid->RowCount();
    for (int row = 0; row < 11; ++row) {
        for (int col = 0; col < 3; ++col)
            s.cells[std::size_t(row)][std::size_t(col)] = form.DatGrid->Cells(col, row);
    }
    for (std::size_t k = 0; k < std::size_t(Keys.size()); ++k)
        s.values[k] = form.ResList->Values(Keys[qsizetype(k)]);
    s.caption = form.LbResult->text();
    s.series1 = form.Series1->points();
    s.series2 = form.Series2->points();
    s.probabilityItem = form.Proba->currentIndex();
    s.probabilityText = form.Proba->currentText();
    s.helpShown = form.HelpRed->isVisible();
    return s;
}

QString quoted(const std::vector<QString> &texts) {
    QStringList parts;
    for (const QString &t : texts)
        parts << QStringLiteral("\"%1\"").arg(t);
    return parts.join(QStringLiteral(", "));
}

} // namespace

class RandomUseTest : public QObject {
    Q_OBJECT
private slots:
    void randomUse();

private:
    // What a click is meant to do, for the checks that depend on it.
    enum class Command { Other, Calculate, Document };
    struct Action {
        QString name;
        std::function<void()> run;
        Command command = Command::Other;
    };

    Action nextAction();
    void queueTyping(const QString &text, const QString &why);
    Action key(Qt::Key key, const QString &name, Qt::KeyboardModifiers modifiers = {});
    Action character(QChar ch);
    Action click(QWidget *widget, QPoint at, const QString &name, Command command = Command::Other);
    Action clickButton(QToolButton *button, const QString &name, Command command = Command::Other);
    Action clickDemoCheck();
    Action clickCell();
    Action clickProbability();
    Action resize();

    // Checks everything after one event; returns false (having failed) on a broken invariant.
    bool check(const Action &action, const Shown &before, const Shown &after, int newErrors,
               bool refilled);
    bool verifyCalculation(const Shown &after, int newErrors, bool refilled, bool expected);
    bool failWith(const QString &what);

    std::unique_ptr<TMainForm> form;
    std::mt19937_64 random;
    std::deque<Action> queued;
    std::deque<QString> history; // the last events, for a failure report
    ErrorRecorder recorder;
    QStringList &errors = recorder.texts;
    QStringList &captions = recorder.captions;
    std::array<std::array<QString, 3>, 11> hidden; // texts of rows beyond RowCount
    int eventIndex = 0;
    unsigned long long seed = DefaultSeed;
    int verifiedResults = 0, verifiedErrors = 0, unverified = 0;
};

RandomUseTest::Action RandomUseTest::key(Qt::Key k, const QString &name,
                                         Qt::KeyboardModifiers modifiers) {
    return {name, [this, k, modifiers] { QTest::keyClick(form->windowHandle(), k, modifiers); }};
}

RandomUseTest::Action RandomUseTest::character(QChar ch) {
    return {QStringLiteral("type '%1'").arg(ch), [this, ch] {
                // keyClick maps ASCII to its key code; other letters go as text.
                if (ch.unicode() < 0x80)
                    QTest::keyClick(form->windowHandle(), ch.toLatin1());
                else
                    QTest::sendKeyEvent(QTest::Click, form->windowHandle(), Qt::Key_unknown,
                                        QString(ch), {});
            }};
}

RandomUseTest::Action RandomUseTest::click(QWidget *widget, QPoint at, const QString &name,
                                           Command command) {
    return {name,
            [this, widget, at] {
                QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                                  widget->mapTo(form.get(), at));
            },
            command};
}

RandomUseTest::Action RandomUseTest::clickButton(QToolButton *button, const QString &name,
                                                 Command command) {
    return click(button, button->rect().center(), name, command);
}

RandomUseTest::Action RandomUseTest::clickDemoCheck() {
    QStyleOptionButton option;
    option.initFrom(form->demoCheck);
    const QRect box = form->demoCheck->style()->subElementRect(QStyle::SE_CheckBoxIndicator,
                                                               &option, form->demoCheck);
    return click(form->demoCheck, box.center(), QStringLiteral("click demoCheck"));
}

RandomUseTest::Action RandomUseTest::clickCell() {
    MeasurementGrid *grid = form->DatGrid;
    const int row = std::uniform_int_distribution<int>(1, grid->RowCount() - 1)(random);
    const int col = std::discrete_distribution<int>({1, 8, 2})(random);
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
    return click(grid->viewport(), cell.center(),
                 QStringLiteral("click cell (%1, %2)").arg(col).arg(row));
}

RandomUseTest::Action RandomUseTest::clickProbability() {
    return click(form->Proba, QPoint(8, form->Proba->height() / 2),
                 QStringLiteral("click into Proba"));
}

RandomUseTest::Action RandomUseTest::resize() {
    const int w = std::uniform_int_distribution<int>(720, 1100)(random);
    const int h = std::uniform_int_distribution<int>(400, 760)(random);
    return {QStringLiteral("resize to %1 x %2").arg(w).arg(h), [this, w, h] {
                form->resize(w, h);
                QCoreApplication::processEvents();
            }};
}

void RandomUseTest::queueTyping(const QString &text, const QString &why) {
    queued.push_back({why, [] {}});
    for (QChar ch : text)
        queued.push_back(character(ch));
}

RandomUseTest::Action RandomUseTest::nextAction() {
    if (!queued.empty()) {
        Action a = queued.front();
        queued.pop_front();
        return a;
    }
    // A user reads the help or about text for a while, then closes it with its button.
    if (form->HelpRed->isVisible() && std::bernoulli_distribution(0.12)(random)) {
        if (form->bbHelp->isEnabled())
            return clickButton(form->bbHelp, QStringLiteral("click bbHelp (closing)"),
                               Command::Document);
        return clickButton(form->bbAbout, QStringLiteral("click bbAbout (closing)"),
                           Command::Document);
    }
    // Mostly digits and commas, as readings are typed; letters, full stops, signs, exponents
    // and spaces as slips of the hand.
    static const QString typed = QStringLiteral("0123456789012345678901234567890123456789"
                                                ",,,,,,,,...--+ EEeqQжЖёx");
    enum Kind {
        Type,
        Reading,
        Enter,
        Esc,
        Navigate,
        Cell,
        Result,
        Update,
        Help,
        About,
        Demo,
        Probability,
        ProbabilityItemTyped,
        ProbabilityKey,
        Resize
    };
    // How often each kind of action comes, relative to the others.
    static const std::array<std::pair<Kind, double>, 15> kinds = {{
        {Type, 40},
        {Reading, 6},
        {Enter, 8},
        {Esc, 5},
        {Navigate, 5},
        {Cell, 7},
        {Result, 8},
        {Update, 2},
        {Help, 1.5},
        {About, 1.5},
        {Demo, 2},
        {Probability, 2},
        {ProbabilityItemTyped, 1.5},
        {ProbabilityKey, 3},
        {Resize, 1},
    }};
    std::vector<double> weights;
    for (const auto &kind : kinds)
        weights.push_back(kind.second);
    const std::size_t chosen =
        std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(random);
    switch (kinds[chosen].first) {
    case Type:
        return character(
            typed[std::uniform_int_distribution<int>(0, int(typed.size()) - 1)(random)]);
    case Enter:
        return key(Qt::Key_Return, QStringLiteral("Enter"));
    case Esc:
        return key(Qt::Key_Escape, QStringLiteral("Esc"));
    case Navigate: {
        static const std::array<std::pair<Qt::Key, const char *>, 9> keys = {{
            {Qt::Key_Up, "Up"},
            {Qt::Key_Down, "Down"},
            {Qt::Key_Left, "Left"},
            {Qt::Key_Right, "Right"},
            {Qt::Key_Tab, "Tab"},
            {Qt::Key_Backtab, "Backtab"},
            {Qt::Key_Backspace, "Backspace"},
            {Qt::Key_Delete, "Delete"},
            {Qt::Key_F2, "F2"},
        }};
        const auto &[k, name] = keys[std::uniform_int_distribution<std::size_t>(0, 8)(random)];
        return key(k, QString::fromLatin1(name));
    }
    case Cell:
        return clickCell();
    case Result:
        return clickButton(form->bbResult, QStringLiteral("click bbResult"), Command::Calculate);
    case Update:
        return clickButton(form->bbUpdate, QStringLiteral("click bbUpdate"));
    case Help:
        return clickButton(form->bbHelp, QStringLiteral("click bbHelp"), Command::Document);
    case About:
        return clickButton(form->bbAbout, QStringLiteral("click bbAbout"), Command::Document);
    case Demo:
        return clickDemoCheck();
    case Probability:
        return clickProbability();
    case ProbabilityItemTyped: {
        static const std::array<const char *, 7> texts = {"0,90", "0,95", "0,99", "0.95",
                                                          "0,9",  "0,97", "1"};
        const QString text =
            QString::fromLatin1(texts[std::uniform_int_distribution<std::size_t>(0, 6)(random)]);
        queued.push_back(key(Qt::Key_A, QStringLiteral("Ctrl+A"), Qt::ControlModifier));
        queueTyping(text, QStringLiteral("type \"%1\" into Proba:").arg(text));
        return clickProbability();
    }
    case ProbabilityKey: {
        const bool up = std::bernoulli_distribution(0.5)(random);
        queued.push_back(up ? key(Qt::Key_Up, QStringLiteral("Up"))
                            : key(Qt::Key_Down, QStringLiteral("Down")));
        return clickProbability();
    }
    case Resize:
        return resize();
    case Reading: {
        // A reading as users type it: a sign now and then, digits, a comma, an exponent.
        const auto digits = [&](int from, int to) {
            QString d;
            for (int i = std::uniform_int_distribution<int>(from, to)(random); i > 0; --i)
                d += QChar(u'0' + std::uniform_int_distribution<int>(0, 9)(random));
            return d;
        };
        QString text;
        if (std::bernoulli_distribution(0.15)(random))
            text += u'-';
        text += digits(1, 3);
        if (std::bernoulli_distribution(0.7)(random))
            text += QStringLiteral(",") + digits(1, 4);
        if (std::bernoulli_distribution(0.05)(random))
            text += QStringLiteral("E-") + digits(1, 1);
        queueTyping(text, QStringLiteral("type the reading \"%1\", Enter:").arg(text));
        queued.push_back(key(Qt::Key_Return, QStringLiteral("Enter")));
        return nextAction();
    }
    }
    return resize();
}

bool RandomUseTest::failWith(const QString &what) {
    QStringList lines;
    lines << QStringLiteral("event %1 (seed %2): %3").arg(eventIndex).arg(seed).arg(what);
    lines << QStringLiteral("readings shown: %1").arg(quoted(look(*form).readings()));
    lines << QStringLiteral("last events:");
    for (const QString &h : history)
        lines << QStringLiteral("  ") + h;
    QTest::qFail(qPrintable(lines.join(u'\n')), __FILE__, __LINE__);
    return false;
}

bool RandomUseTest::verifyCalculation(const Shown &after, int newErrors, bool refilled,
                                      bool expected) {
    const QStringList latest = errors.mid(errors.size() - newErrors);
    if (!refilled && latest.isEmpty()) {
        if (expected)
            return failWith(QStringLiteral("a calculation was due but nothing happened"));
        return true;
    }
    if (refilled && !latest.isEmpty())
        return failWith(QStringLiteral("the chart was refilled and yet an error was shown: ") +
                        latest.join(u'|'));
    if (latest.size() > 1)
        return failWith(QStringLiteral("one command showed several errors: ") + latest.join(u'|'));

    const std::vector<QString> readings = after.readings();
    const bool noItem = after.probabilityItem < 0 || after.probabilityItem > 2;
    if (noItem && !refilled) {
        // Without a probability chosen the program may refuse to calculate, with a message.
        ++verifiedErrors;
        return true;
    }
    const Expected x = recompute(readings, after.probabilityItem);
    if (x.kind == Expected::Unknown) {
        ++unverified;
        const QString error = latest.value(0);
        const bool plausible = refilled || error == OverflowMessage || error == ZeroDivideMessage ||
                               error == InvalidOpMessage ||
                               std::any_of(readings.begin(), readings.end(), [&](const QString &t) {
                                   return error == conversionMessage(t);
                               });
        return plausible || failWith(QStringLiteral("an unexpected error: ") + error);
    }
    if (x.kind == Expected::Failure) {
        if (refilled)
            return failWith(QStringLiteral("calculated, but the readings should give: ") + x.error);
        if (latest.first() != x.error)
            return failWith(QStringLiteral("the error box showed \"%1\", expected \"%2\"")
                                .arg(latest.first(), x.error));
        if (x.partial) {
            for (int k = 0; k < 4; ++k) {
                if (after.values[std::size_t(k)] != x.values[std::size_t(k)])
                    return failWith(QStringLiteral("after \"%1\" row \"%2\" shows \"%3\", "
                                                   "expected \"%4\"")
                                        .arg(x.error, Keys[std::size_t(k)],
                                             after.values[std::size_t(k)],
                                             x.values[std::size_t(k)]));
            }
            for (std::size_t r = 0; r < x.deviations.size(); ++r) {
                if (after.cells[r + 1][2] != x.deviations[r])
                    return failWith(QStringLiteral("after \"%1\" deviation %2 is \"%3\", "
                                                   "expected \"%4\"")
                                        .arg(x.error)
                                        .arg(r + 1)
                                        .arg(after.cells[r + 1][2], x.deviations[r]));
            }
        }
        ++verifiedErrors;
        return true;
    }
    if (!latest.isEmpty())
        return failWith(QStringLiteral("the readings calculate, but the box showed: ") +
                        latest.first());
    for (std::size_t k = 0; k < std::size_t(Keys.size()); ++k) {
        if (after.values[k] != x.values[k])
            return failWith(QStringLiteral("row \"%1\" shows \"%2\", expected \"%3\"")
                                .arg(Keys[k], after.values[k], x.values[k]));
    }
    for (std::size_t r = 0; r < x.deviations.size(); ++r) {
        if (after.cells[r + 1][2] != x.deviations[r])
            return failWith(QStringLiteral("deviation %1 is \"%2\", expected \"%3\"")
                                .arg(r + 1)
                                .arg(after.cells[r + 1][2], x.deviations[r]));
    }
    if (after.caption != x.caption)
        return failWith(
            QStringLiteral("the caption is \"%1\", expected \"%2\"").arg(after.caption, x.caption));
    const int n = int(x.points.size());
    if (after.series1.size() != n || after.series2.size() != n)
        return failWith(QStringLiteral("the chart has %1 and %2 points, expected %3 each")
                            .arg(after.series1.size())
                            .arg(after.series2.size())
                            .arg(n));
    for (int i = 0; i < n; ++i) {
        if (after.series1[i] != QPointF(i, x.points[std::size_t(i)]) ||
            after.series2[i] != QPointF(i, 0))
            return failWith(QStringLiteral("chart point %1 is (%2, %3) / (%4, %5), expected "
                                           "(%1, %6) / (%1, 0)")
                                .arg(i)
                                .arg(after.series1[i].x())
                                .arg(after.series1[i].y(), 0, 'g', 17)
                                .arg(after.series2[i].x())
                                .arg(after.series2[i].y())
                                .arg(x.points[std::size_t(i)], 0, 'g', 17));
    }
    ++verifiedResults;
    return true;
}

bool RandomUseTest::check(const Action &action, const Shown &before, const Shown &after,
                          int newErrors, bool refilled) {
    if (!form->isVisible())
        return failWith(QStringLiteral("the window closed"));
    if (after.rowCount < 2 || after.rowCount > 11)
        return failWith(QStringLiteral("RowCount is %1").arg(after.rowCount));

    // Texts of hidden rows: kept while hidden, shown again as they were.
    for (int row = 1; row < 11; ++row) {
        const bool wasHidden = row >= before.rowCount;
        const bool isHidden = row >= after.rowCount;
        const auto &cells = after.cells[std::size_t(row)];
        if (wasHidden && cells != hidden[std::size_t(row)])
            return failWith(QStringLiteral("row %1, hidden %2, changed from \"%3\" \"%4\" to "
                                           "\"%5\" \"%6\"")
                                .arg(row)
                                .arg(isHidden ? QStringLiteral("still") : QStringLiteral("before"))
                                .arg(hidden[std::size_t(row)][1], hidden[std::size_t(row)][2],
                                     cells[1], cells[2]));
        if (isHidden)
            hidden[std::size_t(row)] = cells;
        if (cells[0] != QString::number(row))
            return failWith(QStringLiteral("row %1 is numbered \"%2\"").arg(row).arg(cells[0]));
    }
    const std::array<QString, 3> headers = {QStringLiteral("№ опыта"), QStringLiteral(" х "),
                                            QStringLiteral("  x - <x>  ")};
    if (after.cells[0] != headers)
        return failWith(QStringLiteral("the headers changed"));

    if (form->ResList->RowCount() != 7)
        return failWith(
            QStringLiteral("the result list has %1 rows").arg(form->ResList->RowCount()));
    for (int row = 1; row <= 6; ++row) {
        if (form->ResList->Keys(row) != Keys[std::size_t(row - 1)])
            return failWith(QStringLiteral("result row %1 has the key \"%2\"")
                                .arg(row)
                                .arg(form->ResList->Keys(row)));
    }
    const bool working = form->demoCheck->isChecked();
    if (form->demoCheck->text() !=
        (working ? QStringLiteral("Рабочий режим") : QStringLiteral("Деморежим")))
        return failWith(QStringLiteral("the check box reads \"%1\"").arg(form->demoCheck->text()));

    // The locks of the help and about panel.
    const std::array<QWidget *, 5> locked = {form->demoCheck, form->bbClose, form->bbResult,
                                             form->bbUpdate, form->Proba};
    const bool anyLocked =
        std::any_of(locked.begin(), locked.end(), [](QWidget *w) { return !w->isEnabled(); });
    const bool allLocked =
        std::all_of(locked.begin(), locked.end(), [](QWidget *w) { return !w->isEnabled(); });
    if (after.helpShown) {
        if (!allLocked || form->bbHelp->isEnabled() == form->bbAbout->isEnabled())
            return failWith(QStringLiteral("a document is shown but the commands are not locked"));
    } else if (anyLocked || !form->bbHelp->isEnabled() || !form->bbAbout->isEnabled()) {
        return failWith(QStringLiteral("no document is shown but a command is disabled"));
    }

    // Errors: captioned with the title, and only from commands that can fail.
    for (const QString &caption : captions.mid(captions.size() - newErrors)) {
        if (caption != QStringLiteral("Mirelo"))
            return failWith(QStringLiteral("an error box captioned \"%1\"").arg(caption));
    }
    const bool probabilityChanged = before.probabilityItem != after.probabilityItem ||
                                    before.probabilityText != after.probabilityText;
    const bool calculate = action.command == Command::Calculate;
    if (calculate && !probabilityChanged && after.rowCount < 4) {
        // Fewer than three readings: the command changes nothing and says nothing.
        if (newErrors > 0 || refilled || after.cells != before.cells ||
            after.values != before.values || after.caption != before.caption ||
            after.series1 != before.series1)
            return failWith(QStringLiteral("fewer than three readings, yet something changed"));
        return true;
    }
    // "Расчитать" while it is enabled, or a new probability chosen, must calculate.
    const bool due =
        after.rowCount >= 4 &&
        ((calculate && !before.helpShown) ||
         (probabilityChanged && after.probabilityItem >= 0 && after.probabilityItem <= 2));
    if (calculate || probabilityChanged || refilled)
        return verifyCalculation(after, newErrors, refilled, due);
    if (newErrors > 0 && action.command != Command::Document)
        return failWith(
            QStringLiteral("\"%1\" showed an error: %2").arg(action.name, errors.last()));
    return true;
}

void RandomUseTest::randomUse() {
    if (const char *s = std::getenv("MIRELO_RANDOMUSE_SEED"))
        seed = std::strtoull(s, nullptr, 10);
    int events = DefaultEvents;
    if (const char *e = std::getenv("MIRELO_RANDOMUSE_EVENTS"))
        events = std::atoi(e);
    qInfo("random use: seed %llu, %d events (MIRELO_RANDOMUSE_SEED / _EVENTS to change)", seed,
          events);
    random.seed(seed);

    form = std::make_unique<TMainForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Focus needs the active window; without a window manager nobody else activates it.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));

    Shown before = look(*form);
    for (int row = before.rowCount; row < 11; ++row)
        hidden[std::size_t(row)] = before.cells[std::size_t(row)];
    QSignalSpy changed1(form->Series1, &ChartSeries::changed);

    for (eventIndex = 0; eventIndex < events; ++eventIndex) {
        const Action action = nextAction();
        history.push_back(QString::number(eventIndex) + QStringLiteral(": ") + action.name);
        if (history.size() > 25)
            history.pop_front();
        const qsizetype errorsBefore = errors.size();
        changed1.clear();
        action.run();
        if (QTest::currentTestFailed())
            return;
        QCoreApplication::processEvents();
        const Shown after = look(*form);
        // A change that leaves points is a refill; emptying the chart is not.
        const bool refilled = !changed1.isEmpty() && form->Series1->count() > 0;
        if (!check(action, before, after, int(errors.size() - errorsBefore), refilled))
            return;
        before = after;
    }
    qInfo("random use: %d results and %d errors verified against the recomputation, %d "
          "calculations with readings beyond exact reading left unverified",
          verifiedResults, verifiedErrors, unverified);
    // A run that never got a calculation checked would prove nothing.
    QVERIFY(verifiedResults > 0);
    QVERIFY(verifiedErrors > 0);
}

QTEST_MAIN(RandomUseTest)
#include "tst_randomuse.moc"
