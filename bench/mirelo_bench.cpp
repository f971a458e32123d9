// `make bench`: the program's start-up beside a bare Qt window, one calculation, the number
// texts beside the C library, a formula of ten quantities and thirty work files beside one
// calculation and one work file, and the help document. Prints one plain table.

#include "calc/Calculation.h"
#include "calc/DecimalText.h"
#include "calc/FormulaDerivative.h"
#include "calc/FormulaEval.h"
#include "calc/FormulaParser.h"
#include "calc/IndirectResult.h"
#include "calc/Rules.h"
#include "calc/Work.h"
#include "chart/DeviationChart.h"
#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "widgets/ValueList.h"
#include "window/ItogPanel.h"
#include "window/UInaccur.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Each of the three probes runs this many times after its one warm-up run. The count is odd, so
// median() returns a real sample, the 16th of the sorted 31, not an average of two.
constexpr int StartupRuns = 31;

// Keeps the compiler from dropping a computation whose result nobody reads.
template <class T> void keep(const T &value) {
    // The "m" input makes the compiler assume the value is read from memory, and the "memory"
    // clobber keeps it from moving or merging stores around this point. Either way, the
    // computation that produced the value has to be kept.
    asm volatile("" : : "m"(value) : "memory");
}

// The vector is taken by value, so sorting leaves the caller's samples in their order. Example:
// {3, 1, 2} sorts to {1, 2, 3}, and n = 3 is odd, so the result is 2. {4, 1, 3, 2} sorts to {1, 2,
// 3, 4}, and the result is (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The same nanosecond count is passed to each start-up probe as its first argument, and the probe
// subtracts it from its own clock reading at the first frame.
long long monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One line of the printed table. Rows with an empty what and measured are continuation lines that
// add a reference to the row above them.
struct Row {
    std::string what, measured, reference, target, verdict;
};

