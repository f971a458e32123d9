// `make bench`: the program's start-up beside a bare Qt window, one calculation, the number
// texts beside the C library, and the help document. Prints one plain table.

#include "calc/DecimalText.h"
#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "widgets/ValueList.h"
#include "window/UInaccur.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int StartupRuns = 31;

// Keeps the compiler from dropping a computation whose result nobody reads.
template <class T> void keep(const T &value) {
    asm volatile("" : : "m"(value) : "memory");
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long long monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Row {
    std::string what, measured, reference, target, verdict;
};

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
    double ms = 0;
    double mib = 0;
};

// Runs one probe; steady_clock is CLOCK_MONOTONIC, the clock the probe reads.
StartupSample runProbe(const std::string &path) {
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Qt's start-up chatter of the offscreen platform is not part of the table.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::string start = std::to_string(monotonicNs());
    char *argv[] = {const_cast<char *>(path.c_str()), start.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed) {
        std::fprintf(stderr, "mirelo_bench: cannot start %s\n", path.c_str());
        std::exit(1);
    }
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long ns = 0;
    long kib = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lld %ld", &ns, &kib) != 2) {
        std::fprintf(stderr, "mirelo_bench: %s did not report its first frame\n", path.c_str());
        std::exit(1);
    }
    return {static_cast<double>(ns) / 1e6, static_cast<double>(kib) / 1024.0};
}

void benchStartup(const std::filesystem::path &dir, std::vector<Row> &rows) {
    enum { Bare, Program, ChartLibrary, Chart, ProbeCount };
    const char *names[ProbeCount] = {"startup_bare", "startup_mirelo", "startup_chartlib",
                                     "startup_chart"};
    std::vector<StartupSample> samples[ProbeCount];
    for (const char *name : names)
        runProbe((dir / name).string()); // warms the page cache; not counted
    // Round-robin with a rotating first probe, so that none always runs right after another.
    for (int run = 0; run < StartupRuns; ++run) {
        for (int k = 0; k < ProbeCount; ++k) {
            const int i = (k + run) % ProbeCount;
            samples[i].push_back(runProbe((dir / names[i]).string()));
        }
    }
    double ms[ProbeCount], mib[ProbeCount];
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

    rows.push_back({"start-up to first frame" + runs, time(Program), "bare window " + time(Bare),
                    format("%.2f (<= 1.25)", ms[Program] / ms[Bare]),
                    verdict(ms[Program] / ms[Bare] <= 1.25)});
    rows.push_back({"start-up peak memory VmHWM" + runs, memory(Program),
                    "bare window " + memory(Bare),
                    format("%.2f (<= 1.3)", mib[Program] / mib[Bare]),
                    verdict(mib[Program] / mib[Bare] <= 1.3)});
    const auto info = [&](const char *what, int i, int against, const char *reference) {
        rows.push_back({std::string("  ") + what + ", time", time(i),
                        std::string(reference) + " " + time(against),
                        format("%.2f", ms[i] / ms[against]), "info"});
        rows.push_back({std::string("  ") + what + ", memory", memory(i),
                        std::string(reference) + " " + memory(against),
                        format("%.2f", mib[i] / mib[against]), "info"});
    };
    info("bare window + Qt Charts loaded, no chart", ChartLibrary, Bare, "bare window");
    info("bare window + one QChartView", Chart, Bare, "bare window");
    info("program against bare window + QChartView", Program, Chart, "with chart");
}

// --- In-process timings --------------------------------------------------------------------

// The median over `batches` of the time per call of `body`, in nanoseconds.
double nsPerCall(int batches, int callsPerBatch, const std::function<void()> &body) {
    for (int i = 0; i < callsPerBatch; ++i)
        body();
    std::vector<double> perCall;
    for (int b = 0; b < batches; ++b) {
        const long long t0 = monotonicNs();
        for (int i = 0; i < callsPerBatch; ++i)
            body();
        perCall.push_back(static_cast<double>(monotonicNs() - t0) / callsPerBatch);
    }
    return median(perCall);
}

// Calls per batch for about 2 ms of work, at most `most`: a slow body still gets its 15
// batches without the bench taking minutes.
int callsFor(const std::function<void()> &body, int most) {
    const long long t0 = monotonicNs();
    body();
    const double once = static_cast<double>(monotonicNs() - t0);
    return std::clamp(static_cast<int>(2e6 / std::max(once, 1.0)), 1, most);
}

