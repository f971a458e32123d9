#pragma once
// The work's file: UTF-8 JSON with the suffix ".mirelo". Every number is kept as the text the
// user typed, so the digits are the same wherever the file is opened:
//
//   {"format": "mirelo-work", "version": 1, "student": "…", "group": "…", "probability": "0,95",
//    "quantities": [{"name": "D", "unit": "мм", "readings": ["12,31", …],
//                    "instrument": {"error": "0,01"}},
//                   {"name": "h", "unit": "мм", "readings": […],
//                    "instrument": {"class": "1,5", "limit": "50"}},
//                   {"name": "m", "unit": "г", "value": "52,3", "error": "0,1"}],
//    "indirect": [{"formula": "ρ = 4*m/(π*D^2*h)", "unit": "г/мм³"}]}
//
// "instrument" is absent when none is given. Every key of the form must be there with its type
// (keys beyond the form are ignored), and anything else is refused with EWorkFileError, the
// reader returning a new work or nothing. Strict reading also puts every text through the
// rule it has when typed; reading as typed keeps the texts as they are.

#include "calc/Errors.h"
#include "calc/Work.h"

#include <QByteArray>
#include <QString>

inline const QString WorkFileSuffix = QStringLiteral("mirelo");
inline const QString WorkFileFormat = QStringLiteral("mirelo-work");
constexpr int WorkFileVersion = 1;
// No work comes near this; a larger file is not one.
constexpr qsizetype MaxWorkFileSize = 1024 * 1024;

// "Не удалось прочитать работу «fileName»: reason".
class EWorkFileError : public EMireloError {
public:
    EWorkFileError(const QString &fileName, const QString &reason);
};

enum class WorkReading {
    // A finished work: unique names a formula can use, 3 to 10 readings that read as numbers,
    // instrument inputs, values and errors that read.
    Strict,
    // What the window saves: a work in the middle of its typing (two readings so far, a
    // reading still "12,", a name being changed) is kept as typed, and what stops a quantity
    // is said in its place (QuantityFinalLine). Only what no window writes is refused: the
    // form's keys and types, a probability not in the list, more than 10 readings.
    AsTyped
};

// The file's bytes, one quantity a line. Writes the work as it is: a text that would not
// pass reading is written all the same, so that nothing typed is lost.
QByteArray WorkToJson(const Work &work);

// The work in `bytes`, or EWorkFileError naming `fileName` (as the message is to show it)
// and what is wrong; for bad JSON its line and column.
Work WorkFromJson(const QByteArray &bytes, const QString &fileName,
                  WorkReading reading = WorkReading::Strict);

// Reads at most MaxWorkFileSize + 1 bytes of the file at `path` and refuses a larger one.
// The message names the path with the system's separators.
Work ReadWorkFile(const QString &path, WorkReading reading = WorkReading::Strict);
