#!/usr/bin/env python3
"""An independent model of Mirelo's indirect measurement: sympy's derivatives, values to 50
digits with mpmath, and the lab result's rounding of calc_reference.py.

    indirect_reference.py DRIVER [--cases N] [--seed S] [--emulator RUNNER] [--against DRIVER2]

Random lab formulas over one to five quantities (products of powers, sums and differences
with cancellation, roots, trigonometry, logarithms, exponentials, and compositions of them)
go to the driver with decimal-comma means and errors. For each case the model checks:
  - the printed derivative of every quantity, read back by this script's own reader of the
    course's notation, against sympy's derivative of the formula at the means, and that it is
    simplified (no two numbers in one product, no factor or divisor 1, no term 0, no
    exponent 1);
  - ȳ, every partial, the probable and the maximum error and ε against their exact values;
  - ε's text and the final line text for text, except where an exact value lies so close to a
    rounding tie (1e-13 relative, or the value's tolerance where that is wider) that the
    program's value may round the other way: such rows are counted and reported, not judged;
  - a domain error (the logarithm of a non-positive number, the root of a negative one, asin
    or acos beyond ±1, a negative number to a fractional power) by its kind and by the value
    of the argument the message quotes.

The tolerances come from a running error analysis of the tree the program evaluates (the
formula as generated, the derivative as printed): each operation adds one rounding of its
result and passes on its operands' errors times its own sensitivity, in units of the extended
type's 2⁻⁶⁴; a value must lie within 64 of those bounds, and never closer than 1e-15 relative
is asked. Where a difference cancels (designed in: means a few parts in 10⁶ apart) the bound
is wide by as much as the cancellation, and only there.

With --emulator the driver runs under it (a Windows build under Wine); with --against a second
driver (the Linux build) gets the same cases, and every text both print (the stage and message
of an error, the derivatives, ε's text, the final line) must be the same.
"""

import argparse
import os
import random
import subprocess
import sys
from fractions import Fraction as F

try:
    import mpmath
    import sympy
