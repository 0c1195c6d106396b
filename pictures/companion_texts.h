// The texts and the placeholder image an acquisition prepares for an attached companion: the nine
// property texts of the entry, and the small black image staged for a sound memo alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../imglib/imglib.h"
#include "../source/companion.h"

// String ids of the labels (the first of nine) and of the values.
enum : uint16_t {
    kTextPropertyLabelFirst = 176,
    kTextQualityBest = 185,
    kTextQualityBetter = 192,
    kTextQualityFine = 193,
    kTextQualityNormal = 194,
    kTextQualityEconomy = 195,
    kTextYes = 196,
    kTextNo = 197,
    kTextColour = 198,
    kTextGreyscale = 199,
};

// The date of a "yy/mm/dd hh:mm:ss" text as mm/dd/yyyy (years below 70 are 20yy) and its time as
// hh:mm:ss; false, `out` empty, when the text is not of that form.
bool ShootingDateText(const char* dateTime, char* out, size_t size);
bool ShootingTimeText(const char* dateTime, char* out, size_t size);

// The exposure compensation's text ("0/0", "-3/3" .. "3/3"), or "" for a value beyond them.
const char* ExposureText(float stops);
// The string id of the quality word, or 0 for a quality without one.
uint16_t QualityTextId(float quality);

// Loads string `id` into `out` (empty when there is none).
using TextLoader = void (*)(uint16_t id, char* out, size_t size);

// Each text its label, and the date and time from the entry's date-time text.
void FillPropertyLabels(char (*table)[kPropertyTextSize], const char* dateTime, TextLoader load);
// Appends the values read from the picture's nine property records to the texts of
// FillPropertyLabels: quality, colour, owner, mode, macro, flash and exposure.
void AppendPropertyValues(char (*table)[kPropertyTextSize], const ImgPropertyRecord* records, TextLoader load);
// Appends "Color" or "Grayscale" to the colour text.
void AppendColourValue(char* text, bool colour, TextLoader load);

// The 10 x 1 black staged image of a sound memo alone.
constexpr size_t kPlaceholderSize = 86;
void MakePlaceholderBitmap(uint8_t (&bytes)[kPlaceholderSize]);