// The pattern must hold exactly one double conversion. Output longer than 63 characters is cut off
// by snprintf, which still ends it with a terminator.
std::string format(const char *pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string verdict(bool ok) {
    return ok ? "ok" : "MISSED";
}

// --- Start-up ------------------------------------------------------------------------------

struct StartupSample {
    // Start-up time to the first frame, in milliseconds, converted from the probe's nanoseconds.
    double ms = 0;
    // Peak resident memory in MiB, converted from the probe's VmHWM in KiB.
    double mib = 0;
};

// Runs one probe; steady_clock is CLOCK_MONOTONIC, the clock the probe reads.
StartupSample runProbe(const std::string &path) {
    // out[1] becomes the child's standard output, and the parent reads the probe's one report line
    // from out[0].
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the pipe's write end as its stdout and closes its copy of the read end, so
    // only the parent holds the reading side.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Qt's start-up chatter of the offscreen platform is not part of the table.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The time is taken just before posix_spawn, so the measured interval includes exec, dynamic
    // loading and the whole start-up of the probe.
    std::string start = std::to_string(monotonicNs());
    char *argv[] = {const_cast<char *>(path.c_str()), start.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end. Otherwise read() below would never see end of file,
    // because a writer would stay open after the child exits.
    close(out[1]);
    if (failed) {
        std::fprintf(stderr, "mirelo_bench: cannot start %s\n", path.c_str());
        std::exit(1);
    }
    std::string text;
    char buffer[256];
    // Reads until end of file or an error, so a report split over several reads is still joined
    // whole.
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long ns = 0;
    long kib = 0;
    // A crash, a non-zero exit or output that is not two numbers aborts the whole bench. A bad
    // sample is never averaged in.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lld %ld", &ns, &kib) != 2) {
        std::fprintf(stderr, "mirelo_bench: %s did not report its first frame\n", path.c_str());
        std::exit(1);
    }
    // Example: a report of "123456789 40960" gives 123.5 ms and 40.0 MiB.
    return {static_cast<double>(ns) / 1e6, static_cast<double>(kib) / 1024.0};
}

// One machine-readable result. The limit is kept as text so that it prints exactly as written, and
// ok is decided by the caller.
struct Target {
    std::string name;
    double value;
    std::string limit;
    bool ok;
};

void benchStartup(const std::filesystem::path &dir, std::vector<Row> &rows,
                  std::vector<Target> &targets) {
    // Indexes for names, samples, ms and mib. ProbeCount is both the array size and the rotation
    // modulus.
    enum { Program, Text, Bare, ProbeCount };
    const char *names[ProbeCount] = {"startup_mirelo", "startup_text", "startup_bare"};
    std::vector<StartupSample> samples[ProbeCount];
    for (const char *name : names)
        runProbe((dir / name).string()); // warms the page cache; not counted
    // Round-robin with a rotating first probe, so that none always runs right after another.
    for (int run = 0; run < StartupRuns; ++run) {
        for (int k = 0; k < ProbeCount; ++k) {
            // With three probes, run 0 goes in the order 0,1,2, run 1 goes 1,2,0 and run 2 goes
            // 2,0,1. Each probe thus takes each position equally often over the runs.
            const int i = (k + run) % ProbeCount;
            samples[i].push_back(runProbe((dir / names[i]).string()));
        }
    }
    double ms[ProbeCount], mib[ProbeCount];
    // Time and memory get separate medians, so the two figures of one row may come from different
    // runs.
    for (int i = 0; i < ProbeCount; ++i) {
        std::vector<double> times, memory;
        for (const StartupSample &s : samples[i]) {
            times.push_back(s.ms);
            memory.push_back(s.mib);
        }
        ms[i] = median(times);
        mib[i] = median(memory);
    }
    const std::string runs = " (median of " + std::to_string(StartupRuns) + ")";
    const auto time = [&](int i) { return format("%.1f ms", ms[i]); };
    const auto memory = [&](int i) { return format("%.1f MiB", mib[i]); };
    // Only the ratios against the text window are targets. The comparisons with the bare window
    // below are printed with the verdict "info".
    const double timeRatio = ms[Program] / ms[Text];
    const double memoryRatio = mib[Program] / mib[Text];
    rows.push_back({"start-up to first frame" + runs, time(Program), "text window " + time(Text),
                    format("%.2f (<= 1.30)", timeRatio), verdict(timeRatio <= 1.30)});
    rows.push_back(
        {"", "", "bare window " + time(Bare), format("%.2f", ms[Program] / ms[Bare]), "info"});
    rows.push_back({"start-up peak memory VmHWM" + runs, memory(Program),
                    "text window " + memory(Text), format("%.2f (<= 1.20)", memoryRatio),
                    verdict(memoryRatio <= 1.20)});
    rows.push_back(
        {"", "", "bare window " + memory(Bare), format("%.2f", mib[Program] / mib[Bare]), "info"});
    rows.push_back(
        {"  text window against bare window", time(Text), "bare window " + time(Bare),
         format("%.2f time, ", ms[Text] / ms[Bare]) + format("%.2f memory", mib[Text] / mib[Bare]),
         "info"});
    targets.push_back({"start-up-time", timeRatio, "1.30", timeRatio <= 1.30});
    targets.push_back({"start-up-memory", memoryRatio, "1.20", memoryRatio <= 1.20});
}

// --- Standard input of the command line ----------------------------------------------------

struct InputSample {
    double mib = 0;
    double seconds = 0;
};

// Runs `mirelo --calc` on `lines` lines of standard input: blank lines, some only spaces,
// with five readings among them. The child's peak memory (VmHWM) comes from wait4().
InputSample runCalculation(const std::string &program, long long lines) {
    int in[2];
    if (pipe(in) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>("--calc"), nullptr};
    pid_t pid = 0;
    // Timing starts before the spawn, so the seconds include the program's start-up and the
    // parent's writing of all the input.
    const long long start = monotonicNs();
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Only the child keeps the read end. The parent's write end is closed after the last chunk,
    // which gives the child end of file.
    close(in[0]);
    if (failed) {
        std::fprintf(stderr, "mirelo_bench: cannot start %s\n", program.c_str());
        std::exit(1);
    }
    const char *readings[] = {"12,31\n", "12,35\n", "12,29\n", "12,33\n", "12,30\n"};
    const long long every = std::max<long long>(lines / 5, 1);
    std::string chunk;
    for (long long i = 0; i < lines; ++i) {
        // Lines that are not readings alternate by i % 3: i = 0, 3, 6 give "  \n" and all other
        // lines give a bare "\n".
        chunk += i % every == every - 1 ? readings[(i / every) % 5] : i % 3 ? "\n" : "  \n";
        // Input is sent in chunks of at least 64 KiB, plus the remainder at the last line. The
        // bench itself never holds the whole 10 million lines.
        if (chunk.size() >= 65536 || i + 1 == lines) {
            // write() may take only part of a chunk, so the loop resends the rest. A zero or
            // negative return aborts the bench.
            for (std::size_t done = 0; done < chunk.size();) {
                const ssize_t put = write(in[1], chunk.data() + done, chunk.size() - done);
                if (put <= 0) {
                    std::perror("mirelo_bench: standard input of mirelo --calc");
                    std::exit(1);
                }
                done += static_cast<std::size_t>(put);
            }
            chunk.clear();
        }
    }
    close(in[1]);
    int status = 0;
    rusage usage{};
    // wait4 both reaps the child and fills rusage. On Linux, ru_maxrss is the child's peak
    // resident size in KiB, which is divided by 1024 below to give MiB.
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "mirelo_bench: mirelo --calc failed on %lld lines\n", lines);
        std::exit(1);
    }
    return {static_cast<double>(usage.ru_maxrss) / 1024.0,
            static_cast<double>(monotonicNs() - start) / 1e9};
}

