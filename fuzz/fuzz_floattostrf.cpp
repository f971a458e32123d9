// FloatToStrF on any 80-bit pattern and any precision never crashes and writes the general
// format. For a normal value between 1E-4900 and 1E4900, the text reads back through
// StrToFloat within half a unit of the p-th digit (p the clamped precision) — the last digit
// it may show — plus the half unit of the 18th digit that the 18-digit expansion may have
// rounded away first, plus the rounding of the reading itself.
//
// Input: 10 bytes of the value (x86 extended format, little-endian), 1 byte of precision.

#include "calc/DecimalText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char *what, long double value, int precision,
                       const std::string &text) {
    std::fprintf(stderr, "fuzz_floattostrf: %s\n  value %.20Le, precision %d\n  text \"%s\"\n",
                 what, value, precision, text.c_str());
    std::abort();
}

// "0", "NAN", "INF", "-INF", or -?d+(,d*[1-9])?(E-?d+)? with at most p significant digits.
bool wellFormed(const std::string &text, int p) {
    if (text == "0" || text == "NAN" || text == "INF" || text == "-INF")
        return true;
    std::size_t i = text[0] == '-' ? 1 : 0;
    std::string mantissa;
    const auto digitRun = [&](std::string *into) {
        const std::size_t from = i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (into)
                into->push_back(text[i]);
        }
        return i > from;
    };
    if (!digitRun(&mantissa))
        return false;
    if (i < text.size() && text[i] == ',') {
        ++i;
        if (!digitRun(&mantissa) || text[i - 1] == '0')
            return false;
    }
    if (i < text.size() && text[i] == 'E') {
        ++i;
        if (i < text.size() && text[i] == '-')
            ++i;
        if (!digitRun(nullptr))
            return false;
    }
    const std::size_t first = mantissa.find_first_not_of('0');
    if (first == std::string::npos)
        return false; // zero is written "0"
    const std::size_t significant = mantissa.find_last_not_of('0') - first + 1;
    return i == text.size() && significant <= static_cast<std::size_t>(p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 11)
        return 0;
    long double value = 0;
    static_assert(sizeof value >= 10);
    std::memcpy(&value, data, 10);
    const int precision = static_cast<std::int8_t>(data[10]) % 24;
    const std::string text = FloatToStrF(value, ffGeneral, precision, 0);
    const int p = precision < 2 ? 2 : (precision > 18 ? 18 : precision);
    if (!wellFormed(text, p))
        fail("not the general format", value, precision, text);

    const bool normal = (data[7] & 0x80) != 0; // the explicit integer bit
    const long double magnitude = std::fabs(value);
    if (!normal || !std::isfinite(value) || magnitude < 1e-4900L || magnitude > 1e4900L)
        return 0;
    long double read = 0;
    try {
        read = StrToFloat(text);
    } catch (const EConvertError &) {
        fail("the text does not read back", value, precision, text);
    }
    char expansion[64];
    std::snprintf(expansion, sizeof expansion, "%.17Le", magnitude);
    const long e = std::strtol(std::strchr(expansion, 'e') + 1, nullptr, 10) + 1;
    const long double bound = (0.5L * std::pow(10.0L, static_cast<long double>(e - p)) +
                               0.5L * std::pow(10.0L, static_cast<long double>(e - 18))) *
                                  (1.0L + 0x1p-60L) +
                              std::ldexp(magnitude, -62);
    if (std::fabs(read - value) > bound)
        fail("reads back too far from the value", value, precision, text);
    return 0;
}
