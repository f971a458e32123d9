#pragma once
// The one source of demonstration readings: uniform digits 0..9, reseeded from the clock by
// every initial fill of the table.

#include <QString>

void Randomize();
int RandomDigit();

// The demonstration reading for a drawn digit k: "100,0" .. "109,0".
QString DemoReading(int k);