void benchStandardInput(const std::filesystem::path &dir, std::vector<Row> &rows,
                        std::vector<Target> &targets) {
    // The program under test lies in the parent of the bench's own directory.
    const std::string program = (dir.parent_path() / "mirelo").string();
    const InputSample few = runCalculation(program, 5);
    const InputSample many = runCalculation(program, 10'000'000);
    // A ratio near 1 means the memory does not grow with the length of the input. The limit allows
    // 10 percent.
    const double ratio = many.mib / few.mib;
    rows.push_back({"mirelo --calc, 10 million lines of stdin: peak VmHWM",
                    format("%.1f MiB", many.mib), "5 lines " + format("%.1f MiB", few.mib),
                    format("%.2f (<= 1.10)", ratio), verdict(ratio <= 1.10)});
    rows.push_back({"  the same run's time", format("%.2f s", many.seconds),
                    "5 lines " + format("%.3f s", few.seconds), "", "info"});
    targets.push_back({"stdin-10M-lines-memory", ratio, "1.10", ratio <= 1.10});
}

// --- Work files on the command line ----------------------------------------------------------

// A work as a student hands it in: two measured quantities, a given one and the density.
const char *const WorkFileText =
    R"json({"format": "mirelo-work", "version": 1, "student": "Иванова А.", "group": "ФИ-21",
 "probability": "0,95",
 "quantities": [
  {"name": "D", "unit": "мм", "readings": ["12,31", "12,35", "12,29", "12,33", "12,30"],
   "instrument": {"class": "1,5", "limit": "2"}},
  {"name": "h", "unit": "мм", "readings": ["30,1", "30,3", "30,2"], "instrument": {"error": "0,05"}},
  {"name": "m", "unit": "г", "value": "52,3", "error": "0,1"}],
 "indirect": [{"formula": "ρ = 4*m/(π*D^2*h)", "unit": "г/мм³"}]}
)json";

// The wall time of `program --calc --format tsv FILES`, its output discarded.
double runWorks(const std::string &program, const std::vector<std::string> &files) {
    // argv points into the strings of `arguments`, so that vector must outlive posix_spawn. It
    // does, because both live to the end of this function.
    std::vector<std::string> arguments{program, "--calc", "--format", "tsv"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const long long start = monotonicNs();
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // If the spawn failed, || stops before waitpid, so no wait is made on an unset pid.
    if (failed || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "mirelo_bench: mirelo --calc failed on %zu work files\n",
                     files.size());
        std::exit(1);
    }
    // Wall time in milliseconds from before the spawn to the child's exit, start-up included.
    return static_cast<double>(monotonicNs() - start) / 1e6;
}

