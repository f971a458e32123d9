/*
 * Parses a typed formula into a Formula over a given list of quantity names. The formula is either
 * an expression alone or a name, "=" and an expression, and it is named y when no name is given.
 * Lexer turns the UCS-4 characters into number, name and sign tokens; it reads look-alike signs as
 * their ASCII forms and writes every decimal separator as a comma. Parser keeps one current token
 * and descends sum → product → unary → power → postfix → atom. Each error is an EFormulaError
 * carrying the 1-based character position it concerns, and both input length and nesting depth are
 * capped.
 */
#include "calc/FormulaParser.h"

#include "calc/DecimalText.h"
#include "calc/Errors.h"

#include <string>

namespace {

constexpr char32_t Superscript2 = U'²';
constexpr char32_t Superscript3 = U'³';
constexpr char32_t Degree = U'°';
constexpr char32_t Root = U'√';

// position counts UCS-4 characters from 1; the End token sits one past the last character.
struct Token {
    enum Kind { End, Number, Name, Sign };
    Kind kind = End;
    char32_t sign = 0; // Sign: the character, look-alikes read as ASCII
    QString text;      // Number and Name: as typed
    int position = 0;  // 1-based
};

QString quoted(const QString &text) {
    return QStringLiteral("«") + text + QStringLiteral("»");
}

[[noreturn]] void fail(const QString &reason, int position) {
    throw EFormulaError(reason.toStdString(), position);
}

bool isAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

bool startsName(char32_t c) {
    return c == U'_' || QChar::isLetter(c);
}

bool continuesName(char32_t c) {
    // Marks and the subscript digits ₀–₉ continue a name, so x̄ and x₁ each read as one name.
    return startsName(c) || QChar::isMark(c) || QChar::isDigit(c) || (c >= U'₀' && c <= U'₉');
}

// Maps a character to its sign, or to 0 for none; the lexer's if-test treats that 0 as false.
char32_t signOf(char32_t c) {
    switch (c) {
    case U'·':
    case U'×':
        return U'*';
    case U'−':
        return U'-';
    case U'+':
    case U'-':
    case U'*':
    case U'/':
    case U'^':
    case U'(':
    case U')':
    case U'=':
    case Superscript2:
    case Superscript3:
    case Degree:
    case Root:
        return c;
    default:
        return 0;
    }
}

class Lexer {
public:
    explicit Lexer(const std::u32string &text) : m_text(&text) {}

    Token next() {
        while (m_at < size() && QChar::isSpace(at(m_at)))
            ++m_at;
        Token token;
        // The position is taken after skipping spaces, so it points at the token's first
        // character.
        token.position = static_cast<int>(m_at) + 1;
        if (m_at == size())
            return token;
        const char32_t c = at(m_at);
        // A leading "," or "." starts a number only when a digit follows, so ".5" reads as a
        // number while a lone "." is reported as an unknown sign.
        const bool fraction = (c == U',' || c == U'.') && isAsciiDigit(at(m_at + 1));
        if (isAsciiDigit(c) || fraction) {
            token.kind = Token::Number;
            token.text = number();
        } else if (startsName(c)) {
            token.kind = Token::Name;
            const std::size_t from = m_at;
            while (m_at < size() && continuesName(at(m_at)))
                ++m_at;
            token.text =
                QString::fromUcs4(m_text->data() + from, static_cast<qsizetype>(m_at - from));
        } else if (const char32_t sign = signOf(c)) {
            token.kind = Token::Sign;
            token.sign = sign;
            ++m_at;
        } else {
            fail(QStringLiteral("непонятный знак ") + quoted(QString::fromUcs4(&c, 1)),
                 token.position);
        }
        return token;
    }

private:
    std::size_t size() const { return m_text->size(); }
    // Reading past the end gives 0, which is neither a digit, a name character nor a sign, so
    // every scan stops there.
    char32_t at(std::size_t i) const { return i < size() ? (*m_text)[i] : 0; }

    void digits(QString &out) {
        while (isAsciiDigit(at(m_at)))
            out.append(QChar(static_cast<char16_t>(at(m_at++))));
    }

    // Normalizes the number's text, so "1.5e-3" becomes "1,5e-3". An exponent is taken only when a
    // digit follows its optional sign, so in "2e" the "e" is left to be read as a name.
    QString number() {
        QString out;
        digits(out);
        if (at(m_at) == U',' || at(m_at) == U'.') {
            out.append(u',');
            ++m_at;
            digits(out);
        }
        const char32_t e = at(m_at);
        if (e == U'E' || e == U'e') {
            std::size_t digit = m_at + 1;
            if (at(digit) == U'+' || at(digit) == U'-')
                ++digit;
            if (isAsciiDigit(at(digit))) {
                for (; m_at < digit; ++m_at)
                    out.append(QChar(static_cast<char16_t>(at(m_at))));
                digits(out);
            }
        }
        return out;
    }

