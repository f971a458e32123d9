/*
 * Each helper starts from a default-constructed Quantity or InstrumentInput and sets only what its
 * case needs, so every other field keeps the default calc/Work.h gives it. measured leaves kind
 * unset and takes its readings along with an instrument built by direct or classAndLimit; given
 * sets kind to Given, with one value and its error.
 */
#pragma once
// Works as the tests build them: quantities measured and given, and the instrument inputs.

#include "calc/Work.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace WorkFixture {

inline Quantity measured(const QString &name, const QString &unit, const QStringList &readings,
                         InstrumentInput instrument = {}) {
    Quantity q;
    q.name = name;
    q.unit = unit;
    q.readings = readings;
    q.instrument = std::move(instrument);
    return q;
}

inline Quantity given(const QString &name, const QString &unit, const QString &value,
                      const QString &error) {
    Quantity q;
    q.kind = Quantity::Given;
    q.name = name;
    q.unit = unit;
    q.value = value;
    q.error = error;
    return q;
}

inline InstrumentInput direct(const QString &error) {
    InstrumentInput input;
    input.error = error;
    return input;
}

inline InstrumentInput classAndLimit(const QString &accuracyClass, const QString &limit) {
    InstrumentInput input;
    input.form = InstrumentInput::ClassAndLimit;
    input.accuracyClass = accuracyClass;
    input.limit = limit;
    return input;
}

} // namespace WorkFixture