void benchWorkFiles(const std::filesystem::path &dir, std::vector<Row> &rows,
                    std::vector<Target> &targets) {
    const std::string program = (dir.parent_path() / "mirelo").string();
    // The process id in the folder name keeps two benches running at the same time from writing
    // into each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mirelo_bench_works_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::vector<std::string> files;
    for (int i = 1; i <= 30; ++i) {
        const std::filesystem::path file = folder / ("work" + std::to_string(i) + ".mirelo");
        std::ofstream(file) << WorkFileText;
        files.push_back(file.string());
    }
    // The reference run opens only the first of the thirty identical files.
    const std::vector<std::string> one{files.front()};
    runWorks(program, files); // warms the page cache; not counted
    std::vector<double> many, single;
    // The order alternates: odd runs measure thirty files then one, even runs the reverse. Each
    // list ends with 15 samples.
    for (int run = 0; run < 15; ++run) {
        if (run % 2) {
            many.push_back(runWorks(program, files));
            single.push_back(runWorks(program, one));
        } else {
            single.push_back(runWorks(program, one));
            many.push_back(runWorks(program, files));
        }
    }
    std::filesystem::remove_all(folder);
    const double t = median(many), reference = median(single);
    // The limit of 2 means that thirty files may take at most twice as long as one, so the
    // per-file share has to stay small beside the fixed start-up.
    const double ratio = t / reference;
    rows.push_back({"mirelo --calc, 30 work files with their densities (median of 15)",
                    format("%.1f ms", t), "1 work file " + format("%.1f ms", reference),
                    format("%.2f (<= 2)", ratio), verdict(ratio <= 2)});
    targets.push_back({"work-files-30", ratio, "2", ratio <= 2});
}

// --- In-process timings --------------------------------------------------------------------

// The median over `batches` of the time per call of `body`, in nanoseconds.
double nsPerCall(int batches, int callsPerBatch, const std::function<void()> &body) {
    // One untimed batch warms caches and the branch predictor before the measured batches.
    for (int i = 0; i < callsPerBatch; ++i)
        body();
    std::vector<double> perCall;
    for (int b = 0; b < batches; ++b) {
        const long long t0 = monotonicNs();
        for (int i = 0; i < callsPerBatch; ++i)
            body();
        // Example: a batch of 2000 calls taking 1.5 ms gives 750 ns per call.
        perCall.push_back(static_cast<double>(monotonicNs() - t0) / callsPerBatch);
    }
    return median(perCall);
}

// Calls per batch for about 2 ms of work, at most `most`: a slow body still gets its 15
// batches without the bench taking minutes.
int callsFor(const std::function<void()> &body, int most) {
    // The body runs once more here, untimed by the caller, so its side effects happen one extra
    // time.
    const long long t0 = monotonicNs();
    body();
    const double once = static_cast<double>(monotonicNs() - t0);
    // Example: one call of 50,000 ns gives 2e6 / 5e4 = 40 calls. A call of 5 ms gives 0, which is
    // raised to 1. A call of 10 ns gives 200,000, which is lowered to `most`.
    return std::clamp(static_cast<int>(2e6 / std::max(once, 1.0)), 1, most);
}

// Counts the paint events of the widgets a calculation must repaint.
class PaintCounter : public QObject {
public:
    // Each widget starts at 0, so allPainted() is false until every one of them has received a
    // paint event.
    explicit PaintCounter(std::initializer_list<QWidget *> widgets) {
        for (QWidget *widget : widgets) {
            widget->installEventFilter(this);
            m_counts[widget] = 0;
        }
    }
    // Returns false, so the paint event still reaches the widget. Counting does not suppress
    // drawing.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++m_counts[watched];
        return false;
    }
    void reset() {
        for (auto &count : m_counts)
            count.second = 0;
    }
    // Every watched widget painted at least once since the last reset.
    bool allPainted() const {
        // With no widgets watched, all_of on an empty map yields true.
        return std::all_of(m_counts.begin(), m_counts.end(),
                           [](const auto &count) { return count.second > 0; });
    }

private:
    std::map<QObject *, int> m_counts;
};

// allPainted starts true and is ANDed over all 200 frames, so one frame with an unpainted widget
// clears it. failed is set by any exception from Step3Execute.
struct CalculationTimes {
    double frameUs = 0;
    double aloneUs = 0;
    bool allPainted = true;
    bool failed = false;
};

