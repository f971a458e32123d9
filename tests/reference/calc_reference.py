#!/usr/bin/env python3
"""An independent model of Mirelo's calculation, in exact rational arithmetic.

Every rounding the program makes is modelled explicitly: to the 64-bit significand of the
80-bit extended type after each extended operation, to double where a value is stored, and
the decimal texts by their rules. Random cases go through the real window (calc_driver) and
every text it shows must equal the model's.

    calc_reference.py DRIVER [--cases N] [--seed S] [--emulator RUNNER] [--against DRIVER2]
    calc_reference.py --lab LAB_DRIVER [--cases N] [--seed S]
    calc_reference.py --serve
    calc_reference.py --randomuse TST_RANDOMUSE [--emulator RUNNER]

With --serve the model judges a test that drives the window itself (tst_randomuse): one JSON
line in for each calculation the window made, with what it showed then, and at once one JSON
line out, {"disagreement": null} or the first text that differs from the model's. A
calculation is {"event": E, "item": I, "readings": [texts], "error": the error box's text or
"", "kept": whether everything else stayed as it was, "values": [[key, text]] for the six
results, "deviations": [the deviation column's texts], "caption": text, "series1" and
"series2": [[x, y]] the chart's points}. JSON keeps any text a cell can hold, spaces and tabs
included, and the shortest form of a double is that double exactly.

A Windows build under Wine cannot talk to this model through pipes (Wine starts a Linux program
with /dev/null in place of the pipes a Windows program hands it), so --randomuse runs the test
with MIRELO_RANDOMUSE_LOG naming a log it writes instead: its first line {"seed": S}, then a
line {"event": E, "action": name} for every event and a calculation as above for every
calculation, and {"finished": N} at the end. The model judges the log after the run and
reports the first disagreement with its event, the seed and the events before it.

With --emulator the driver runs under it (a Windows build under Wine); with --against a second
driver (the Linux build) gets the same cases, and both must show the same texts.

With --lab the cases also carry an instrument error (directly, or as class and limit), a
name and a unit, and the driver answers with what the panel "Итог" shows: the total error,
ε and the final line. The rounding is modelled with the decimal module on the 18-digit
expansion, independently of how the program does it.
"""

import argparse
import collections
import decimal
import json
import os
import random
import subprocess
import sys
from fractions import Fraction as F
from math import isqrt

# Halfway between the largest double and 2^1024: rounding from here gives infinity.
DOUBLE_OVERFLOW = (2 - F(1, 2**53)) * F(2) ** 1023


class Failure(Exception):
    """An error the program reports: the message it shows."""


# The extended type: 64-bit significand, normal from 2^-16382, subnormal steps of 2^-16445,
# and from 2^16384 (after rounding) infinity.
EXT_QUANTUM = -16445
EXT_LIMIT = F(2) ** 16384


class ExtendedOverflow(Exception):
    """A result beyond the extended range: infinity in the program."""


def round_bits(x, bits, quantum=None):
    """x to `bits` significant bits, ties to even; never a step below 2^quantum."""
    if x == 0:
        return F(0)
    sign = -1 if x < 0 else 1
    a, b = abs(x.numerator), x.denominator

    def scaled(e):  # x / 2^e as a numerator and a denominator, in integers for speed
        return (a << -e, b) if e < 0 else (a, b << e)

    e = a.bit_length() - b.bit_length() - bits
    while True:
        n, d = scaled(e)
        if n >= d << bits:
            e += 1
        elif n < d << (bits - 1):
            e -= 1
        else:
            break
    if quantum is not None and e < quantum:
        e = quantum  # a subnormal: fewer bits
        n, d = scaled(e)
    q, r = divmod(n, d)
    if 2 * r > d or (2 * r == d and q % 2 == 1):
        q += 1
    return sign * (F(q << e) if e >= 0 else F(q, 1 << -e))


def ext(x):
    r = round_bits(x, 64, EXT_QUANTUM)
    if abs(r) >= EXT_LIMIT:
        raise ExtendedOverflow()
    return r


def dbl(x):
    if abs(x) >= DOUBLE_OVERFLOW:
        raise Failure("Нецелочисленное переполнение")
    return round_bits(x, 53, -1074)


