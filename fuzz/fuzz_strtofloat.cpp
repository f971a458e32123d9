// StrToFloat on any bytes: it returns a finite value or throws EConvertError with the message
// that names the whole text. A text it accepts with at most 18 significant digits as typed
// (so the digits accumulate exactly) and a decimal exponent within ±27 comes back from
// FloatToStrF at precision 18 with the same digits and exponent.

#include "calc/DecimalText.h"
#include "fuzz/TextShape.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char *what, const std::string &text, const std::string &detail) {
    std::fprintf(stderr, "fuzz_strtofloat: %s\n  text: \"%s\"\n  %s\n", what, text.c_str(),
                 detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    long double value = 0;
    try {
        value = StrToFloat(text);
    } catch (const EConvertError &e) {
        // what() ends at a NUL byte of the text, so compare as C strings.
        const std::string expected = "'" + text + "' - неверное дробное значение";
        if (std::strcmp(e.what(), expected.c_str()) != 0)
            fail("wrong message", text, e.what());
        return 0;
    }
    if (!std::isfinite(value))
        fail("accepted a value that is not finite", text, "");

    const TextShape read = shapeOf(text, true);
    if (read.typedDigits > 18)
        return 0;
    const long scientific = read.exponent - 1;
    if (!read.digits.empty() && (scientific < -27 || scientific > 27))
        return 0;
    const std::string written = FloatToStrF(value, ffGeneral, 18, 0);
    const TextShape back = shapeOf(written, false);
    const bool same =
        read.digits == back.digits &&
        (read.digits.empty() || (read.exponent == back.exponent && read.negative == back.negative));
    if (!same)
        fail("precision 18 does not give the digits back", text, "written: \"" + written + "\"");
    return 0;
}