// One calculation's whole frame and Step3Execute alone, on ten readings; `painted` are the
// widgets the frame must repaint.
CalculationTimes timeCalculation(TMainForm &form, std::initializer_list<QWidget *> painted) {
    // Two sets of ten readings, taken in turn, so that every calculation writes new texts into
    // the table, the list and the caption, and new points into the chart.
    const char *readings[2][10] = {
        {"104,0", "101,0", "107,0", "100,0", "109,0", "103,0", "105,0", "102,0", "108,0", "106,0"},
        {"104,5", "101,0", "107,0", "100,0", "109,0", "103,0", "105,0", "102,0", "108,0", "106,5"}};
    CalculationTimes times;
    // A failure is recorded and the timing goes on, so the caller can still print a row and mark
    // it MISSED.
    const auto step3 = [&] {
        try {
            form.Step3Execute(nullptr);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "mirelo_bench: the calculation failed: %s\n", e.what());
            times.failed = true;
        }
    };
    int run = 0;
    const auto nextReadings = [&] {
        // `run` alternates between the two sets, which differ in the first and the last reading,
        // so each call really changes the data shown.
        const int set = run++ % 2;
        for (int r = 1; r <= 10; ++r)
            form.DatGrid->setCells(1, r, QString::fromLatin1(readings[set][r - 1]));
    };

    // A first calculation, so that the first frame's readings differ from those shown.
    nextReadings();
    step3();
    // Lets the paints of the first calculation happen before the counter is installed, so they do
    // not count toward any frame.
    QApplication::processEvents();

    // The whole frame: the calculation, then every paint it caused, through the event loop's
    // update request, until the backing store has been flushed.
    PaintCounter counter{painted};
    std::vector<double> frames;
    for (int i = 0; i < 200; ++i) {
        nextReadings();
        // The new readings are painted before the frame starts: they are the user's doing.
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        // Cleared after the new readings have been painted, so only paints caused by Step3Execute
        // count for this frame.
        counter.reset();
        const long long t0 = monotonicNs();
        step3();
        // An update the event loop defers to its next round still belongs to the frame.
        for (int round = 0; round < 5 && !counter.allPainted(); ++round) {
            QApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        // Microseconds from just before Step3Execute to the end of the last pass of the event
        // loop.
        frames.push_back(static_cast<double>(monotonicNs() - t0) / 1000.0);
        times.allPainted = times.allPainted && counter.allPainted();
    }
    times.frameUs = median(frames);

    // Step3Execute alone includes setting the ten readings: a few microseconds.
    const auto body = [&] {
        nextReadings();
        step3();
    };
    std::vector<double> alone;
    // At most 200 calls per batch. Events are handled only between the 15 batches, so the posted
    // updates are not part of the per-call time.
    const int calls = callsFor(body, 200);
    for (int i = 0; i < 15; ++i) {
        alone.push_back(nsPerCall(1, calls, body));
        QApplication::processEvents();
    }
    times.aloneUs = median(alone) / 1000.0;
    return times;
}

// The median time of one call of `body`, in microseconds, with the events it posts handled
// between the batches.
double repaintUs(const std::function<void()> &body) {
    std::vector<double> times;
    const int calls = callsFor(body, 200);
    // Each sample is one batch. The events that the repaints post are handled after it, before the
    // next batch starts.
    for (int i = 0; i < 15; ++i) {
        times.push_back(nsPerCall(1, calls, body));
        QApplication::processEvents();
    }
    return median(times) / 1000.0;
}

void benchCalculation(TMainForm &form, std::vector<Row> &rows, std::vector<Target> &targets) {
    // With the panel closed, the frame must repaint the chart, the table's viewport, the list's
    // viewport and the caption.
    const CalculationTimes closed = timeCalculation(
        form, {form.Chart1, form.DatGrid->viewport(), form.ResList->viewport(), form.LbResult});
    // The frame passes only if no calculation threw, every watched widget was painted in every
    // frame, and the median frame is at most 500 us.
    const bool frameOk = !closed.failed && closed.allPainted && closed.frameUs <= 500;
    rows.push_back(
        {"one calculation's whole frame: Step3Execute + every paint it causes",
         format("%.0f us", closed.frameUs),
         closed.allPainted ? "chart, table, list, caption painted" : "NOT every widget painted",
         "<= 500 us", verdict(frameOk)});
    targets.push_back({"calculation-frame-us", closed.frameUs, "500", frameOk});
    const bool aloneOk = !closed.failed && closed.aloneUs <= 40;
    rows.push_back({"Step3Execute alone, 10 readings", format("%.1f us", closed.aloneUs), "-",
                    "<= 40 us", verdict(aloneOk)});
    targets.push_back({"calculation-us", closed.aloneUs, "40", aloneOk});
    // repaint() paints at once, within the call, so these times cover drawing alone, without the
    // calculation.
    const double chart = repaintUs([&] { form.Chart1->repaint(); });
    const double list = repaintUs([&] { form.ResList->viewport()->repaint(); });
    const double table = repaintUs([&] { form.DatGrid->viewport()->repaint(); });
    rows.push_back({"  the chart's repaint alone", format("%.1f us", chart), "-", "-", "info"});
    rows.push_back(
        {"  the result list's repaint alone", format("%.1f us", list), "-", "-", "info"});
    rows.push_back({"  the table's repaint alone", format("%.1f us", table), "-", "-", "info"});

    // The same with the panel "Итог" open over the results: it computes the lab result and
    // lays out its solution; the chart and the list under it are hidden.
    form.ItogExecute(nullptr);
    // Lets the panel be shown and laid out before its frame is timed.
    QApplication::processEvents();
    // With the panel open, the chart and the list are not watched. Instead the panel's final line
    // and the viewport of its solution text are.
    const CalculationTimes open =
        timeCalculation(form, {form.DatGrid->viewport(), form.LbResult, form.ItogPnl->lbFinal,
                               form.ItogPnl->SolutionMemo->viewport()});
    form.ItogExecute(nullptr);
    QApplication::processEvents();
    rows.push_back({"the same frame with the lab result panel open",
                    format("%.0f us", open.frameUs),
                    open.allPainted ? "table, caption, final line, solution painted"
                                    : "NOT every widget painted",
                    "-", open.failed ? "MISSED" : "info"});
    rows.push_back({"  Step3Execute alone with the panel open", format("%.1f us", open.aloneUs),
                    "-", "-", open.failed ? "MISSED" : "info"});
}

