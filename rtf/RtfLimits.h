#pragma once
// Bounds that no real document comes near; past them the input is taken as damaged, so that
// no input can make the reader take unbounded time or memory.

#include <QtGlobal>

#include <cstddef>

namespace rtf {

constexpr qsizetype MaxDocumentBytes = 16 * 1024 * 1024;
constexpr std::size_t MaxGroupDepth = 200;
constexpr qsizetype MaxWordLength = 32;
constexpr int MaxParameterDigits = 10;
constexpr qsizetype MaxFonts = 1024;
constexpr qsizetype MaxColours = 1024;
constexpr int MaxParagraphs = 100000;
constexpr int MaxHalfPoints = 2000; // 1000 pt
constexpr int MaxTwips = 100000;    // about 1,7 m: indents, tab stops, picture sizes
constexpr qsizetype MaxTabStops = 64;
constexpr int MaxUnicodeSkip = 64;
constexpr int MaxPictureScale = 10000; // per cent
constexpr qsizetype MaxPictureBytes = 8 * 1024 * 1024;
constexpr qint64 MaxPicturePixels = 4096LL * 4096;
constexpr qint64 MaxDocumentPixels = 2 * MaxPicturePixels;

constexpr double TwipsPerPixel = 15.0; // 1440 twips and 96 pixels an inch

} // namespace rtf
