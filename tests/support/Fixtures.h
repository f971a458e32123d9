#pragma once
// Facts the tests share, written out once as users see them (not taken from the program).

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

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

// What "Копировать результаты" puts on the clipboard as text after readings 1,5 1,6 1,7 at
// 0,90: the readings under the table's titles, an empty line, then the probability and the six
// results under the result list's titles.
inline const QStringList ThreeReadingsCopied{u"№ опыта\tх\tx - <x>"_s,
                                             u"1\t1,5\t-0,1"_s,
                                             u"2\t1,6\t1,332E-16"_s,
                                             u"3\t1,7\t0,1"_s,
                                             QString(),
                                             u"Параметр\tЗначение"_s,
                                             u"Доверительная вероятность\t0,90"_s,
                                             u"Среднее арифметическое  <x>\t1,6"_s,
                                             u"Коэффициент Стьюдента  t\t2,92"_s,
                                             u"Дисперсия  S\t0,058"_s,
                                             u"Абcолютная погрешность\t0,17"_s,
                                             u"Относительная погрешность\t0,11"_s,
                                             u"Результат\tx = 1,6 ± 0,17;   0,11"_s,
                                             QString()};

} // namespace Fixture