void benchLongReading(TMainForm &form, std::vector<Row> &rows) {
    // "12,5" is repeated 2^18 = 262,144 times at 4 characters each, which gives 1,048,576
    // characters: the 1 MB of the row.
    const QString reading = QStringLiteral("12,5").repeated(1 << 18);
    form.DatGrid->setCells(1, 1, reading);
    int boxes = 0;
    // The replacement counts boxes instead of showing them. The presenter that setPresenter
    // returns is kept and put back after the seven runs.
    const ErrorBox::Presenter previous =
        ErrorBox::setPresenter([&](QWidget *, const QString &, const QString &) { ++boxes; });
    std::vector<double> ms;
    for (int i = 0; i < 7; ++i) {
        const long long t0 = monotonicNs();
        ErrorBox::guard(&form, [&] { form.Step3Execute(nullptr); });
        ms.push_back(static_cast<double>(monotonicNs() - t0) / 1e6);
    }
    ErrorBox::setPresenter(previous);
    // Puts back the first reading of the first set used by timeCalculation.
    form.DatGrid->setCells(1, 1, QStringLiteral("104,0"));
    const double t = median(ms);
    // The reading passes only if each of the seven runs reached the presenter, giving exactly 7
    // boxes, and the median time is under 50 ms.
    rows.push_back({"1 MB unreadable reading: Step3Execute to error box", format("%.2f ms", t), "-",
                    "< 50 ms", verdict(boxes == 7 && t < 50)});
}

void benchNumberTexts(std::vector<Row> &rows) {
    // Readings and results as the program meets them.
    const std::vector<std::string> texts = {
        "104,0", "12,316",  "-0,0024", "1,332E-16", "0,957",
        "2,262", "109,5",   "-3,5",    "0,00012",   "12345,6789",
        "1E20",  "-7,25E3", "0,5",     "100,0",     "1,23456789012345678"};
    // strtold is given the same numbers written with a decimal point instead of a comma.
    std::vector<std::string> dotted = texts;
    for (std::string &t : dotted)
        std::replace(t.begin(), t.end(), ',', '.');
    // The values are parsed once, before any timing, for the two formatting measurements.
    std::vector<long double> values;
    for (const std::string &t : dotted)
        values.push_back(std::strtold(t.c_str(), nullptr));
    const int n = static_cast<int>(texts.size());
    // Each batch runs the body 2000 times, and each body handles all 15 texts. The batch time per
    // body is then divided by n to give a time per text.
    constexpr int Rounds = 2000;

    const double ours = nsPerCall(21, Rounds,
                                  [&] {
                                      for (const std::string &t : texts)
                                          keep(StrToFloat(t));
                                  }) /
                        n;
    const double libc = nsPerCall(21, Rounds,
                                  [&] {
                                      for (const std::string &t : dotted)
                                          keep(std::strtold(t.c_str(), nullptr));
                                  }) /
                        n;
    rows.push_back({"StrToFloat per call", format("%.0f ns", ours), format("strtold %.0f ns", libc),
                    format("%.2f (<= 2)", ours / libc), verdict(ours / libc <= 2)});

    // A quarter as many rounds (500 per batch) as for parsing. The precision cycles through 3, 4,
    // 5 and 6 by i % 4.
    const double writeOurs =
        nsPerCall(21, Rounds / 4,
                  [&] {
                      for (std::size_t i = 0; i < values.size(); ++i)
                          keep(FloatToStrF(values[i], ffGeneral, 3 + int(i % 4), 0));
                  }) /
        n;
    const double writeLibc = nsPerCall(21, Rounds / 4,
                                       [&] {
                                           char buffer[64];
                                           for (long double v : values) {
                                               std::snprintf(buffer, sizeof buffer, "%.17Le", v);
                                               keep(buffer[0]);
                                           }
                                       }) /
                             n;
    // "%%" prints a literal percent sign, so the reference column reads "snprintf %.17Le" followed
    // by the time.
    rows.push_back({"FloatToStrF(ffGeneral, 3..6) per call", format("%.0f ns", writeOurs),
                    format("snprintf %%.17Le %.0f ns", writeLibc),
                    format("%.2f (<= 2)", writeOurs / writeLibc),
                    verdict(writeOurs / writeLibc <= 2)});
}