void benchCalculation(TMainForm &form, std::vector<Row> &rows) {
    const char *readings[] = {"104,0", "101,0", "107,0", "100,0", "109,0",
                              "103,0", "105,0", "102,0", "108,0", "106,0"};
    for (int r = 1; r <= 10; ++r)
        form.DatGrid->setCells(1, r, QString::fromLatin1(readings[r - 1]));
    bool failed = false;
    const auto calculate = [&] {
        try {
            form.Step3Execute(nullptr);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "mirelo_bench: the calculation failed: %s\n", e.what());
            failed = true;
        }
        form.ResList->repaint();
    };
    std::vector<double> batches;
    const int calls = callsFor(calculate, 200);
    for (int i = 0; i < 15; ++i) {
        batches.push_back(nsPerCall(1, calls, calculate));
        // The chart view repaints later, in the event loop; let it, outside the timing.
        QApplication::processEvents();
    }
    const double us = median(batches) / 1000.0;
    rows.push_back({"one calculation: Step3Execute, 10 readings, list painted",
                    format("%.1f us", us), "-", "< 100 us", verdict(!failed && us < 100)});

    // Where the time goes, when the target is missed: ResList->repaint() paints every widget of
    // the window that the calculation left dirty (the deviation column, the caption, the list).
    const auto part = [&](const std::function<void()> &body) {
        std::vector<double> times;
        const int calls = callsFor(body, 200);
        for (int i = 0; i < 15; ++i) {
            times.push_back(nsPerCall(1, calls, body));
            QApplication::processEvents();
        }
        return median(times) / 1000.0;
    };
    const double step3 = part([&] {
        try {
            form.Step3Execute(nullptr);
        } catch (const std::exception &) {
            failed = true;
        }
    });
    const double chart = part([&] { form.CorrectChart(); });
    const double listOnly = part([&] { form.ResList->viewport()->repaint(); });
    rows.push_back({"  Step3Execute alone", format("%.1f us", step3), "-", "-", "info"});
    rows.push_back({"    of which CorrectChart", format("%.1f us", chart), "-", "-", "info"});
    rows.push_back({"  painting the frame the calculation left dirty",
                    format("%.1f us", us - step3), "-", "-", "info"});
    rows.push_back(
        {"  painting the result list alone", format("%.1f us", listOnly), "-", "-", "info"});
}

void benchNumberTexts(std::vector<Row> &rows) {
    // Readings and results as the program meets them.
    const std::vector<std::string> texts = {
        "104,0", "12,316",  "-0,0024", "1,332E-16", "0,957",
        "2,262", "109,5",   "-3,5",    "0,00012",   "12345,6789",
        "1E20",  "-7,25E3", "0,5",     "100,0",     "1,23456789012345678"};
    std::vector<std::string> dotted = texts;
    for (std::string &t : dotted)
        std::replace(t.begin(), t.end(), ',', '.');
    std::vector<long double> values;
    for (const std::string &t : dotted)
        values.push_back(std::strtold(t.c_str(), nullptr));
    const int n = static_cast<int>(texts.size());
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
    rows.push_back({"FloatToStrF(ffGeneral, 3..6) per call", format("%.0f ns", writeOurs),
                    format("snprintf %%.17Le %.0f ns", writeLibc),
                    format("%.2f (<= 2)", writeOurs / writeLibc),
                    verdict(writeOurs / writeLibc <= 2)});
}

void benchHelpDocument(TMainForm &form, std::vector<Row> &rows) {
    const std::string what = "help document: LoadResID(HelpRed, 1) + layout";
    bool loaded = true;
    std::vector<double> ms;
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
    line({std::string(w[0], '-'), std::string(w[1], '-'), std::string(w[2], '-'),
          std::string(w[3], '-'), "-------"});
    for (const Row &r : rows)
        line(r);
}

} // namespace

int main(int argc, char *argv[]) {
    // Every window here, the probes' included, draws offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path dir = std::filesystem::canonical("/proc/self/exe").parent_path();

    std::vector<Row> rows;
    // Start-up first, while this process is still small and the machine quiet.
    benchStartup(dir, rows);

    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    ErrorBox::setPresenter([](QWidget *, const QString &, const QString &text) {
        std::fprintf(stderr, "mirelo_bench: error box: %s\n", qPrintable(text));
    });
    TMainForm form;
    form.show();
    while (!form.windowHandle() || !form.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();

    benchCalculation(form, rows);
    benchNumberTexts(rows);
    benchHelpDocument(form, rows);
    printTable(rows);
    return 0;
}