except ImportError:
    print("skip: python3-sympy is not installed")
    # On CI every test must run.
    sys.exit(1 if os.environ.get("CI") == "true" else 77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calc_reference import percent_text, rounded_result  # noqa: E402  the lab rounding

mpmath.mp.dps = 50
U = mpmath.mpf(2) ** -64
PROBABILITY = ("0,90", "0,95", "0,99")
FUNCTIONS = ("sqrt", "sin", "cos", "tan", "asin", "acos", "atan", "ln", "lg", "exp", "abs")
SUPERSCRIPTS = {"²": 2, "³": 3}


class DomainError(Exception):
    def __init__(self, kind, node):
        super().__init__(kind)
        self.kind, self.node = kind, node


class NearTie(Exception):
    """An argument so close to its domain's edge that the program may fall on either side."""


# A tree: ("n", Fraction, text), ("q", name), ("pi",), ("deg", x), ("neg", x),
# ("f", function, x), and (op, a, b) for op in + - * / ^.

def decimal_value(text):
    text = text.replace(",", ".")
    mantissa, _, exponent = text.upper().partition("E")
    return F(mantissa) * F(10) ** int(exponent or 0)


class Reader:
    """The course's notation as the program prints it (and as it reads formulas)."""

    def __init__(self, text):
        self.s, self.i = text, 0

    def error(self, what):
        raise ValueError("%s at %d in %r" % (what, self.i, self.s))

    def peek(self):
        while self.i < len(self.s) and self.s[self.i] == " ":
            self.i += 1
        return self.s[self.i] if self.i < len(self.s) else ""

    def take(self, c):
        if self.peek() == c:
            self.i += 1
            return True
        return False

    def formula(self):
        e = self.sum()
        if self.peek():
            self.error("unread text")
        return e

    def sum(self):
        e = self.product()
        while True:
            c = self.peek()
            if c == "+":
                self.i += 1
                e = ("+", e, self.product())
            elif c in "-−" and c:
                self.i += 1
                e = ("-", e, self.product())
            else:
                return e

    def product(self):
        e = self.unary()
        while True:
            c = self.peek()
            if c and c in "*·×":
                self.i += 1
                e = ("*", e, self.unary())
            elif c == "/":
                self.i += 1
                e = ("/", e, self.unary())
            else:
                return e

    def unary(self):
        c = self.peek()
        if c and c in "-−":
            self.i += 1
            return ("neg", self.unary())
        if c == "+":
            self.i += 1
            return self.unary()
        return self.power()

    def power(self):
        e = self.postfix()
        if self.take("^"):
            return ("^", e, self.unary())
        return e

    def postfix(self):
        e = self.atom()
        while self.peek() in SUPERSCRIPTS and self.peek():
            e = ("^", e, ("n", F(SUPERSCRIPTS[self.peek()]), self.peek()))
            self.i += 1
        return e

    def atom(self):
        c = self.peek()
        if not c:
            self.error("end")
        if c == "(":
            self.i += 1
            e = self.sum()
            if not self.take(")"):
                self.error("no )")
            return e
        if c == "√":
            self.i += 1
            return ("f", "sqrt", self.atom())
        if c == "π":
            self.i += 1
            return ("pi",)
        if c.isdigit() or c in ",.":
            start = self.i
            while self.i < len(self.s) and (self.s[self.i].isdigit() or self.s[self.i] in ",."):
                self.i += 1
            if self.i < len(self.s) and self.s[self.i] in "Ee":
                self.i += 1
                if self.s[self.i] in "+-":
                    self.i += 1
                while self.i < len(self.s) and self.s[self.i].isdigit():
                    self.i += 1
            text = self.s[start:self.i]
            return self.degrees(("n", decimal_value(text), text))
        if c.isalpha() or c == "_":
            start = self.i
            while self.i < len(self.s) and self.s[self.i] not in SUPERSCRIPTS and (
                    self.s[self.i].isalnum() or self.s[self.i] == "_"):
                self.i += 1
            name = self.s[start:self.i]
            if name in FUNCTIONS and self.peek() == "(":
                self.i += 1
                e = self.sum()
                if not self.take(")"):
                    self.error("no )")
                return ("f", name, e)
            if name == "pi":
                return ("pi",)
            return self.degrees(("q", name))
        self.error("unknown %r" % c)

    def degrees(self, e):
        return ("deg", e) if self.take("°") else e


def unreadable(e):
    """What a printed derivative leaves unsimplified: two numbers in one product, a factor or
    divisor 1, a term 0, an exponent 1; None when there is nothing."""
    k = e[0]
    if k == "*":
        factors, stack = [], [e]
        while stack:
            x = stack.pop()
            if x[0] == "*":
                stack += [x[1], x[2]]
            else:
                factors.append(x)
        numbers = [x for x in factors if x[0] == "n"]
        if len(numbers) > 1 or any(x[1] in (0, 1) for x in numbers):
            return "numbers left in a product"
    if k in "+-" and len(k) == 1 and any(x[0] == "n" and x[1] == 0 for x in e[1:]):
        return "a term 0"
    if k == "/" and e[2][0] == "n" and e[2][1] == 1:
        return "a divisor 1"
    if k == "^" and e[2][0] == "n" and e[2][1] == 1:
        return "an exponent 1"
    for x in e[1:]:
        if isinstance(x, tuple):
            why = unreadable(x)
            if why:
                return why
    return None


def to_sympy(e, symbols):
    k = e[0]
    if k == "n":
        return sympy.Rational(e[1].numerator, e[1].denominator)
    if k == "q":
        return symbols[e[1]]
    if k == "pi":
        return sympy.pi
    if k == "deg":
        return to_sympy(e[1], symbols) * sympy.pi / 180
    if k == "neg":
        return -to_sympy(e[1], symbols)
    if k == "f":
        x = to_sympy(e[2], symbols)
        return {"sqrt": sympy.sqrt, "sin": sympy.sin, "cos": sympy.cos, "tan": sympy.tan,
                "asin": sympy.asin, "acos": sympy.acos, "atan": sympy.atan, "ln": sympy.log,
                "lg": lambda v: sympy.log(v, 10), "exp": sympy.exp, "abs": sympy.Abs}[e[1]](x)
    a, b = to_sympy(e[1], symbols), to_sympy(e[2], symbols)
    return {"+": a + b, "-": a - b, "*": a * b, "/": a / b, "^": a ** b}[k]


def evaluate(e, env, number_unit=2):
    """The exact value in the program's order of evaluation, with the bound of the program's
    error in units of 2⁻⁶⁴ (numbers read within `number_unit` of those, relative)."""
    k = e[0]
    if k == "n":
        v = mpmath.mpf(e[1].numerator) / e[1].denominator
        return v, abs(v) * number_unit
    if k == "q":
        v = env[e[1]]
        return v, abs(v) * 2
    if k == "pi":
        return +mpmath.pi, +mpmath.pi
    if k == "deg":
        x, a = evaluate(e[1], env, number_unit)
        v = x * mpmath.pi / 180
        return v, a * mpmath.pi / 180 + 2 * abs(v)
    if k == "neg":
        x, a = evaluate(e[1], env, number_unit)
        return -x, a
    if k == "f":
        return function(e, *evaluate(e[2], env, number_unit))
    x, ax = evaluate(e[1], env, number_unit)
    y, ay = evaluate(e[2], env, number_unit)
    if k == "+":
        v = x + y
        return v, ax + ay + abs(v)
    if k == "-":
        v = x - y
        return v, ax + ay + abs(v)
    if k == "*":
        v = x * y
        return v, ax * abs(y) + ay * abs(x) + abs(v)
    if k == "/":
        if y == 0:
            raise ValueError("a generated division by zero")
        v = x / y
        return v, ax / abs(y) + abs(x) * ay / y ** 2 + abs(v)
    if x == 0:
        raise ValueError("a generated power of zero")
    if x < 0 and y != int(y):
        near(y - mpmath.nint(y), ay)
        raise DomainError("Степень отрицательного числа с дробным показателем", e)
    v = x ** y
    return v, abs(y * v / x) * ax + abs(v * mpmath.log(abs(x))) * ay + 4 * abs(v)


def near(distance, bound):
    if abs(distance) <= 64 * U * bound + mpmath.mpf(10) ** -30:
        raise NearTie()


def function(e, x, a):
    f = e[1]
    if f == "sqrt":
        near(x, a)
        if x < 0:
            raise DomainError("Корень из отрицательного числа", e)
        v = mpmath.sqrt(x)
        return v, a / (2 * v) + abs(v)
    if f in ("sin", "cos", "tan"):
        v = getattr(mpmath, f)(x)
        slope = {"sin": mpmath.cos(x), "cos": mpmath.sin(x), "tan": 1 / mpmath.cos(x) ** 2}[f]
        # The reduction of the argument by π costs a part of |x| itself.
        return v, abs(slope) * (a + abs(x)) + 4 * abs(v)
    if f in ("asin", "acos"):
        near(abs(x) - 1, a)
        if abs(x) > 1:
            raise DomainError("Арксинус числа больше 1 по модулю" if f == "asin" else
                              "Арккосинус числа больше 1 по модулю", e)
        v = getattr(mpmath, f)(x)
        return v, a / mpmath.sqrt(1 - x * x) + 4 * abs(v)
    if f == "atan":
        v = mpmath.atan(x)
        return v, a / (1 + x * x) + 4 * abs(v)
    if f in ("ln", "lg"):
        near(x, a)
        if x <= 0:
            raise DomainError("Логарифм неположительного числа", e)
        v = mpmath.log(x) if f == "ln" else mpmath.log10(x)
        return v, a / x + 4 * abs(v)
    if f == "exp":
        v = mpmath.exp(x)
        return v, v * a + 4 * v
    return abs(x), a


def exact(text):
    """A value the driver wrote as m:e, m · 2^e."""
    m, e = text.split(":")
    return mpmath.ldexp(mpmath.mpf(int(m)), int(e))


def fraction(v):
    m, e = mpmath.frexp(v)
    return F(int(mpmath.ldexp(m, mpmath.mp.prec))) * F(2) ** (e - mpmath.mp.prec)


def tolerance(v, bound):
    return max(mpmath.mpf("1e-15") * abs(v), 64 * U * bound)


def final_line(name, unit, item, y, dy):
    """ε's text and the final line for the values y and Δy."""
    percent = percent_text(fraction(dy / abs(y) * 100)) + " %"
    bracket = rounded_result(fraction(y), fraction(dy))
    line = "%s = %s" % (name, bracket) + (" " + unit if unit else "")
    return percent, line + ";  ε = %s;  p = %s" % (percent, PROBABILITY[item])


# Generation.

NAMES = ["m", "D", "h", "l", "T", "U", "I", "R", "α", "φ", "x₁", "x₂", "t_0", "ρ₀", "g"]
RESULT_NAMES = ["", "", "ρ", "g", "V", "R", "y₁"]
UNITS = ["", "г/см³", "м/с²", "мм³", "Ом", "рад"]


def decimal_text(value, places):
    return ("%.*f" % (places, value)).replace(".", ",")


def number(rng, choices):
    text = rng.choice(choices)
    return ("n", decimal_value(text), text)


class Case:
    def __init__(self, rng):
        self.rng = rng
        self.quantities = []  # [name, mean text, error text]
        self.names = rng.sample(NAMES, len(NAMES))

    def quantity(self, low=0.5, high=50.0, negative=False, near=None):
        """A new quantity with a random mean (or one a few parts in 10⁶ from `near`)."""
        rng = self.rng
        name = self.names[len(self.quantities)]
        if near is not None:
            mean = float(decimal_value(near)) * (1 + rng.choice([-1, 1]) * rng.uniform(1e-6, 1e-3))
            places = 8
        else:
            mean = rng.uniform(low, high) * (rng.choice([-1, 1]) if negative else 1)
            places = rng.randint(1, 4)
        mean_text = decimal_text(mean, places)
        if decimal_value(mean_text) == 0:
            mean_text = "1,5"
        magnitude = abs(float(decimal_value(mean_text))) * rng.choice([1e-4, 1e-3, 1e-2, 5e-2])
        error_text = ("%.1E" % magnitude).replace(".", ",")
        if rng.random() < 0.5:  # a plain decimal, as a student writes it
            error_text = decimal_text(float(decimal_value(error_text)), 12).rstrip("0")
            if error_text.endswith(","):
                error_text += "0"
            if decimal_value(error_text) == 0:
                error_text = "0,0001"
        self.quantities.append([name, mean_text, error_text])
        return ("q", name)

    def power_product(self):
        rng = self.rng
        k = rng.randint(1, 5)
        tree = number(rng, ["4", "1", "2", "0,5", "9,81", "1,5E-3", "12"])
        if rng.random() < 0.5:
            tree = ("*", tree, ("pi",))
        for _ in range(k):
            x = self.quantity(0.1, 200)
            kind = rng.random()
            if kind < 0.15:
                factor = ("f", "sqrt", x)
            elif kind < 0.25:
                factor = ("^", x, rng.choice([("n", F(1, 2), "0,5"), ("/", ("n", F(1), "1"),
                                                                             ("n", F(3), "3"))]))
            else:
                # No exponent 1: a derivative keeps the formula's own "x^1" as typed.
                factor = ("^", x, number(rng, ["2", "3", "2", "-1", "-2", "-3"]))
            tree = (rng.choice("**/"), tree, factor)
        return tree

    def cancellation(self):
        rng = self.rng
        a = self.quantity(1, 100)
        b = self.quantity(near=self.quantities[-1][1])
        kind = rng.randrange(6)
        if kind == 0:
            return ("-", a, b)
        if kind == 4:
            return ("f", "abs", ("-", b, a))
        if kind == 5:  # "-a^2" is −(a²)
            return ("+", ("neg", ("^", a, ("n", F(2), "2"))), ("*", b, b))
        if kind == 1:
            return ("-", ("^", a, ("n", F(2), "2")), ("^", b, ("n", F(2), "2")))
        c = self.quantity(1, 10)
        if kind == 2:
            return ("/", ("-", a, b), ("+", c, ("n", F(1), "1")))
        return ("+", ("-", ("*", a, c), ("*", b, c)), self.quantity(0.001, 0.01))

    def root(self):
        rng = self.rng
        a, b = self.quantity(0.5, 30), self.quantity(0.5, 30)
        kind = rng.randrange(4)
        if kind == 0:
            return ("f", "sqrt", ("+", ("^", a, ("n", F(2), "2")), ("^", b, ("n", F(2), "2"))))
        if kind == 1:  # negative under the root about half the time
            return ("f", "sqrt", ("-", a, b))
        if kind == 2:
            return ("*", ("*", ("n", F(2), "2"), ("pi",)), ("f", "sqrt", ("/", a, b)))
        return ("^", ("-", a, b), ("n", F(1, 2), "0,5"))

    def trigonometry(self):
        rng = self.rng
        kind = rng.randrange(6)
        if kind == 0:
            return ("*", self.quantity(1, 10), ("f", "sin", ("deg", self.quantity(5, 85))))
        if kind == 1:
            return ("/", ("f", "cos", self.quantity(0.1, 1.5)), self.quantity(1, 10))
        if kind == 2:
            return ("f", "tan", ("deg", self.quantity(5, 80)))
        if kind == 3:  # beyond ±1 about half the time
            return ("f", rng.choice(["asin", "acos"]), ("/", self.quantity(1, 10),
                                                         self.quantity(1, 10)))
        if kind == 4:
            return ("f", "atan", ("/", self.quantity(1, 10), self.quantity(1, 10)))
        return ("/", ("*", self.quantity(1, 10), ("f", "sin", self.quantity(0.1, 3))),
                ("f", "cos", ("deg", self.quantity(1, 60))))

    def logarithm(self):
        rng = self.rng
        kind = rng.randrange(4)
        if kind == 0:
            return ("f", "ln", ("/", self.quantity(1, 10), self.quantity(1, 10)))
        if kind == 1:
            return ("*", ("n", F(20), "20"), ("f", "lg", self.quantity(0.01, 1000)))
        if kind == 2:  # a non-positive argument about half the time
            return ("f", "ln", ("-", self.quantity(1, 10), self.quantity(1, 10)))
        return ("f", rng.choice(["ln", "lg"]), self.quantity(1, 10, negative=True))

    def exponential(self):
        rng = self.rng
        kind = rng.randrange(3)
        if kind == 0:
            return ("*", self.quantity(1, 10),
                    ("f", "exp", ("neg", ("/", self.quantity(0.1, 5), self.quantity(1, 5)))))
        if kind == 1:
            return ("f", "exp", ("*", self.quantity(0.1, 2), self.quantity(0.1, 2)))
        return ("-", ("f", "exp", self.quantity(0.1, 3)), ("n", F(1), "1"))

    def formula(self, depth=0):
        rng = self.rng
        kinds = [self.power_product, self.cancellation, self.root, self.trigonometry,
                 self.logarithm, self.exponential]
        if depth == 0 and rng.random() < 0.2:  # two of them, when there are names left
            left = rng.choice(kinds[1:])()
            if len(self.quantities) <= 2:
                return (rng.choice("+-*/"), left, rng.choice(kinds[2:])())
            return left
        return rng.choice(kinds)()


# How tightly a text binds, as the grammar's levels: sum, product, unary, power, atom.
SUM, PRODUCT, UNARY, POWER, ATOM = range(1, 6)


def spelled(e, rng):
    """The program's text of a tree, each sign in one of its spellings, with the parentheses
    the reading needs and now and then one more."""
    return written(e, rng)[0]


def written(e, rng):
    def operand(x, level):
        text, binds = written(x, rng)
        return "(" + text + ")" if binds < level or rng.random() < 0.15 else text

    k = e[0]
    if k == "n":
        text = e[2] if rng.random() < 0.8 else e[2].replace(",", ".")
        return text, UNARY if text.startswith("-") else ATOM
    if k == "q":
        return e[1], ATOM
    if k == "pi":
        return rng.choice(["π", "pi"]), ATOM
    if k == "deg":  # of a quantity
        return e[1][1] + "°", ATOM
    if k == "neg":
        return rng.choice(["-", "−"]) + operand(e[1], UNARY), UNARY
    if k == "f":
        if e[1] == "sqrt" and rng.random() < 0.4:
            return "√" + operand(e[2], ATOM + 1), ATOM
        return e[1] + "(" + spelled(e[2], rng) + ")", ATOM
    if k == "^":
        if e[2][0] == "n" and e[2][1] in (2, 3) and rng.random() < 0.4:
            return operand(e[1], ATOM) + ("²" if e[2][1] == 2 else "³"), POWER
        return operand(e[1], ATOM) + rng.choice(["^", " ^ "]) + operand(e[2], UNARY), POWER
    sign = {"+": ["+"], "-": ["-", "−"], "*": ["*", "·", "×"], "/": ["/"]}[k]
    level = SUM if k in "+-" else PRODUCT
    return (operand(e[1], level) + " %s " % rng.choice(sign) + operand(e[2], level + 1),
            level)


def random_case(rng):
    case = Case(rng)
    tree = case.formula()
    if rng.random() < 0.1 and len(case.quantities) < len(NAMES):
        case.quantity()  # a quantity the formula does not use: its derivative is 0
    rng.shuffle(case.quantities)
    name = rng.choice([n for n in RESULT_NAMES if n not in {q[0] for q in case.quantities}])
    text = spelled(tree, rng)
    return {"item": rng.randrange(3), "name": name or "y",
            "formula": (name + " = " if name else "") + text, "tree": tree,
            "unit": rng.choice(UNITS), "quantities": case.quantities}


def case_line(case):
    return "\t".join([str(case["item"]), case["formula"], case["unit"]] +
                     [t for q in case["quantities"] for t in q]) + "\n"


def judge(case, shown):
    """("ok"|"tie", None) or ("fail", why)."""
    fields = shown.split("|")
    env = {q[0]: mpmath.mpf(decimal_value(q[1]).numerator) / decimal_value(q[1]).denominator
           for q in case["quantities"]}
    try:
        y, ay = evaluate(case["tree"], env)
    except NearTie:
        return "tie", None
    except DomainError as domain:
        if fields[:2] != ["ERR", "value"]:
            return "fail", "expected the domain error %s, shown %s" % (domain.kind, shown)
        kind, _, quoted = fields[2].partition(": ")
        if kind != domain.kind:
            return "fail", "expected the domain error %s, shown %s" % (domain.kind, fields[2])
        node = domain.node
        argument = node[2] if node[0] == "f" else node[1]
        quoted_tree = Reader(quoted).formula()
        quoted_argument = quoted_tree[2] if quoted_tree[0] == "f" else quoted_tree[1]
        if quoted_tree[0] != node[0] or abs(evaluate(quoted_argument, env, 10**4)[0] -
                                           evaluate(argument, env)[0]) > 1e-12 * abs(
                                               evaluate(argument, env)[0]):
            return "fail", "the message quotes %r, the failing part is %r" % (quoted, node)
        return "ok", None
    if fields[0] != "OK":
        return "fail", "expected a result, shown " + shown
    symbols = {q[0]: sympy.Symbol(q[0], real=True) for q in case["quantities"]}
    f = to_sympy(case["tree"], symbols)
    subs = {symbols[q[0]]: sympy.Rational(str(decimal_value(q[1]))) for q in case["quantities"]}
    problems = []

    def check(what, got, value, tol):
        if abs(got - value) > tol:
            problems.append("%s is %s, exactly %s (tolerance %s)" % (
                what, mpmath.nstr(got, 21), mpmath.nstr(value, 21), mpmath.nstr(tol, 3)))

    check("ȳ", exact(fields[1]), y, tolerance(y, ay))
    partials = fields[7:]
    probable_squares, maximum, bound = 0, 0, 0
    for i, q in enumerate(case["quantities"]):
        name, text, value = partials[3 * i:3 * i + 3]
        if name != q[0]:
            return "fail", "the derivatives come in another order: %s" % shown
        sym = sympy.diff(f, symbols[q[0]]).subs(subs).evalf(60)
        if not sym.is_real:
            return "fail", "∂f/∂%s = %s has no real value: %s" % (q[0], sym, shown)
        d = mpmath.mpf(str(sym))
        try:
            printed = Reader(text).formula()
            at_means, bound_printed = evaluate(printed, env, 10**4)
            _, bound_program = evaluate(printed, env)
        except (ValueError, DomainError, NearTie) as e:
            return "fail", "the derivative by %s, %r, does not evaluate: %s" % (q[0], text, e)
        check("the printed ∂f/∂%s, %r," % (q[0], text), at_means, d, tolerance(d, bound_printed))
        if unreadable(printed):
            problems.append("∂f/∂%s = %s: %s" % (q[0], text, unreadable(printed)))
        check("∂f/∂%s" % q[0], exact(value), d, tolerance(d, bound_program))
        dx = mpmath.mpf(decimal_value(q[2]).numerator) / decimal_value(q[2]).denominator
        probable_squares += (d * dx) ** 2
        maximum += abs(d * dx)
        bound += 64 * U * bound_program * dx
    dy = mpmath.sqrt(probable_squares)
    dy_tol = max(mpmath.mpf("1e-15") * dy, bound)
    check("the probable error", exact(fields[2]), dy, dy_tol)
    check("the maximum error", exact(fields[3]), maximum, max(mpmath.mpf("1e-15") * maximum, bound))
    percent = dy / abs(y) * 100
    y_rel, dy_rel = tolerance(y, ay) / abs(y), dy_tol / dy
    check("ε", exact(fields[4]), percent, percent * (y_rel + dy_rel + mpmath.mpf("1e-15")))
    if problems:
        return "fail", "; ".join(problems) + "\n  shown " + shown
    # Every corner of the values' ranges rounds alike, or the row is too near a tie to judge.
    expected = {final_line(case["name"], case["unit"], case["item"], y * (1 + sy), dy * (1 + sd))
                for sy in (-max(1e-13, 2 * y_rel), 0, max(1e-13, 2 * y_rel))
                for sd in (-max(1e-13, 2 * dy_rel), 0, max(1e-13, 2 * dy_rel))}
    if len(expected) > 1:
        return "tie", None
    percent_shown, line = expected.pop()
    if fields[5] != percent_shown or fields[6] != line:
        return "fail", "expected %s | %s\n  shown    %s | %s" % (percent_shown, line, fields[5],
                                                                  fields[6])
    return "ok", None


def texts_of(line):
    """What a driver's line says in words: all but the values."""
    fields = line.split("|")
    if fields[0] != "OK":
        return fields
    return fields[5:7] + [t for i, t in enumerate(fields[7:]) if i % 3 != 2]


def run(command, stdin):
    return [line.rstrip("\r") for line in
            subprocess.run(command, input=stdin, capture_output=True, text=True,
                           encoding="utf-8", check=True).stdout.splitlines()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("driver")
    parser.add_argument("--cases", type=int, default=300)
    parser.add_argument("--seed", type=int, default=20261217)
    parser.add_argument("--emulator")
    parser.add_argument("--against")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    cases = [random_case(rng) for _ in range(args.cases)]
    stdin = "".join(case_line(case) for case in cases)
    shown = run([args.emulator, args.driver] if args.emulator else [args.driver], stdin)
    if len(shown) != len(cases):
        print("driver answered %d of %d cases" % (len(shown), len(cases)))
        return 1
    failed = 0
    if args.against:
        other = run([args.against], stdin)
        differ = [(case, a, b) for case, a, b in zip(cases, shown, other)
                  if texts_of(a) != texts_of(b)]
        for case, a, b in differ[:5]:
            print("case: %s\n  this build %s\n  the other  %s" % (case_line(case).strip(), a, b))
        same_values = sum(a == b for a, b in zip(shown, other))
        print("against %s: %d the same in every text (%d in every value too), %d different" % (
            args.against, len(cases) - len(differ), same_values, len(differ)))
        failed += len(differ)
    counts = {"ok": 0, "tie": 0, "fail": 0, "domain": 0}
    for case, got in zip(cases, shown):
        verdict, why = judge(case, got)
        counts[verdict] += 1
        if verdict == "ok" and got.startswith("ERR|"):
            counts["domain"] += 1
        if verdict == "fail":
            failed += 1
            if failed <= 5:
                print("case: %s  %s" % (case_line(case).strip(), why))
    print("indirect, seed %d: %d passed (%d of them domain errors), %d too near a rounding tie "
          "to judge, %d failed" % (args.seed, counts["ok"], counts["domain"], counts["tie"],
                                   counts["fail"]))
    # A run that never saw a result or a domain error would prove nothing.
    if counts["domain"] == 0 or counts["ok"] == counts["domain"]:
        print("the cases should hold both results and domain errors")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