    // The text is not owned: every copy of the lexer points at the same string, which ParseFormula
    // keeps alive for the whole parse.
    const std::u32string *m_text;
    std::size_t m_at = 0;
};

class Parser {
public:
    Parser(const std::u32string &text, const QStringList &quantities)
        : m_lexer(text), m_quantities(quantities) {
        // The first token is read at once, so an unreadable first character throws from the
        // constructor.
        m_token = m_lexer.next();
    }

    Formula formula() {
        Formula out;
        out.name = QStringLiteral("y");
        int namePosition = 0;
        // A leading name followed by "=" is the formula's own name; a function name, π or pi
        // cannot serve as that name.
        if (m_token.kind == Token::Name && equalsFollows()) {
            FormulaFunction function;
            if (FunctionNamed(m_token.text, &function) || isPiName(m_token.text))
                fail(QStringLiteral("слева от «=» нужно имя величины"), m_token.position);
            out.name = m_token.text;
            namePosition = m_token.position;
            // Two advances skip the name and the "=".
            advance();
            advance();
            m_named = true;
        }
        if (m_token.kind == Token::End)
            fail(m_named ? QStringLiteral("не хватает выражения справа от «=»")
                         : QStringLiteral("пустая строка"),
                 m_token.position);
        out.expression = sum();
        if (m_token.kind != Token::End)
            unexpected();
        // A name that is also a quantity must not appear in its own expression: with the
        // quantities [x], "x = x + 1" fails at the name's position.
        const int self = m_quantities.indexOf(out.name);
        if (m_named && self >= 0 && Uses(out.expression, self))
            fail(QStringLiteral("величина ") + quoted(out.name) +
                     QStringLiteral(" выражена через себя"),
                 namePosition);
        return out;
    }

private:
    // One more level of nesting while it lives.
    class Nested {
    public:
        // Counts every recursive entry that can nest (signs, powers, parentheses, roots and
        // calls), so deep input fails with a position instead of recursing further. Chains of +
        // and * are built by loops and do not count.
        Nested(Parser &parser, int position) : m_parser(parser) {
            if (++m_parser.m_depth > MaxFormulaNesting)
                fail(QStringLiteral("вложенность глубже %1 уровней").arg(MaxFormulaNesting),
                     position);
        }
        // Undoes the count on each exit, including when a deeper level throws.
        ~Nested() { --m_parser.m_depth; }
        Nested(const Nested &) = delete;
        Nested &operator=(const Nested &) = delete;

    private:
        Parser &m_parser;
    };

    static bool isSign(const Token &token, char32_t sign) {
        return token.kind == Token::Sign && token.sign == sign;
    }
    bool at(char32_t sign) const { return isSign(m_token, sign); }
    static bool isPiName(const QString &name) {
        return name == QStringLiteral("π") || name == QStringLiteral("pi");
    }
    bool startsOperand() const {
        return m_token.kind == Token::Number || m_token.kind == Token::Name || at(U'(') || at(Root);
    }

    void advance() {
        if (m_token.kind != Token::End)
            m_token = m_lexer.next();
    }

    // Whether the next token is "=", without reading it: a character that does not read is
    // reported where the parser reaches it.
    bool equalsFollows() const {
        // Copies the lexer to look at the token after the current one without moving the real
        // lexer.
        Lexer ahead = m_lexer;
        try {
            return isSign(ahead.next(), U'=');
        } catch (const EFormulaError &) {
            return false;
        }
    }

    // The best reason for a token where a sign of operation, ")" or the end was expected.
    [[noreturn]] void unexpected() const {
        const int position = m_token.position;
        // The order of these checks matters: an operand in this place means two operands stand
        // side by side, as in "2x" or "x(2)".
        if (startsOperand())
            fail(QStringLiteral("не хватает знака действия"), position);
        if (at(Degree))
            fail(QStringLiteral("знак «°» ставится после числа или величины"), position);
        if (at(U'='))
            fail(m_named ? QStringLiteral("лишний знак «=»")
                         : QStringLiteral("слева от «=» нужно имя величины"),
                 position);
        if (at(U')'))
            fail(QStringLiteral("лишняя «)»"), position);
        fail(QStringLiteral("не хватает «)»"), position);
    }

    // At the end of input a missing ")" is reported; any other token gets the reason chosen by
    // unexpected.
    void closing() {
        if (!at(U')')) {
            if (m_token.kind == Token::End)
                fail(QStringLiteral("не хватает «)»"), m_token.position);
            unexpected();
        }
        advance();
    }

    Expr sum() {
        Expr left = product();
        // The loops build left-associated nodes, so "a-b-c" is (a-b)-c; product does the same for
        // * and /.
        while (at(U'+') || at(U'-')) {
            const NodeKind kind = at(U'+') ? NodeKind::Add : NodeKind::Subtract;
            advance();
            left = BinaryNode(kind, left, product());
        }
        return left;
    }

