#include "platform/Platform.h"

// Both systems run on x86-64 with GCC's 80-bit long double, so the unit is set the same way
// on both, by its own instructions: the C runtimes' helpers (fesetenv, _controlfp_s) differ,
// and Microsoft's refuses the precision bits on x64.
namespace Platform {

void setFloatingPointUnit() {
    const unsigned short controlWord = ExtendedControlWord;
    asm volatile("fldcw %0" : : "m"(controlWord));
    // Round to nearest, all six exceptions masked, neither flush-to-zero nor denormals-are-zero.
    const unsigned int sseControl = 0x1F80;
    asm volatile("ldmxcsr %0" : : "m"(sseControl));
}

unsigned short floatingPointControlWord() {
    unsigned short controlWord = 0;
    asm volatile("fnstcw %0" : "=m"(controlWord));
    return controlWord;
}

} // namespace Platform
