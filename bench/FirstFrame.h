#pragma once
// What the start-up probes share: the moment the first frame of a window has been painted,
// measured from the start of the process, and the process's peak memory at that moment.
//
// The driver passes its CLOCK_MONOTONIC time taken just before it spawned the probe as the
// first argument, so the time includes exec, dynamic loading and Qt's own start-up. Run by
// hand without it, a probe falls back to the kernel's start time of the process (10 ms steps).

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include <unistd.h>

namespace bench {

inline long long clockNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// The process's start on the CLOCK_MONOTONIC scale: from the driver, or from /proc.
inline long long processStartNs(int argc, char **argv) {
    if (argc > 1)
        return std::strtoll(argv[1], nullptr, 10);
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // Field 22, counted after the closing parenthesis of the command name.
    const std::size_t close = line.rfind(')');
    const char *field = line.c_str() + close + 2;
    for (int i = 3; i < 22; ++i)
        field = std::strchr(field, ' ') + 1;
    const long long ticks = std::strtoll(field, nullptr, 10);
    const long long hz = sysconf(_SC_CLK_TCK);
    const long long bootToStart = ticks * (1'000'000'000LL / hz);
    return clockNs(CLOCK_MONOTONIC) - (clockNs(CLOCK_BOOTTIME) - bootToStart);
}

// VmHWM from /proc/self/status, in KiB.
inline long peakMemoryKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Watches every paint event of the application. The whole first frame is painted within the
// one event dispatch that delivers the first paint event, so the report waits until control
// is back in the event loop, then prints "<nanoseconds since start> <VmHWM KiB>" and quits.
class FirstFrameProbe : public QObject {
public:
    FirstFrameProbe(QWidget *window, long long startNs) : m_window(window), m_startNs(startNs) {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget == m_window || m_window->isAncestorOf(widget)) {
                m_seen = true;
                QTimer::singleShot(0, this, [this] { report(); });
            }
        }
        return false;
    }

private:
    void report() {
        const long long elapsed = clockNs(CLOCK_MONOTONIC) - m_startNs;
        std::printf("%lld %ld\n", elapsed, peakMemoryKiB());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    QWidget *m_window;
    long long m_startNs;
    bool m_seen = false;
};

} // namespace bench
