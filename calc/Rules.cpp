/*
 * Holds the calculation's rules that need no window. One group converts and divides in extended
 * precision and throws the program's error types where the result would be infinite or undefined.
 * Another looks up Student coefficients, lists the probability texts and reads them back. The rest
 * shapes error messages for display: MessageOf takes an error's full text, ShownReading shortens a
 * quoted reading, ShownMessage combines the two, and callers add a final stop with WithFullStop.
 */
#include "calc/Rules.h"

#include "calc/Errors.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

double RoundToDouble(long double value) {
    // Halfway between DBL_MAX and 2^1024: from here on, rounding to double gives infinity.
    static const long double overflowFrom = std::ldexp(2.0L - std::ldexp(1.0L, -53), 1023);
    // NaN is tested first because it compares false with every bound and would otherwise pass the
    // range test and reach the cast.
    if (std::isnan(value))
        throw EInvalidOp();
    // Infinities fail here too; any finite value below the bound rounds to at most DBL_MAX.
    if (std::fabs(value) >= overflowFrom)
        throw EOverflow();
    return static_cast<double>(value);
}

long double Divide(long double a, long double b) {
    // Negative zero also compares equal here. A NaN divisor fails this test and yields NaN from
    // the division.
    if (b == 0.0L) {
        if (a == 0.0L || std::isnan(a))
            throw EInvalidOp();
        throw EZeroDivide();
    }
    return a / b;
}

double StudentCoefficient(int probabilityItem, int rowCount) {
    static constexpr std::array<std::array<double, 3>, 8> table{{
        {2.92, 4.303, 9.925},
        {2.353, 3.182, 5.841},
        {2.132, 2.776, 4.604},
        {2.015, 2.571, 4.032},
        {1.943, 2.447, 3.707},
        {1.895, 2.365, 3.499},
        {1.86, 2.306, 3.355},
        {1.833, 2.262, 3.25},
    }};
    // The valid rowCount is 4..11, that is 3..10 readings plus the header row, which matches the
    // table's eight rows.
    if (probabilityItem < 0 || probabilityItem > 2 || rowCount < MinReadings + 1 ||
        rowCount > MaxReadings + 1)
        return 2.92;
    // The row is the reading count minus 3. For example, 5 readings give rowCount 6 and row 2, and
    // item 1 picks 2.776.
    return table[static_cast<std::size_t>(rowCount - 4)][static_cast<std::size_t>(probabilityItem)];
}

QString ReadingCountMessage(qsizetype count) {
    return QStringLiteral("Нужно от %1 до %2 показаний, получено %3")
        .arg(MinReadings)
        .arg(MaxReadings)
        .arg(count);
}

const QStringList &ProbabilityTexts() {
    static const QStringList texts{QStringLiteral("0,90"), QStringLiteral("0,95"),
                                   QStringLiteral("0,99")};
    return texts;
}

int ProbabilityItem(const QString &text) {
    QString typed = text.trimmed();
    // For example, " 0.95 " is trimmed and becomes "0,95", found at index 1; any text not in the
    // list gives indexOf's -1.
    typed.replace(u'.', u',');
    return static_cast<int>(ProbabilityTexts().indexOf(typed));
}

QString WithFullStop(const QString &message) {
    // This compares UTF-16 code units: a message ending in '.', ')' or '%' (all at or below '.')
    // gets nothing, while one ending in a letter or digit gets a stop. An empty message is
    // returned unchanged.
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

QString MessageOf(const std::exception &error) {
    // For the program's own errors the stored string is converted with its full length, so a NUL
    // inside it is kept; other exceptions give what() as a C string, cut at its first NUL.
    if (const auto *own = dynamic_cast<const EMireloError *>(&error)) {
        const std::string &message = own->message();
        return QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    }
    return QString::fromUtf8(error.what());
}

QString ShownReading(const QString &text) {
    constexpr qsizetype QuotedShown = 60;
    // Lengths are UTF-16 code units. Taking 61 units is enough to tell whether the text has more
    // than 60.
    QString shown = text.size() <= QuotedShown ? text : text.left(QuotedShown + 1);
    if (shown.size() > QuotedShown) {
        // A character of two halves is kept whole or not at all.
        shown.truncate(shown.at(QuotedShown - 1).isHighSurrogate() ? QuotedShown - 1 : QuotedShown);
        shown += u'…';
    }
    return shown.replace(QChar(u'\0'), QChar(u'\u2400'));
}

QString ShownMessage(const std::exception &error) {
    // Only the quoted text passes through ShownReading; the text after it is
    // EConvertError::Unreadable as it stands.
    if (const auto *unreadable = dynamic_cast<const EConvertError *>(&error)) {
        const std::string &text = unreadable->text();
        return u'\'' +
               ShownReading(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) +
               QString::fromUtf8(EConvertError::Unreadable);
    }
    return MessageOf(error).replace(QChar(u'\0'), QChar(u'\u2400'));
}
