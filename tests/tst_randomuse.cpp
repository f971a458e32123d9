// A long random use of the real window: thousands of keystrokes, clicks, probability changes,
// whole series typed, mode toggles, resizes and help/about presses, as a user makes them
// (mouse clicks at screen positions, keys to whatever has the focus), with the invariants
// checked after every event:
//   - RowCount stays within 2..11; a hidden row keeps its texts and shows them again, except
//     that working mode, entered again, shows the readings it was left with (the work's);
//   - row numbers and headers stay; the result list keeps its title row and six keys;
//   - every error reaches the error box, captioned "Mirelo", and only from a command that can
//     fail; none escapes (an escaping exception would end the program);
//   - after every calculation, the result list, the deviation column, the caption, the
//     chart and the error box show what the exact-arithmetic model of the calculation
//     (tests/reference/calc_reference.py) gives for the readings and probability then shown;
//     where the model has the window write nothing, nothing it showed changes. The model
//     judges as the run goes; with MIRELO_RANDOMUSE_LOG (the Windows build under Wine) the
//     test writes what it saw to that log and the model judges it after the run;
//   - with the help or about document hidden every command is enabled, while one is shown
//     the five locked ones are not.
// The run is repeatable from its seed, printed first: MIRELO_RANDOMUSE_SEED=<n> replays it,
// MIRELO_RANDOMUSE_EVENTS=<n> sets its length. (Demonstration readings come from the
// program's clock-seeded source; a failure report shows the readings it saw.)

#include "chart/ChartSeries.h"
#include "support/ErrorRecorder.h"
#include "support/Fixtures.h"
#include "table/MeasurementGrid.h"
#include "widgets/ValueList.h"
#include "window/UInaccur.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <array>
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

const QStringList &Keys = Fixture::Keys;

// --- The reference model ------------------------------------------------------------------

// The model's interpreter and script; the Windows build reaches the model through its log.
#ifdef MIRELO_PYTHON
constexpr const char *Python = MIRELO_PYTHON, *Model = MIRELO_REFERENCE_MODEL;
#else
constexpr const char *Python = nullptr, *Model = nullptr;
#endif

// tests/reference/calc_reference.py, started once and told each calculation the window showed:
// a JSON line out, its verdict as a JSON line back. JSON keeps any text a cell can hold. Under
// Wine a Windows program cannot talk to a Linux one through pipes (Wine starts the model, but
// with /dev/null in their place): there the lines go to the log MIRELO_RANDOMUSE_LOG names,
// with every event besides, and ctest has the model judge the log after the run.
class ReferenceModel {
public:
    ~ReferenceModel() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool start(unsigned long long seed, QString &why) {
        if (const QString log = qEnvironmentVariable("MIRELO_RANDOMUSE_LOG"); !log.isEmpty()) {
            m_log.setFileName(log);
            if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                why = log + QStringLiteral(": ") + m_log.errorString();
                return false;
            }
            write({{QStringLiteral("seed"), QString::number(seed)}});
            return true;
        }
        if (!Python) {
            why = QStringLiteral("MIRELO_RANDOMUSE_LOG names no log for the model to judge "
                                 "(ctest runs this test through calc_reference.py --randomuse)");
            return false;
        }
        m_process.start(QString::fromUtf8(Python),
                        {QString::fromUtf8(Model), QStringLiteral("--serve")});
        if (!m_process.waitForStarted(AnswerTimeoutMs)) {
            why = m_process.errorString();
            return false;
        }
        return true;
    }

    // Whether the model judges as the run goes, rather than reading the log after it.
    bool live() const { return !m_log.isOpen(); }

    // Calculations go out as the run goes and the verdicts are read later, in order, so that
    // the model works beside the window rather than holding it up.
    void write(const QJsonObject &record) {
        const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
        if (live())
            m_process.write(line);
        else
            m_log.write(line);
    }

    // The log's last line tells the model that the run went to its end.
    bool finish(int events, QString &why) {
        if (live())
            return true;
        write({{QStringLiteral("finished"), events}});
        if (!m_log.flush() || m_log.error() != QFileDevice::NoError) {
            why = m_log.fileName() + QStringLiteral(": ") + m_log.errorString();
            return false;
        }
        return true;
    }

    bool answerReady() const { return m_process.canReadLine(); }

    // The verdict on the oldest calculation not yet judged: empty where it agrees.
    bool receive(QString &disagreement, QString &why) {
        // Bounded: a model that stops answering fails the run instead of hanging it.
        const QDeadlineTimer deadline(AnswerTimeoutMs);
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(int(deadline.remainingTime()))) {
                why = QStringLiteral("no answer (%1): %2")
                          .arg(m_process.errorString(),
                               QString::fromUtf8(m_process.readAllStandardError()));
                return false;
            }
        }
        const QByteArray line = m_process.readLine();
        QJsonParseError parseError;
        const QJsonObject answer = QJsonDocument::fromJson(line, &parseError).object();
        if (parseError.error != QJsonParseError::NoError) {
            why = QStringLiteral("an unreadable answer: ") + QString::fromUtf8(line);
            return false;
        }
        disagreement = answer[QStringLiteral("disagreement")].toString();
        return true;
    }