// A formula of ten quantities with every kind of node: powers, a root, a quotient, functions.
void benchFormula(std::vector<Row> &rows, std::vector<Target> &targets) {
    const QString text =
        QStringLiteral("y = a·b²·√c / (d·e³) + sin(f)·exp(g / 10) − ln(h)·i^0,5 + atan(j)");
    const QStringList names{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    Work work;
    work.probabilityItem = 1;
    for (int i = 0; i < names.size(); ++i) {
        Quantity q;
        q.kind = Quantity::Given;
        q.name = names.at(i);
        // For i = 0 the value is "2,5" and the error "0,01". For i = 9 they are "11,5" and
        // "0,010". The values match the means 2.5 to 11.5 set below.
        q.value = QString::number(i + 2) + QStringLiteral(",5");
        q.error = QStringLiteral("0,0") + QString::number(i + 1);
        work.quantities << q;
    }
    // Parsed once outside the timing, so the derivative and evaluation rows measure only their own
    // step.
    const Formula formula = ParseFormula(text, names);
    std::vector<long double> means;
    for (int i = 0; i < names.size(); ++i)
        means.push_back(i + 2.5L);
    // The derivatives are built beforehand, so the "evaluated" row times evaluation alone.
    std::vector<Expr> derivatives;
    for (int i = 0; i < names.size(); ++i)
        derivatives.push_back(Derivative(formula.expression, i));

    // The yardstick: one calculation of ten readings, as Step3Execute runs it.
    const QStringList readings{"12,31", "12,35", "12,29", "12,33", "12,30",
                               "12,32", "12,34", "12,28", "12,36", "12,27"};
    const double student = StudentCoefficient(1, 11);
    const auto calculate = [&] { keep(Calculate(readings, student, Stage::Errors)); };
    // Microseconds per calculation of the ten readings. This yardstick divides each formula row's
    // time.
    const double calculation = nsPerCall(15, callsFor(calculate, 20000), calculate) / 1000;

    const auto parse = [&] { keep(ParseFormula(text, names)); };
    const auto differentiate = [&] {
        for (int i = 0; i < names.size(); ++i)
            keep(Derivative(formula.expression, i));
    };
    const auto evaluate = [&] {
        keep(Evaluate(formula.expression, means));
        for (const Expr &d : derivatives)
            keep(Evaluate(d, means));
    };
    const IndirectQuantity indirect{text, QString()};
    const auto whole = [&] { keep(IndirectResultOf(work, indirect)); };
    const std::string yardstick = "calculation, 10 readings " + format("%.1f us", calculation);
    // A limit of 0 makes a row "info" with no target. Example: 120 us against a 3 us yardstick
    // gives "40.00 (<= 50)", which is ok.
    const auto row = [&](const std::string &what, const std::function<void()> &body, double limit) {
        const double us = nsPerCall(15, callsFor(body, 20000), body) / 1000;
        const double ratio = us / calculation;
        rows.push_back({what, format("%.1f us", us), yardstick,
                        format("%.2f", ratio) + (limit > 0 ? format(" (<= %.0f)", limit) : ""),
                        limit > 0 ? verdict(ratio <= limit) : "info"});
        return ratio;
    };
    row("formula of 10 quantities: ParseFormula", parse, 0);
    row("  its 10 partial derivatives", differentiate, 0);
    row("  evaluated with its partials at the means", evaluate, 0);
    const double ratio = row("  IndirectResultOf: result, final line, solution", whole, 50);
    targets.push_back({"indirect-result", ratio, "50", ratio <= 50});
}

void benchHelpDocument(TMainForm &form, std::vector<Row> &rows) {
    const std::string what = "help document: LoadResID(HelpRed, 1) + layout";
    bool loaded = true;
    std::vector<double> ms;
    // The loop stops as soon as LoadResID returns false, which is reported below as "no document".
    for (int i = 0; i < 16 && loaded; ++i) {
        const long long t0 = monotonicNs();
        try {
            loaded = form.LoadResID(form.HelpRed, 1);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "mirelo_bench: the help document failed: %s\n", e.what());
            rows.push_back({what, "error", "-", "< 20 ms", "MISSED"});
            return;
        }
        // documentSize() finishes the layout of the whole document.
        keep(form.HelpRed->document()->documentLayout()->documentSize().height());
        // The first pass is not counted, so 15 loads are timed.
        if (i > 0) // the first load also builds font caches
            ms.push_back(static_cast<double>(monotonicNs() - t0) / 1e6);
    }
    if (!loaded) {
        rows.push_back({what, "no document", "-", "< 20 ms", "n/a"});
        return;
    }
    const double t = median(ms);
    rows.push_back({what, format("%.2f ms", t), "-", "< 20 ms", verdict(t < 20)});
}