def ext_sqrt(x):
    if x == 0:
        return F(0)
    e = (x.numerator.bit_length() - x.denominator.bit_length()) // 2 - 64
    while True:
        a = x / F(4) ** e
        q = isqrt(a.numerator // a.denominator)
        if q >= 2**64:
            e += 1
        elif q < 2**63:
            e -= 1
        else:
            break
    half = (F(q) + F(1, 2)) ** 2
    if a > half or (a == half and q % 2 == 1):
        q += 1
    return F(q) * F(2) ** e


def power_of_ten(k):
    """10^k in the extended type, or None beyond its range."""
    try:
        return ext(F(10) ** k)
    except ExtendedOverflow:
        return None


DIGITS = "0123456789"


def read(text):
    def invalid():
        raise Failure("'%s' - неверное дробное значение" % text)

    i, n = 0, len(text)
    while i < n and text[i] == " ":
        i += 1
    negative = False
    if i < n and text[i] in "+-":
        negative = text[i] == "-"
        i += 1
    # Infinity once the digits pass the extended range; no later step makes it finite.
    mantissa, fraction_digits, consumed, infinite = F(0), 0, False, False

    def accumulate(digit):
        nonlocal mantissa, infinite
        try:
            mantissa = ext(ext(mantissa * 10) + int(digit))  # two operations, two roundings
        except ExtendedOverflow:
            infinite = True

    while i < n and text[i] in DIGITS:
        accumulate(text[i])
        i += 1
        consumed = True
    if i < n and text[i] == ",":
        i += 1
        consumed = True
        while i < n and text[i] in DIGITS:
            accumulate(text[i])
            i += 1
            fraction_digits += 1
    if not consumed:
        invalid()
    exponent = 0
    if i < n and text[i] in "Ee":
        i += 1
        negative_exponent = False
        if i < n and text[i] in "+-":
            negative_exponent = text[i] == "-"
            i += 1
        while i < n and text[i] in DIGITS and exponent < 500:
            exponent = exponent * 10 + int(text[i])
            i += 1
        if negative_exponent:
            exponent = -exponent
    while i < n and text[i] == " ":
        i += 1
    if i != n:
        invalid()
    if infinite:
        invalid()
    scale = exponent - fraction_digits
    value = mantissa
    try:
        if mantissa != 0 and scale > 0:
            power = power_of_ten(scale)
            if power is None:
                invalid()
            value = ext(mantissa * power)
        elif mantissa != 0 and scale < 0:
            # Where 10^k itself is beyond the range the quotient is rounded once.
            power = power_of_ten(-scale)
            value = ext(mantissa / (power if power is not None else F(10) ** -scale))
    except ExtendedOverflow:
        invalid()
    if mantissa != 0 and value == 0:
        invalid()  # below the smallest subnormal
    return -value if negative else value


def write(x, precision):
    p = max(2, min(18, precision))
    if x == 0:
        return "0"
    m = abs(x)
    e = len(str(m.numerator)) - len(str(m.denominator))
    while m >= F(10) ** e:
        e += 1
    while m < F(10) ** (e - 1):
        e -= 1
    scaled = m / F(10) ** (e - 18)
    q, r = divmod(scaled.numerator, scaled.denominator)
    rest = F(r, scaled.denominator)
    if rest > F(1, 2) or (rest == F(1, 2) and q % 2 == 1):
        q += 1
    digits = str(q)
    if len(digits) == 19:
        digits, e = digits[:18], e + 1
    if p < 18 and digits[p] >= "5":
        digits = str(int(digits[:p]) + 1)
        if len(digits) > p:
            digits, e = "1", e + 1
    else:
        digits = digits[:p]
    digits = digits.rstrip("0")
    k = len(digits)
    if e > p or e < -3:
        out = digits[0] + ("," + digits[1:] if k > 1 else "") + "E" + str(e - 1)
    elif e <= 0:
        out = "0," + "0" * -e + digits
    elif k < e:
        out = digits + "0" * (e - k)
    else:
        out = digits[:e] + ("," + digits[e:] if k > e else "")
    return ("-" if x < 0 else "") + out


STUDENT = {
    4: (2.92, 4.303, 9.925), 5: (2.353, 3.182, 5.841), 6: (2.132, 2.776, 4.604),
    7: (2.015, 2.571, 4.032), 8: (1.943, 2.447, 3.707), 9: (1.895, 2.365, 3.499),
    10: (1.86, 2.306, 3.355), 11: (1.833, 2.262, 3.25),
}


NO_PROBABILITY = "Выберите доверительную вероятность: 0,90, 0,95 или 0,99"


class Shown:
    """What the window shows after a calculation: what it wrote, and the error that stopped it."""

    def __init__(self):
        self.error = None
        self.changed = False
        self.values = [""] * 6  # mean, t, S, absolute, relative, result line
        self.deviations = []
        self.chart = []
        self.caption = ""


def calculate(item, texts):
    shown = Shown()
    try:
        run(item, texts, shown)
    except Failure as failure:
        shown.error = str(failure)
    return shown


def run(item, texts, shown):
    n = len(texts)
    if n < 3:
        return  # too few readings: the command does nothing
    if item not in (0, 1, 2):
        raise Failure(NO_PROBABILITY)
    t = F(STUDENT[n + 1][item])  # the double nearest the table's decimal
    values = [read(text) for text in texts]
    total = F(0)
    for v in values:
        total = dbl(ext(v + total))
    mean = dbl(ext(total / n))
    p = max([3] + [sum(c in DIGITS for c in text) for text in texts])
    # From here on the window first clears what an earlier run left, then writes.
    shown.changed = True
    shown.values[0] = write(mean, p)
    deviations = []
    for v in values:
        deviations.append(dbl(ext(v - mean)))
        shown.deviations.append(write(deviations[-1], p + 1))
    shown.values[1] = write(t, 15)
    squares = F(0)
    for text in shown.deviations:
        d = read(text)
        squares = dbl(ext(ext(d * d) + squares))
    s = dbl(ext_sqrt(ext(squares / (n * (n - 1)))))
    shown.values[2] = write(s, p - 1)
    a = ext(s * t)
    shown.values[3] = write(a, p - 2)
    shown._mean, shown._absolute = mean, a
    if mean == 0:
        raise Failure("Нецелочисленное деление на ноль" if a != 0 else
                      "Неверная операция с дробными числами")
    # An error is a magnitude: the relative error divides by the size of the mean.
    r = ext(a / abs(mean))
    shown.values[4] = write(r, p - 2)
    errors = (write(mean, p + 1), shown.values[3], shown.values[4])
    shown.values[5] = "x = %s ± %s;   %s" % errors
    shown.chart = [float(d).hex() for d in deviations]
    shown.caption = "Результат: X = %s ± %s;  %s" % errors


def driver_line(shown):
    if shown.error is not None:
        return "ERR|" + shown.error
    return "|".join(["OK"] + shown.values + shown.deviations + [shown.caption])


def judge(seen):
    """The first thing a calculation the window showed differs in from the model, or None."""
    x = calculate(seen["item"], seen["readings"])
    # The error box closes the message with a full stop.
    error = "" if x.error is None else x.error + "."
    if seen["error"] != error:
        return 'the error box showed "%s", the model expects "%s" (probability item %d)' % (
            seen["error"], error, seen["item"])
    if not x.changed:
        if not seen["kept"]:
            return 'the window should have kept what it showed, after "%s"' % error
        return None
    # What the calculation did not get to is left empty.
    for (key, shown), value in zip(seen["values"], x.values):
        if shown != value:
            return 'row "%s" shows "%s", the model gives "%s"' % (key, shown, value)
    for r, shown in enumerate(seen["deviations"]):
        deviation = x.deviations[r] if r < len(x.deviations) else ""
        if shown != deviation:
            return 'deviation %d is "%s", the model gives "%s"' % (r + 1, shown, deviation)
    if seen["caption"] != x.caption:
        return 'the caption is "%s", the model gives "%s"' % (seen["caption"], x.caption)
    series1, series2 = seen["series1"], seen["series2"]
    if len(series1) != len(x.chart) or len(series2) != len(x.chart):
        return "the chart has %d and %d points, the model %d each" % (
            len(series1), len(series2), len(x.chart))
    for i, (p1, p2, y) in enumerate(zip(series1, series2, x.chart)):
        y = float.fromhex(y)
        if p1 != [i, y] or p2 != [i, 0]:
            return "chart point %d is %s / %s, the model gives [%d, %r] / [%d, 0]" % (
                i, p1, p2, i, y, i)
    return None


def serve():
    sys.stdin.reconfigure(encoding="utf-8")
    sys.stdout.reconfigure(encoding="utf-8")
    while line := sys.stdin.readline():
        print(json.dumps({"disagreement": judge(json.loads(line))}), flush=True)
    return 0


def randomuse_main(program, emulator=None):
    folder = os.path.dirname(os.path.abspath(program))
    log, report = os.path.join(folder, "randomuse.log"), os.path.join(folder, "randomuse.txt")
    for path in (log, report):
        if os.path.exists(path):
            os.remove(path)

    def native(path):  # a Windows program under Wine sees the Unix root as drive Z:
        return "Z:" + path.replace("/", "\\") if emulator else path

    command = ([emulator] if emulator else []) + [program, "-o", native(report) + ",txt"]
    # Under Wine a Windows program's standard output is often lost: QtTest writes to a file.
    status = subprocess.run(command, env=dict(os.environ, MIRELO_RANDOMUSE_LOG=native(log)),
                            check=False).returncode
    if os.path.exists(report):
        with open(report, encoding="utf-8", errors="replace") as text:
            print(text.read(), end="")
    print("%s exited with %d" % (os.path.basename(program), status))
    if not os.path.exists(log):
        print("the test wrote no log")
        return 1
    print("the reference model on %s:" % log)
    return 1 if check_log(log) or status else 0


def check_log(path):
    seed, finished, results, errors = None, None, 0, 0
    history = collections.deque(maxlen=25)  # the last events, for a failure report
    with open(path, encoding="utf-8") as log:
        for line in log:
            record = json.loads(line)
            if "seed" in record:
                seed = record["seed"]
            elif "finished" in record:
                finished = record["finished"]
            elif "action" in record:
                history.append("%d: %s" % (record["event"], record["action"]))
            else:
                why = judge(record)
                if why is not None:
                    print("event %d (seed %s): %s" % (record["event"], seed, why))
                    print("readings shown: %s" % ", ".join('"%s"' % t for t in record["readings"]))
                    print("last events:")
                    for event in history:
                        print("  " + event)
                    return 1
                if record["error"]:
                    errors += 1
                else:
                    results += 1
    print("random use, seed %s: %d results and %d errors verified against the reference model"
          % (seed, results, errors))
    if finished is None:
        print("the log ends before the run did")
        return 1
    # A run that never got a calculation checked would prove nothing.
    if not results or not errors:
        print("a run of %d events without both a result and an error proves nothing" % finished)
        return 1
    return 0


def edge_reading(rng):
    """A reading at the edges of the extended range, where reading becomes an error."""
    kind = rng.randrange(5)
    if kind == 0:  # about the largest value
        return "%d,%dE%d" % (rng.randint(1, 99), rng.randint(0, 999), rng.randint(4925, 4935))
    if kind == 1:  # normal, subnormal, below the smallest subnormal
        return "%dE-%d" % (rng.randint(1, 999), rng.randint(4928, 4960))
    if kind == 2:
        return "0," + "0" * rng.randint(4925, 4955) + str(rng.randint(1, 99))
    if kind == 3:  # digits alone past the range
        return "".join(rng.choice("123456789") for _ in range(rng.randint(4928, 4936)))
    return rng.choice(["1E5000000", "1E-5000000", "1E-0004", "-1E+499", "0E99999"])


def random_reading(rng):
    kind = rng.random()
    if kind < 0.05:
        return edge_reading(rng)
    if kind < 0.25:
        return "%d,%d" % (rng.randint(90, 110), rng.randint(0, 9))
    if kind < 0.4:
        return "%d,%02d" % (rng.randint(0, 20), rng.randint(0, 99))
    if kind < 0.5:
        return "0," + "0" * rng.randint(0, 6) + str(rng.randint(1, 99999))
    if kind < 0.6:
        return str(rng.randint(-50, 50))
    if kind < 0.7:
        return "%d,%dE%d" % (rng.randint(1, 99), rng.randint(0, 999), rng.randint(-300, 300))
    if kind < 0.8:
        return "".join(rng.choice("0123456789") for _ in range(rng.randint(15, 24)))
    if kind < 0.9:
        return "-" * (rng.random() < 0.3) + "%d,%0*d" % (
            rng.randint(0, 999), rng.randint(1, 10), rng.randint(0, 10**9))
    return rng.choice(["1", "0", "-1", "1E-5", "5E-4", "+3,", "9,9999", "99,995", ",5"])


def random_case(rng):
    n = rng.randint(3, 10)
    if rng.random() < 0.5:
        readings = [random_reading(rng) for _ in range(n)]
    else:  # close readings, as a real measurement gives
        scale = rng.choice([1, 10, 100, 1000, 0.01, 1e-5])
        places = rng.randint(1, 6)
        centre = rng.uniform(1, 9)
        readings = [("%.*f" % (places, scale * (centre + rng.uniform(-0.1, 0.1)))).replace(".", ",")
                    for _ in range(n)]
    return rng.randint(0, 2), readings


# The lab result.

OVERFLOW = "Нецелочисленное переполнение"
ZERO_ERROR = "погрешность равна нулю: укажите погрешность прибора"
SUPERSCRIPT = str.maketrans("0123456789-", "⁰¹²³⁴⁵⁶⁷⁸⁹⁻")
# Wide enough for every digit a rounded value can have; ties away from zero.
WIDE = decimal.Context(prec=20000, rounding=decimal.ROUND_HALF_UP, Emin=-30000, Emax=30000)


def ext_or_overflow(x):
    try:
        return ext(x)
    except ExtendedOverflow:
        raise Failure(OVERFLOW)


def non_negative(text):
    """An instrument text: a full stop reads as the comma; the message quotes the text typed."""
    try:
        v = read(text.replace(".", ","))
    except Failure:
        v = None
    if v is None or v < 0:
        raise Failure("'%s' - неверное дробное значение" % text)
    return v


def given_non_negative(text, missing):
    """One of the class and the limit: an empty one is asked for by its name."""
    if not text.strip():
        raise Failure(missing)
    return non_negative(text)


def instrument_error(form, first, second):
    """Δx пр and whether one was given."""
    if form == 0:
        if not first.strip():
            return F(0), False
        return non_negative(first), True
    if not first.strip() and not second.strip():
        return F(0), False
    k = given_non_negative(first, "Укажите класс точности K")
    a = given_non_negative(second, "Укажите предел измерений A")
    return ext_or_overflow(ext_or_overflow(k * a) / 100), True


def times_ten(x):
    try:
        return ext(10 * x)
    except ExtendedOverflow:
        return None  # infinity: nothing reaches it


def total_error(r, i):
    ten_i, ten_r = times_ten(i), times_ten(r)
    if ten_i is not None and r >= ten_i:
        return r, "random"
    if ten_r is not None and i >= ten_r:
        return i, "instrument"
    squares = ext_or_overflow(ext_or_overflow(r * r) + ext_or_overflow(i * i))
    return ext_sqrt(squares), "quadrature"


def expansion(x):
    """|x| to 18 significant digits, ties to even, as a Decimal."""
    x = abs(x)
    context = decimal.Context(prec=18, rounding=decimal.ROUND_HALF_EVEN, Emin=-30000, Emax=30000)
    return context.divide(decimal.Decimal(x.numerator), decimal.Decimal(x.denominator))


def fixed(d):
    return format(d, "f").replace(".", ",")


def powered(text):
    """A general-format text without its E: 1,5E-5 as 1,5·10⁻⁵."""
    if "E" not in text:
        return text
    mantissa, exponent = text.split("E")
    return mantissa + "·10" + str(int(exponent)).translate(SUPERSCRIPT)


def significant(x, count):
    """|x| rounded half up to `count` significant digits of its expansion, and the place of the
    last one; a carry out of the first digit keeps `count` digits (0,096 → 0,1)."""
    e = expansion(x)
    q = e.adjusted() - count + 1
    r = WIDE.quantize(e, decimal.Decimal(1).scaleb(q))
    if r.adjusted() > e.adjusted():
        q += 1
        r = WIDE.quantize(r, decimal.Decimal(1).scaleb(q))
    return r, q


def percent_text(percent):
    """ε with two significant digits, a trailing zero kept, and the standard form outside
    the places 10⁻⁴ to 10⁰."""
    if percent == 0:
        return "0"
    r, q = significant(percent, 2)
    if -4 <= q <= 0:
        return fixed(r)
    power = r.adjusted()
    return fixed(WIDE.scaleb(r, -power)) + "·10" + str(power).translate(SUPERSCRIPT)


def shown_value(x, precision):
    """The exact decimal that write(x, precision) denotes."""
    return decimal.Decimal(write(x, precision).replace(",", "."))


def shown_rule(r, i):
    ten = decimal.Decimal(10)
    if r >= WIDE.multiply(ten, i):
        return "random"
    if i >= WIDE.multiply(ten, r):
        return "instrument"
    return "quadrature"


def error_precision(random, instrument, given, total, rule):
    """The fewest significant digits, from 3, whose texts of the errors give the rule's case and
    Δx's first digit as the values do."""
    first = expansion(total).as_tuple().digits[0] if total != 0 else None
    for p in range(3, 18):
        if given and shown_rule(shown_value(random, p), shown_value(instrument, p)) != rule:
            continue
        if first is not None and shown_value(total, p).normalize().as_tuple().digits[0] != first:
            continue
        return p
    return 18


def rounded_result(mean, error):
    """The bracket text, or None for a zero error."""
    if error == 0:
        return None
    e = expansion(error)
    kept = 2 if str(e.as_tuple().digits[0]) in "12" else 1
    q = e.adjusted() - kept + 1
    r = WIDE.quantize(e, decimal.Decimal(1).scaleb(q))
    if r.adjusted() > e.adjusted():  # 9,6 → 10: one place up, the same count of digits
        q += 1
        r = WIDE.quantize(r, decimal.Decimal(1).scaleb(q))
    m = WIDE.quantize(expansion(mean) if mean != 0 else decimal.Decimal(0),
                      decimal.Decimal(1).scaleb(q))
    sign = "-" if mean < 0 and m != 0 else ""
    if -4 <= q <= 0:
        return "(%s%s ± %s)" % (sign, fixed(m), fixed(r))
    power = m.adjusted() if m != 0 else r.adjusted()
    text = "(%s%s ± %s)" % (sign, fixed(WIDE.scaleb(m, -power)), fixed(WIDE.scaleb(r, -power)))
    return text + ("·10" + str(power).translate(SUPERSCRIPT) if power != 0 else "")


def with_full_stop(message):
    return message + "." if message and message[-1] > "." else message


def lab(item, texts, form, first, second, name, unit):
    """What the panel shows: ("ERR", message), ("NONE",) or ("OK", Δx, ε, final line)."""
    try:
        instrument, given = instrument_error(form, first, second)
    except Failure as failure:
        return ("ERR", with_full_stop(str(failure)))
    shown = Shown()
    try:
        run(item, texts, shown)
    except Failure:
        pass
    if not hasattr(shown, "_absolute"):
        return ("NONE",)
    values = [read(text) for text in texts]
    # Readings equal as read have no random error, and their mean is the reading.
    equal = all(v == values[0] for v in values)
    mean = values[0] if equal else shown._mean
    random = F(0) if equal else shown._absolute
    largest = max(abs(v) for v in values)
    try:
        total, rule = total_error(random, instrument)
        # A mean of at most 10⁻¹² of the largest reading is the arithmetic's residue of zero.
        if abs(mean) * 10**12 <= largest:
            relative = None
        else:
            relative = percent_text(ext_or_overflow(ext_or_overflow(total / abs(mean)) * 100)) + " %"
    except Failure as failure:
        return ("ERR", with_full_stop(str(failure)))
    name = name.strip() or "x"
    unit = unit.strip()
    total_text = powered(write(total, error_precision(random, instrument, given, total, rule)))
    bracket = rounded_result(mean, total)
    if bracket is None:
        digits = max([3] + [sum(c in DIGITS for c in text) for text in texts])
        line = "%s = %s" % (name, powered(write(mean, digits))) + (" " + unit if unit else "")
        line += ";  " + ZERO_ERROR
    else:
        line = "%s = %s" % (name, bracket) + (" " + unit if unit else "")
        line += ";  %s;  p = %s" % (
            "ε = " + relative if relative is not None else "ε не определена: среднее равно нулю",
            ("0,90", "0,95", "0,99")[item])
    return ("OK", total_text, relative or "", line)


def random_instrument(rng):
    kind = rng.random()
    if kind < 0.15:
        return 0, "", ""
    if kind < 0.45:
        return 0, rng.choice(["0,03", "0,5", "1", "0,0001", "2,5E-3", "0", "1E-7", "100", "0.03",
                              "%d,%02d" % (rng.randint(0, 3), rng.randint(0, 99)),
                              "0,0%d" % rng.randint(1, 999)]), ""
    if kind < 0.8:
        return 1, rng.choice(["0,5", "1", "1,5", "2,5", "4", "0,1", "1.5"]), rng.choice(
            ["1", "2", "10", "7,5", "0,3", "100", "250", "1E-3", "7.5"])
    return rng.randrange(2), rng.choice(["-1", "abc", "1.5", "", "1E4000", ",", "+0,2"]), \
        rng.choice(["", "2", "-3", "1E4000", "x"])


def lab_main(driver, cases_count, seed, emulator=None):
    rng = random.Random(seed)
    cases = []
    for _ in range(cases_count):
        item, readings = random_case(rng)
        kind = rng.random()
        if kind < 0.1:  # equal readings, each written its own way or all alike
            reading = rng.choice(["1,6", "5", "0,1", "12,30", "-3,7", "1E-5", "0"])
            readings = [rng.choice([reading, reading + "0" if "," in reading else reading])
                        for _ in readings]
        elif kind < 0.2:  # a mean that is the residue of zero, or only close to it
            reading = rng.choice(["0,001", "1,6", "0,3", "12,345", "1E12"])
            readings = ["-" + reading, reading, rng.choice(["0", "0", "3", "6"])]
        form, first, second = random_instrument(rng)
        name = rng.choice(["x", "d", " l ", "", "U"])
        unit = rng.choice(["", "мм", " В ", "м/с²"])
        cases.append((item, readings, form, first, second, name, unit))
    stdin = "".join("%d\t%d\t%s\t%s\t%s\t%s\t%s\n" % (item, form, first, second, name, unit,
                                                    " ".join(readings))
                    for item, readings, form, first, second, name, unit in cases)
    command = [emulator, driver] if emulator else [driver]
    shown = [line.rstrip("\r") for line in
             subprocess.run(command, input=stdin, capture_output=True, text=True,
                            encoding="utf-8", check=True).stdout.splitlines()]
    if len(shown) != len(cases):
        print("driver answered %d of %d cases" % (len(shown), len(cases)))
        return 1
    failed = 0
    for case, got in zip(cases, shown):
        expected = "|".join(lab(*case))
        if got != expected:
            failed += 1
            if failed <= 5:
                print("case: %r\n  expected %s\n  shown    %s" % (case, expected, got))
    print("lab, seed %d: %d passed, %d failed" % (seed, len(cases) - failed, failed))
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("driver", nargs="?")
    parser.add_argument("--cases", type=int, default=400)
    parser.add_argument("--seed", type=int, default=20261215)
    parser.add_argument("--serve", action="store_true")
    parser.add_argument("--emulator")
    parser.add_argument("--against")
    parser.add_argument("--lab", metavar="LAB_DRIVER")
    parser.add_argument("--randomuse", metavar="TST_RANDOMUSE")
    args = parser.parse_args()
    if args.serve:
        return serve()
    if args.randomuse:
        return randomuse_main(args.randomuse, args.emulator)
    if args.lab:
        return lab_main(args.lab, args.cases, args.seed, args.emulator)
    if args.driver is None:
        parser.error("the driver or --serve is needed")
    rng = random.Random(args.seed)
    cases = [random_case(rng) for _ in range(args.cases)]
    stdin = "".join("%d %s\n" % (item, " ".join(readings)) for item, readings in cases)
    command = [args.emulator, args.driver] if args.emulator else [args.driver]
    shown = [line.rstrip("\r") for line in
             subprocess.run(command, input=stdin, capture_output=True, text=True,
                            encoding="utf-8", check=True).stdout.splitlines()]
    if len(shown) != len(cases):
        print("driver answered %d of %d cases" % (len(shown), len(cases)))
        return 1
    failed = 0
    if args.against:
        other = subprocess.run([args.against], input=stdin, capture_output=True, text=True,
                               encoding="utf-8", check=True).stdout.splitlines()
        differ = [(case, a, b) for case, a, b in zip(cases, shown, other) if a != b]
        for (item, readings), a, b in differ[:5]:
            print("case: %d %s\n  this build %s\n  the other  %s" % (item, " ".join(readings),
                                                                      a, b))
        print("against %s: %d the same, %d different" % (args.against, len(cases) - len(differ),
                                                        len(differ)))
        failed += len(differ)
    for (item, readings), got in zip(cases, shown):
        expected = driver_line(calculate(item, readings))
        if got != expected:
            failed += 1
            if failed <= 5:
                print("case: %d %s\n  expected %s\n  shown    %s" % (item, " ".join(readings),
                                                                   expected, got))
    print("seed %d: %d passed, %d failed" % (args.seed, len(cases) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
