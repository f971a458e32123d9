#pragma once
// Readings pasted as text, as a spreadsheet copies a column or a block.

#include <QString>
#include <QStringList>

// The readings in `text`: one a line (the first field of a tab-separated line), trimmed,
// full stops turned into commas; trailing empty lines go.
QStringList PastedReadings(const QString &text);

// One line of it as a reading: its first tab-separated field, trimmed, a full stop a comma.
QString PastedReading(const QString &line);