    Expr product() {
        Expr left = unary();
        while (at(U'*') || at(U'/')) {
            const NodeKind kind = at(U'*') ? NodeKind::Multiply : NodeKind::Divide;
            advance();
            left = BinaryNode(kind, left, unary());
        }
        return left;
    }

    Expr unary() {
        // Signs bind more loosely than ^ because power sits below unary, so "-x^2" is -(x^2). A
        // "+" sign builds no node.
        if (at(U'-') || at(U'+')) {
            const bool negate = at(U'-');
            const Nested nested(*this, m_token.position);
            advance();
            Expr operand = unary();
            return negate ? UnaryNode(NodeKind::Negate, operand) : operand;
        }
        return power();
    }

    Expr power() {
        Expr base = postfix();
        if (!at(U'^'))
            return base;
        const Nested nested(*this, m_token.position);
        advance();
        // The exponent is parsed as unary, which reaches power again, so "2^3^2" is 2^(3^2) and
        // "2^-1" is accepted.
        return BinaryNode(NodeKind::Power, base, unary());
    }

    Expr postfix() {
        Expr e = atom();
        // ² and ³ bind more tightly than ^ and may repeat, so "x²³" is (x²)³.
        while (at(Superscript2) || at(Superscript3)) {
            e = BinaryNode(NodeKind::Power, e, NumberNode(at(Superscript2) ? 2.0L : 3.0L));
            advance();
        }
        return e;
    }

    Expr degrees(Expr e) {
        // Only atom's number case and named's quantity case call this, so "(30)°" reaches
        // unexpected instead.
        if (!at(Degree))
            return e;
        advance();
        return UnaryNode(NodeKind::Degrees, e);
    }

    Expr atom() {
        const Token token = m_token;
        if (token.kind == Token::Number) {
            // The token was copied before advancing, so a failed conversion still reports the
            // number's own position.
            advance();
            long double value = 0.0L;
            try {
                value = StrToFloat(token.text.toStdString());
            } catch (const EConvertError &) {
                fail(QStringLiteral("неверное число ") + quoted(token.text), token.position);
            }
            return degrees(NumberNode(value));
        }
        if (token.kind == Token::Name)
            return named();
        if (at(U'(')) {
            const Nested nested(*this, token.position);
            advance();
            Expr e = sum();
            closing();
            return e;
        }
        if (at(Root)) {
            const Nested nested(*this, token.position);
            advance();
            // √ takes one atom without its postfix, so "√x+1" is √(x)+1 and "√2²" is (√2)².
            return FunctionNode(FormulaFunction::Sqrt, atom());
        }
        // Gives specific reasons for "°" and for an unnamed "=" where an operand was expected.
        if (at(Degree))
            fail(QStringLiteral("знак «°» ставится после числа или величины"), token.position);
        if (at(U'=') && !m_named)
            fail(QStringLiteral("слева от «=» нужно имя величины"), token.position);
        fail(QStringLiteral("не хватает числа или величины"), token.position);
    }

    Expr named() {
        const Token token = m_token;
        advance();
        FormulaFunction function;
        const bool isFunction = FunctionNamed(token.text, &function);
        // A function name is a call only when "(" follows. Otherwise a quantity of that name is
        // tried first, then π, so a quantity named pi takes precedence over the constant.
        if (isFunction && at(U'(')) {
            const Nested nested(*this, m_token.position);
            advance();
            Expr argument = sum();
            closing();
            return FunctionNode(function, argument);
        }
        const int index = m_quantities.indexOf(token.text);
        if (index >= 0)
            return degrees(QuantityNode(index, token.text));
        if (isPiName(token.text))
            return PiNode();
        // A function name without "(" is reported at the token after it, where the "(" was
        // expected.
        if (isFunction)
            fail(QStringLiteral("после ") + quoted(token.text) + QStringLiteral(" нужна «(»"),
                 m_token.position);
        if (at(U'('))
            fail(QStringLiteral("неизвестная функция ") + quoted(token.text), token.position);
        fail(QStringLiteral("неизвестная величина ") + quoted(token.text), token.position);
    }

    Lexer m_lexer;
    // Refers to the caller's list, which must outlive the parser.
    const QStringList &m_quantities;
    Token m_token;
    int m_depth = 0;
    bool m_named = false;
};

} // namespace

Formula ParseFormula(const QString &text, const QStringList &quantities) {
    const QList<uint> ucs4 = text.toUcs4();
    // The length is counted in UCS-4 characters, so a character outside the BMP counts once. The
    // error points at the first character past the limit.
    if (ucs4.size() > MaxFormulaLength)
        fail(QStringLiteral("длиннее %1 символов").arg(MaxFormulaLength), MaxFormulaLength + 1);
    const std::u32string characters(ucs4.cbegin(), ucs4.cend());
    Parser parser(characters, quantities);
    return parser.formula();
}