void printTable(const std::vector<Row> &rows) {
    const Row header{"what", "measured", "reference", "ratio / target", "verdict"};
    // Each column is as wide as its longest text, header included. The verdict column is last and
    // is not padded.
    std::size_t w[4] = {header.what.size(), header.measured.size(), header.reference.size(),
                        header.target.size()};
    for (const Row &r : rows) {
        w[0] = std::max(w[0], r.what.size());
        w[1] = std::max(w[1], r.measured.size());
        w[2] = std::max(w[2], r.reference.size());
        w[3] = std::max(w[3], r.target.size());
    }
    const auto line = [&](const Row &r) {
        std::printf("%-*s  %-*s  %-*s  %-*s  %s\n", int(w[0]), r.what.c_str(), int(w[1]),
                    r.measured.c_str(), int(w[2]), r.reference.c_str(), int(w[3]), r.target.c_str(),
                    r.verdict.c_str());
    };
    line(header);
    // A rule line under the header, with each dash run as wide as its column.
    line({std::string(w[0], '-'), std::string(w[1], '-'), std::string(w[2], '-'),
          std::string(w[3], '-'), "-------"});
    for (const Row &r : rows)
        line(r);
}

} // namespace

int main(int argc, char *argv[]) {
    // Every window here, the probes' included, draws offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The directory of the bench's own executable, where the start-up probes lie. Its parent holds
    // the program under test.
    const std::filesystem::path dir = std::filesystem::canonical("/proc/self/exe").parent_path();

    std::vector<Row> rows;
    std::vector<Target> targets;
    // Start-up first, while this process is still small and the machine quiet.
    benchStartup(dir, rows, targets);
    benchStandardInput(dir, rows, targets);
    benchWorkFiles(dir, rows, targets);

    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    // Error boxes in the remaining benches are printed to stderr rather than shown.
    // benchLongReading puts in its own presenter for a while and restores this one.
    ErrorBox::setPresenter([](QWidget *, const QString &, const QString &text) {
        std::fprintf(stderr, "mirelo_bench: error box: %s\n", qPrintable(text));
    });
    TMainForm form;
    form.show();
    // Blocks until the window is exposed, so its first paint is over before any timing.
    while (!form.windowHandle() || !form.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();

    benchCalculation(form, rows, targets);
    benchLongReading(form, rows);
    benchNumberTexts(rows);
    benchFormula(rows, targets);
    benchHelpDocument(form, rows);
    printTable(rows);

    // One line a target, for scripts.
    std::printf("\n");
    for (const Target &t : targets) {
        // Values under 10 get two decimals and larger ones none. For example, 0.97 prints as
        // "0.97" and 312 prints as "312".
        std::printf("target %s %s <= %s %s\n", t.name.c_str(),
                    format(t.value < 10 ? "%.2f" : "%.0f", t.value).c_str(), t.limit.c_str(),
                    t.ok ? "ok" : "MISSED");
    }
    return 0;
}
