#pragma once
// Facts the tests share, written out once as users see them (not taken from the program).

#include <QRegularExpression>
#include <QStringList>

namespace Fixture {

// The result list's keys in the order of its rows; the third letter of the fourth is a Latin c.
inline const QStringList Keys{QStringLiteral("Среднее арифметическое  <x>"),
                              QStringLiteral("Коэффициент Стьюдента  t"),
                              QStringLiteral("Дисперсия  S"),
                              QStringLiteral("Абcолютная погрешность"),
                              QStringLiteral("Относительная погрешность"),
                              QStringLiteral("Результат")};

// A demonstration reading: "100,0" to "109,0".
inline const QRegularExpression DemoReading(QStringLiteral("^10[0-9],0$"));

} // namespace Fixture