private:
    static constexpr int AnswerTimeoutMs = 60000;
    QProcess m_process;
    QFile m_log;
};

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
    bool working = false;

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
    // The cell being edited shows its editor's text, and a command uses that reading.
    for (const QLineEdit *editor : form.DatGrid->viewport()->findChildren<QLineEdit *>()) {
        if (editor->isVisible() && form.DatGrid->isEditing())
            s.cells[std::size_t(form.DatGrid->Row())][std::size_t(form.DatGrid->Col())] =
                editor->text();
    }
    for (std::size_t k = 0; k < std::size_t(Keys.size()); ++k)
        s.values[k] = form.ResList->Values(Keys[qsizetype(k)]);
    s.caption = form.LbResult->text();
    s.series1 = form.Series1->points();
    s.series2 = form.Series2->points();
    s.probabilityItem = form.Proba->currentIndex();
    s.probabilityText = form.Proba->currentText();
    s.helpShown = form.HelpRed->isVisible();
    s.working = form.demoCheck->isChecked();
    return s;
}

// A calculation as the model judges it: the readings and probability it was made from, the
// error box's text, whether all else the window showed stayed as it was, and what it shows.
QJsonObject calculationRecord(int event, const Shown &before, const Shown &after,
                              const QString &error) {
    const std::vector<QString> readings = after.readings();
    bool kept = after.values == before.values && after.caption == before.caption &&
                after.series1 == before.series1 && after.series2 == before.series2;
    QJsonArray texts, deviations, values;
    for (std::size_t r = 1; r <= readings.size(); ++r) {
        texts.append(readings[r - 1]);
        deviations.append(after.cells[r][2]);
        kept = kept && after.cells[r][2] == before.cells[r][2];
    }
    for (std::size_t k = 0; k < after.values.size(); ++k)
        values.append(QJsonArray{Keys[qsizetype(k)], after.values[k]});
    // QJsonDocument writes a double in its shortest exact form: the points exactly.
    const auto points = [](const QList<QPointF> &series) {
        QJsonArray xy;
        for (const QPointF &p : series)
            xy.append(QJsonArray{p.x(), p.y()});
        return xy;
    };
    return {{QStringLiteral("event"), event},
            {QStringLiteral("item"), after.probabilityItem},
            {QStringLiteral("readings"), texts},
            {QStringLiteral("error"), error},
            {QStringLiteral("kept"), kept},
            {QStringLiteral("values"), values},
            {QStringLiteral("deviations"), deviations},
            {QStringLiteral("caption"), after.caption},
            {QStringLiteral("series1"), points(after.series1)},
            {QStringLiteral("series2"), points(after.series2)}};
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
    bool verifyCalculation(const Shown &before, const Shown &after, int newErrors, bool refilled,
                           bool expected);
    // A calculation sent to the model, kept until its verdict comes.
    struct Pending {
        int event = 0;
        std::deque<QString> history;
        std::vector<QString> readings;
        bool error = false;
    };
    // Takes the verdicts that have come; with `wait`, all of them.
    bool settle(bool wait);
    bool failWith(const QString &what);
    bool failAt(int event, const std::vector<QString> &readings, const std::deque<QString> &events,
                const QString &what);

    std::unique_ptr<TMainForm> form;
    std::mt19937_64 random;
    std::deque<Action> queued;
    std::deque<QString> history; // the last events, for a failure report
    ErrorRecorder recorder;
    ReferenceModel model;
    std::deque<Pending> pending;
    QStringList &errors = recorder.texts;
    QStringList &captions = recorder.captions;
    std::array<std::array<QString, 3>, 11> hidden; // texts of rows beyond RowCount
    // The readings working mode was last left with, without the empty rows after them.
    std::vector<QString> workReadings;
    int eventIndex = 0;
    unsigned long long seed = DefaultSeed;
    int verifiedResults = 0, verifiedErrors = 0;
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
        Series,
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
    static const std::array<std::pair<Kind, double>, 16> kinds = {{
        {Type, 40},
        {Reading, 6},
        {Series, 1},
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
    case Series: {
        // A whole series as a student types it: Esc down to one row, readings close to one
        // value (below zero now and then, as a temperature below freezing), each closed with
        // Enter, the empty row Enter leaves dropped with Esc, then "Расчитать".
        for (int i = 0; i < 10; ++i)
            queued.push_back(key(Qt::Key_Escape, QStringLiteral("Esc")));
        const bool negative = std::bernoulli_distribution(0.4)(random);
        const int places = std::uniform_int_distribution<int>(0, 3)(random);
        const long long centre = std::uniform_int_distribution<long long>(1, 99999)(random);
        const int count = std::uniform_int_distribution<int>(3, 10)(random);
        for (int i = 0; i < count; ++i) {
            const long long spread = std::max(1LL, centre / 50);
            const long long units = std::max(
                0LL, centre + std::uniform_int_distribution<long long>(-spread, spread)(random));
            QString text = QString::number(units);
            if (places > 0) {
                text = text.rightJustified(places + 1, u'0');
                text.insert(text.size() - places, u',');
            }
            if (negative)
                text.prepend(u'-');
            queueTyping(text, QStringLiteral("type the series reading \"%1\", Enter:").arg(text));
            queued.push_back(key(Qt::Key_Return, QStringLiteral("Enter")));
        }
        queued.push_back(key(Qt::Key_Escape, QStringLiteral("Esc")));
        queued.push_back(
            clickButton(form->bbResult, QStringLiteral("click bbResult"), Command::Calculate));
        return clickCell();
    }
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
    return failAt(eventIndex, look(*form).readings(), history, what);
}

bool RandomUseTest::failAt(int event, const std::vector<QString> &readings,
                           const std::deque<QString> &events, const QString &what) {
    QStringList lines;
    lines << QStringLiteral("event %1 (seed %2): %3").arg(event).arg(seed).arg(what);
    lines << QStringLiteral("readings shown: %1").arg(quoted(readings));
    lines << QStringLiteral("last events:");
    for (const QString &h : events)
        lines << QStringLiteral("  ") + h;
    QTest::qFail(qPrintable(lines.join(u'\n')), __FILE__, __LINE__);
    return false;
}

bool RandomUseTest::verifyCalculation(const Shown &before, const Shown &after, int newErrors,
                                      bool refilled, bool expected) {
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

    model.write(calculationRecord(eventIndex, before, after, latest.value(0)));
    if (!model.live())
        return true;
    pending.push_back({eventIndex, history, after.readings(), !latest.isEmpty()});
    return settle(false);
}

bool RandomUseTest::settle(bool wait) {
    while (!pending.empty() && (wait || model.answerReady())) {
        QString disagreement, why;
        if (!model.receive(disagreement, why))
            return failWith(QStringLiteral("the reference model failed: ") + why);
        const Pending p = std::move(pending.front());
        pending.pop_front();
        if (!disagreement.isEmpty())
            return failAt(p.event, p.readings, p.history, disagreement);
        ++(p.error ? verifiedErrors : verifiedResults);
    }
    return true;
}

bool RandomUseTest::check(const Action &action, const Shown &before, const Shown &after,
                          int newErrors, bool refilled) {
    if (!form->isVisible())
        return failWith(QStringLiteral("the window closed"));
    if (after.rowCount < 2 || after.rowCount > 11)
        return failWith(QStringLiteral("RowCount is %1").arg(after.rowCount));

    if (before.working && !after.working) {
        workReadings = before.readings();
        while (!workReadings.empty() && workReadings.back().isEmpty())
            workReadings.pop_back();
    }
    const bool workShownAgain = !before.working && after.working && !workReadings.empty();
    const std::vector<QString> shownAgain = after.readings();
    if (workShownAgain && shownAgain != workReadings)
        return failWith(QStringLiteral("working mode came back with \"%1\", not the work's \"%2\"")
                            .arg(QStringList(shownAgain.begin(), shownAgain.end()).join(u' '),
                                 QStringList(workReadings.begin(), workReadings.end()).join(u' ')));
    // Texts of hidden rows: kept while hidden, shown again as they were.
    for (int row = 1; row < 11; ++row) {
        const bool wasHidden = row >= before.rowCount && !(workShownAgain && row < after.rowCount);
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
        return verifyCalculation(before, after, newErrors, refilled, due);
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
    QString why;
    QVERIFY2(model.start(seed, why), qPrintable(QStringLiteral("the reference model: ") + why));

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
        if (!model.live())
            model.write(
                {{QStringLiteral("event"), eventIndex}, {QStringLiteral("action"), action.name}});
        const qsizetype errorsBefore = errors.size();
        changed1.clear();
        action.run();
        if (QTest::currentTestFailed())
            return;
        QCoreApplication::processEvents();
        if (!settle(false))
            return;
        const Shown after = look(*form);
        // A change that leaves points is a refill; emptying the chart is not.
        const bool refilled = !changed1.isEmpty() && form->Series1->count() > 0;
        if (!check(action, before, after, int(errors.size() - errorsBefore), refilled))
            return;
        before = after;
    }
    if (!settle(true))
        return;
    QVERIFY2(model.finish(events, why), qPrintable(QStringLiteral("the log: ") + why));
    if (!model.live())
        return; // the model judges the log, and counts what it verified
    qInfo("random use: %d results and %d errors verified against the reference model",
          verifiedResults, verifiedErrors);
    // A run that never got a calculation checked would prove nothing.
    QVERIFY(verifiedResults > 0);
    QVERIFY(verifiedErrors > 0);
}

QTEST_MAIN(RandomUseTest)
#include "tst_randomuse.moc"
