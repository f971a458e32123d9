#pragma once
// An indirect quantity on the command line: `mirelo --indirect FORMULA --value "D = 12,32 ±
// 0,04"…` reads the values into a work of given quantities and prints the result of
// IndirectResultOf as text, TSV or JSON. The texts only; the command line writes them.

#include "calc/IndirectResult.h"
#include "calc/Work.h"

#include <QString>

// The given quantity of a --value argument, "NAME = VALUE ± ERROR" ("+-" for "±"). Empty
// `error` when it reads, else what is wrong, as a whole message.
Quantity ValueArgument(const QString &argument, QString *error);

// The result in `format` ("text", "tsv" or "json"):
//   text  the final line, then «Решение:» and the solution's lines;
//   tsv   "quantity, value, label" and a row per field of IndirectFields (the solution left
//         out); an empty line; a title row of IndirectTermFields' keys and a row per quantity;
//   json  one object: each field of IndirectFields by its key, a number beside its text
//         ("mean" and "mean_text"), the solution as an array of lines, and "quantities", an
//         array of objects of IndirectTermFields in the same way.
QString IndirectOutput(const QString &format, const IndirectResult &result);

// The section of --help on --indirect.
QString IndirectHelp();
