/*
 * One Mersenne Twister engine, seeded from std::random_device on first use, serves every draw;
 * Randomize reseeds it from the clock.
 */
#include "calc/DemoReadings.h"

#include "calc/DecimalText.h"

#include <chrono>
#include <random>

namespace {
std::mt19937 &generator() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}
} // namespace

void Randomize() {
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    // Folds the clock's high bits into the low ones before truncating to the seed type.
    generator().seed(static_cast<std::mt19937::result_type>(ticks ^ (ticks >> 32)));
}

int RandomDigit() {
    return std::uniform_int_distribution<int>(0, 9)(generator());
}

QString DemoReading(int k) {
    return QString::fromStdString(IntToStr(100 + k) + ",0");
}
