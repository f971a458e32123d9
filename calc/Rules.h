#pragma once
// The calculation's rules that need no window.

#include <QString>
#include <QStringList>

#include <exception>

// A calculation takes 3 to 10 readings.
constexpr int MinReadings = 3;
constexpr int MaxReadings = 10;

// What a count of readings outside 3..10 is told: "Нужно от 3 до 10 показаний, получено 2".
QString ReadingCountMessage(qsizetype count);

// The confidence probabilities offered, as the list shows them; item 0 is the default.
const QStringList &ProbabilityTexts();

// Rounds an extended value to double; a value beyond the double range throws EOverflow.
double RoundToDouble(long double value);

// a / b in extended precision; b = 0 throws EZeroDivide, or EInvalidOp when a = 0 too.
long double Divide(long double a, long double b);

// Student's two-sided coefficient for probability item 0 ("0,90"), 1 ("0,95") or 2 ("0,99")
// and a table of rowCount rows (rowCount - 1 readings); 2.92 for any other combination.
double StudentCoefficient(int probabilityItem, int rowCount);

// The probability item that a typed text names ("0,95", "0.95", with spaces around), or -1.
int ProbabilityItem(const QString &text);

// An error's message as the program shows it: with a full stop appended when its last
// character has a higher code than '.'.
QString WithFullStop(const QString &message);

// The message of an error, whole: a NUL byte in a quoted reading does not end it.
QString MessageOf(const std::exception &error);

// A text quoted in a message: its first 60 characters and "…" when longer, a NUL as "␀".
QString ShownReading(const QString &text);

// An error's message as the program shows it, in the error box, the panel or on standard
// error: the text of a conversion error quoted by ShownReading, so that a long reading leaves
// the message readable, and a NUL shown as "␀".
QString ShownMessage(const std::exception &error);
