/*
 * Builds the property texts in a table the caller owns, and the bytes of a small black bitmap.
 * FillPropertyLabels must run before AppendPropertyValues: it overwrites each text with its label,
 * while the later call adds values behind whatever is there. Words come from the caller's
 * TextLoader by string id; dates, times and exposure steps are formed here. No state is kept
 * between calls.
 */
#include "companion_texts.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "../base/bytes.h"

namespace {

bool Digits(const char* text, size_t at, size_t count) {
    for (size_t i = at; i < at + count; ++i)
        if (!isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// "yy/mm/dd hh:mm:ss", the form the gallery gives every entry.
bool DateTimeForm(const char* text) {
    // At least 17 characters must exist before the fixed positions below are read; text after them
    // is accepted and ignored.
    if (text == nullptr || strnlen(text, 18) < 17) return false;
    return Digits(text, 0, 2) && text[2] == '/' && Digits(text, 3, 2) && text[5] == '/' && Digits(text, 6, 2) &&
           text[8] == ' ' && Digits(text, 9, 2) && text[11] == ':' && Digits(text, 12, 2) && text[14] == ':' &&
           Digits(text, 15, 2);
}

void Append(char* text, const char* value) {
    // The length is capped at one below the buffer size, so there is room for the terminator and a
    // value that is too long is cut.
    const size_t used = strnlen(text, kPropertyTextSize - 1);
    snprintf(text + used, kPropertyTextSize - used, "%s", value);
}

void AppendText(char* text, uint16_t id, TextLoader load) {
    char value[kPropertyTextSize] = {};
    load(id, value, sizeof value);
    Append(text, value);
}

}  // namespace

bool ShootingDateText(const char* dateTime, char* out, size_t size) {
    if (size > 0) out[0] = '\0';
    if (!DateTimeForm(dateTime) || size < 11) return false;
    // "03/05/17 ..." gives 1903, which is below 1970, so the result is "05/17/2003"; "70" stays in
    // 1970. Ten characters and the terminator explain the minimum size of 11.
    const int year = 1900 + (dateTime[0] - '0') * 10 + (dateTime[1] - '0');
    snprintf(out, size, "%.5s/%s%.2s", dateTime + 3, year < 1970 ? "20" : "19", dateTime);
    return true;
}

bool ShootingTimeText(const char* dateTime, char* out, size_t size) {
    if (size > 0) out[0] = '\0';
    if (!DateTimeForm(dateTime) || size < 9) return false;
    snprintf(out, size, "%.8s", dateTime + 9);
    return true;
}

const char* ExposureText(float stops) {
    // The tests run upwards, so each takes what the earlier ones left. Limits between the thirds
    // absorb rounding: 0.333 is below 0.4 and gives "1/3", 0.667 is below 0.7 and gives "2/3".
    if (stops == 0.0f) return "0/0";
    if (stops <= -1.0f) return "-3/3";
    if (stops < -0.6f) return "-2/3";
    if (stops < -0.3f) return "-1/3";
    if (stops < 0.4f) return "1/3";
    if (stops < 0.7f) return "2/3";
    if (stops <= 1.0f) return "3/3";
    return "";
}

uint16_t QualityTextId(float quality) {
    // Written as a negated range so that NaN is refused too; the cast to int is then always
    // defined. Fractions are dropped: 4.9 counts as 4.
    if (!(quality >= 0.0f && quality < 1000.0f)) return 0;
    switch (static_cast<int>(quality)) {
        case 1: return kTextQualityEconomy;
        case 2: return kTextQualityNormal;
        case 4: return kTextQualityFine;
        case 6: return kTextQualityBetter;
        case 10: return kTextQualityBest;
        default: return 0;
    }
}

void FillPropertyLabels(char (*table)[kPropertyTextSize], const char* dateTime, TextLoader load) {
    for (int k = 0; k < kPropertyCount; ++k) {
        table[k][0] = '\0';
        load(static_cast<uint16_t>(kTextPropertyLabelFirst + k), table[k], kPropertyTextSize);
    }
    char value[16];
    // A date-time text of another form leaves the bare label.
    if (ShootingDateText(dateTime, value, sizeof value)) Append(table[3], value);
    if (ShootingTimeText(dateTime, value, sizeof value)) Append(table[4], value);
}

void AppendColourValue(char* text, bool colour, TextLoader load) {
    AppendText(text, colour ? kTextColour : kTextGreyscale, load);
}

void AppendPropertyValues(char (*table)[kPropertyTextSize], const ImgPropertyRecord* records, TextLoader load) {
    // A quality without a word adds nothing to its label.
    if (const uint16_t quality = QualityTextId(ImgRecordQuality(records))) AppendText(table[0], quality, load);
    AppendColourValue(table[1], ImgRecordColour(records), load);
    char field[kImgOwnerSize > kImgModeSize ? kImgOwnerSize : kImgModeSize];
    // A field's text is read within the field, whatever the record holds.
    snprintf(field, sizeof field, "%.*s", static_cast<int>(kImgOwnerSize - 1), ImgRecordOwner(records));
    Append(table[2], field);
    snprintf(field, sizeof field, "%.*s", static_cast<int>(kImgModeSize - 1), ImgRecordMode(records));
    Append(table[5], field);
    AppendText(table[6], ImgRecordMacro(records) != 0 ? kTextYes : kTextNo, load);
    AppendText(table[7], ImgRecordFlash(records) != 0.0f ? kTextYes : kTextNo, load);
    Append(table[8], ExposureText(ImgRecordExposure(records)));
}

void MakePlaceholderBitmap(uint8_t (&bytes)[kPlaceholderSize]) {
    // Clearing first makes the pixels black and leaves zero in the header fields not set below,
    // including the high bytes of the two 16-bit ones.
    memset(bytes, 0, sizeof bytes);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLe32(bytes + 2, kPlaceholderSize);
    PutLe32(bytes + 10, 54);
    PutLe32(bytes + 14, 40);
    PutLe32(bytes + 18, 10);
    PutLe32(bytes + 22, 1);
    bytes[26] = 1;
    bytes[28] = 24;
    // Ten pixels take 30 bytes, padded to a row of 32; with the 54 header bytes that makes the 86
    // of the whole file.
    PutLe32(bytes + 34, 32);
    PutLe32(bytes + 38, 0xFFFFFFFFu);
    PutLe32(bytes + 42, 0xFFFFFFFFu);
}
