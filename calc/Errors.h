#pragma once
// The program's own error kinds. Each carries the exact Russian message (UTF-8) that the
// error box shows; the box adds the closing full stop.

#include <stdexcept>
#include <string>
#include <utility>

class QString;

class EMireloError : public std::exception {
public:
    explicit EMireloError(std::string message) : m_message(std::move(message)) {}
    const char *what() const noexcept override { return m_message.c_str(); }
    // The whole message; what() ends at a NUL byte that a quoted reading may hold.
    const std::string &message() const noexcept { return m_message; }

private:
    std::string m_message;
};

// A text that is not a number by the reading rules. The text is kept as it was given; the
// message quotes it whole, and whoever shows the message may quote it shorter.
class EConvertError : public EMireloError {
public:
    explicit EConvertError(std::string text)
        : EMireloError("'" + text + Unreadable), m_text(std::move(text)) {}
    const std::string &text() const noexcept { return m_text; }

    // What follows the quoted text in the message.
    static constexpr const char *Unreadable = "' - неверное дробное значение";

private:
    std::string m_text;
};

// A non-zero value divided by zero.
class EZeroDivide : public EMireloError {
public:
    EZeroDivide() : EMireloError("Нецелочисленное деление на ноль") {}
};

// 0/0 and other operations without a value.
class EInvalidOp : public EMireloError {
public:
    EInvalidOp() : EMireloError("Неверная операция с дробными числами") {}
};

// A value beyond the double range when it is rounded to double.
class EOverflow : public EMireloError {
public:
    EOverflow() : EMireloError("Нецелочисленное переполнение") {}
};

// A calculation asked for without a confidence probability chosen.
class ENoProbability : public EMireloError {
public:
    ENoProbability() : EMireloError("Выберите доверительную вероятность: 0,90, 0,95 или 0,99") {}
};

// A copy or a report asked for before any result.
class ENoResults : public EMireloError {
public:
    ENoResults() : EMireloError("Результатов пока нет: нажмите «Расчитать»") {}
};

// A copy or a report asked for after the table changed without a new calculation.
class EReadingsChanged : public EMireloError {
public:
    EReadingsChanged() : EMireloError("Показания изменились после расчёта: нажмите «Расчитать»") {}
};

// An instrument error asked for by its class of accuracy and range limit with one of them not
// given yet: the field to fill in is named rather than its empty text quoted.
class EMissingInput : public EMireloError {
public:
    using EMireloError::EMireloError;
};

// A file that could not be written completely: "Не удалось записать файл «path»: reason".
class EWriteError : public EMireloError {
public:
    EWriteError(const QString &path, const QString &reason);
};

// A formula that does not read: the reason and the 1-based index of the character (a Unicode
// code point) where reading stops, one past the last character when the formula ends early.
class EFormulaError : public EMireloError {
public:
    EFormulaError(const std::string &reason, int position)
        : EMireloError("Формула: " + reason + " (символ " + std::to_string(position) + ")"),
          m_position(position) {}
    int position() const noexcept { return m_position; }

private:
    int m_position;
};

// A function of a formula taken where it has no value: the logarithm of a non-positive number,
// the root of a negative one, asin or acos beyond ±1, a negative number to a fractional power.
class EDomainError : public EMireloError {
public:
    using EMireloError::EMireloError;
};
