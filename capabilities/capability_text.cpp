// Text forms of capability values, FIX32 conversions and the container layouts.
#include "capability_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../base/bytes.h"

namespace {

// Offsets of the container fields (two-byte packing).
constexpr size_t kOneValueSize = 6;
// Item type (2), item count (4), current index (4) and default index (4); the items follow.
constexpr size_t kEnumerationFixed = 14;
// Item type (2) and item count (4); an array has no indexes.
constexpr size_t kArrayFixed = 6;
// Item type (2), then minimum, maximum, step, default and current value at four bytes each: 2 + 5
// * 4 = 22.
constexpr size_t kRangeSize = 22;
// The highest item-type number TWAIN defines (TWTY_HANDLE).
constexpr TW_UINT16 kLastTwainItemType = 0x000F;

// Stores the low width bytes of the value and drops the rest. The width must not exceed 4, the
// size of the value being shifted.
void PutItem(std::vector<uint8_t>& bytes, size_t at, size_t width, uint32_t value) {
    for (size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// An item at its width, signed for the signed types; a FIX32 item as its whole part.
int64_t ReadItem(const uint8_t* p, TW_UINT16 itemType) {
    switch (itemType) {
        case TWTY_INT8: return static_cast<int8_t>(p[0]);
        case TWTY_UINT8: return p[0];
        case TWTY_INT16: return static_cast<int16_t>(GetLe16(p));
        case TWTY_UINT16:
        case TWTY_BOOL: return GetLe16(p);
        case TWTY_INT32: return static_cast<int32_t>(GetLe32(p));
        case TWTY_UINT32: return GetLe32(p);
        case TWTY_FIX32: return static_cast<int16_t>(GetLe16(p));
        default: return 0;
    }
}

std::string Decimal(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += ',';
        text += parts[i];
    }
    return text;
}

// A signed 32-bit item value of a range or list, as its bits.
TW_UINT32 IntegerBits(int64_t value) { return static_cast<TW_UINT32>(value); }

}  // namespace

// Converts by way of whole 1/65536 units, after limiting the number to what a FIX32 can hold. Text
// that does not start with a number gives 0.
TW_FIX32 TextToFix32(const char* text) {
    double x = std::strtod(text, nullptr);
    if (!(x >= -32768.0)) x = -32768.0;  // also catches NaN
    if (x > 32767.0 + 65535.0 / 65536.0) x = 32767.0 + 65535.0 / 65536.0;
    int64_t units = std::llround(x * 65536.0);
    // Rounds down, not toward zero, because Frac can only add to Whole. For "-1.5" the units are
    // -98304, Whole becomes -2 and Frac 32768, which reads back as -2 + 0.5.
    int64_t whole = units >= 0 ? units / 65536 : -((-units + 65535) / 65536);
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(whole);
    fix.Frac = static_cast<TW_UINT16>(units - whole * 65536);
    return fix;
}

double Fix32ToValue(TW_FIX32 fix) { return fix.Whole + fix.Frac / 65536.0; }

// Whole goes in the low half and Frac in the high half, so that Put32 writes them in the order of
// the structure's fields: 1.5 becomes 0x80000001. Fix32FromBits is the exact reverse.
TW_UINT32 Fix32Bits(TW_FIX32 fix) {
    return static_cast<uint16_t>(fix.Whole) | (static_cast<TW_UINT32>(fix.Frac) << 16);
}

TW_FIX32 Fix32FromBits(TW_UINT32 bits) {
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(bits & 0xFFFF);
    fix.Frac = static_cast<TW_UINT16>(bits >> 16);
    return fix;
}

std::string SixDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// Empty entries are dropped and blanks are kept, so "1,,2," gives "1" and "2". Positions found by
// IndexOfToken and the items of BuildContainerBytes agree because both split the text here.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) tokens.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return tokens;
}

// Reads an optional sign and the digits after it, and stops at the first other character. Text
// without leading digits gives 0, so a missing range part also counts as 0.
int32_t LeadingInteger(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Once the value reaches 2^32 further digits are skipped, which keeps the 64-bit sum from
        // overflowing. The result is the low 32 bits: "4294967295" comes back as -1, the same bits
        // as the unsigned number.
        if (value < (int64_t{1} << 32)) value = value * 10 + (*p - '0');
        ++p;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(negative ? -value : value));
}

// Takes apart the form that PrepareSetting writes: "1_to_10,2" gives minimum 1, maximum 10 and
// step 2. The parts are returned as 32-bit patterns, FIX32 or integer as the flag says.
RangeText ParseRangeText(const std::string& text, bool fix32) {
    std::string minText = text.substr(0, text.find('_'));
    std::string maxText;
    size_t to = text.find("to_");
    if (to != std::string::npos) {
        size_t from = to + 3;
        size_t comma = text.find(',', from);
        maxText = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    }
    std::string stepText;
    size_t comma = text.find(',');
    if (comma != std::string::npos) stepText = text.substr(comma + 1);
    auto bits = [fix32](const std::string& part) -> TW_UINT32 {
        if (fix32) return Fix32Bits(TextToFix32(part.c_str()));
        return IntegerBits(LeadingInteger(part));
    };
    return {bits(minText), bits(maxText), bits(stepText)};
}

// A container text with a single name settles the kind through namedKind. With several names the
// form of the value decides.
TW_UINT16 ContainerKindOf(const std::string& containerText, int32_t namedKind, const std::string& value) {
    if (containerText.find(',') == std::string::npos) return static_cast<TW_UINT16>(namedKind);
    // The order of these tests matters: "1_to_10,2" and "[1,2]" contain commas too, so the range
    // and array marks must be looked for before the comma that means an enumeration.
    if (value.find("to") != std::string::npos) return TWON_RANGE;
    if (value.find('[') != std::string::npos) return TWON_ARRAY;
    if (value.find(',') != std::string::npos) return TWON_ENUMERATION;
    return TWON_ONEVALUE;
}

bool IsTwainItemType(TW_UINT16 itemType) { return itemType <= kLastTwainItemType; }

// A width of 0 marks a type whose items cannot be laid out here. IsTwainItemType accepts some of
// these, so code that handles lists must test the width as well.
size_t ItemWidth(TW_UINT16 itemType) {
    switch (itemType) {
        case TWTY_INT8:
        case TWTY_UINT8: return 1;
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL: return 2;
        case TWTY_INT32:
        case TWTY_UINT32:
        case TWTY_FIX32: return 4;
        default: return 0;
    }
}

bool IsSymbolicName(const std::string& token) {
    return !token.empty() && std::isalpha(static_cast<unsigned char>(token[0]));
}

// A FIX32 list item carries a whole number only, with Frac 0, which matches how ReadItem reads
// such items back. Names are resolved through the lookup and other text through LeadingInteger.
TW_UINT32 ListItemValue(const std::string& token, TW_UINT16 itemType, const NameLookup& lookup) {
    int32_t number = IsSymbolicName(token) ? lookup(token) : LeadingInteger(token);
    if (itemType == TWTY_FIX32) {
        TW_FIX32 fix{static_cast<TW_INT16>(number), 0};
        return Fix32Bits(fix);
    }
    return IntegerBits(number);
}

TW_UINT32 SingleItemValue(const std::string& text, TW_UINT16 itemType, const NameLookup& lookup) {
    if (IsSymbolicName(text)) return IntegerBits(lookup(text));
    if (itemType == TWTY_FIX32) return Fix32Bits(TextToFix32(text.c_str()));
    return IntegerBits(LeadingInteger(text));
}

// Compares at most the first 8 characters, so longer names that agree that far count as equal. No
// match gives 0, the first item.
TW_UINT32 IndexOfToken(const std::string& allowed, const std::string& keyValue) {
    std::vector<std::string> tokens = SplitList(allowed);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (std::strncmp(tokens[i].c_str(), keyValue.c_str(), 8) == 0) return static_cast<TW_UINT32>(i);
    }
    return 0;
}

std::vector<uint8_t> BuildContainerBytes(TW_UINT16 kind, TW_UINT16 itemType, const std::string& value,
                                         const NameLookup& lookup, TW_UINT32 currentIndex,
                                         TW_UINT32 defaultIndex) {
    std::vector<uint8_t> bytes;
    switch (kind) {
        case TWON_ONEVALUE: {
            bytes.assign(kOneValueSize, 0);
            PutLe16(bytes, 0, itemType);
            PutLe32(bytes, 2, SingleItemValue(value, itemType, lookup));
            break;
        }
        case TWON_ENUMERATION:
        case TWON_ARRAY: {
            size_t width = ItemWidth(itemType);
            if (width == 0) break;
            std::string list = value;
            if (kind == TWON_ARRAY) list = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
            std::vector<std::string> tokens = SplitList(list);
            size_t fixed = kind == TWON_ARRAY ? kArrayFixed : kEnumerationFixed;
            bytes.assign(fixed + tokens.size() * width, 0);
            PutLe16(bytes, 0, itemType);
            PutLe32(bytes, 2, static_cast<uint32_t>(tokens.size()));
            if (kind == TWON_ENUMERATION) {
                // An index past the list would send the application beyond its items.
                PutLe32(bytes, 6, currentIndex < tokens.size() ? currentIndex : 0);
                PutLe32(bytes, 10, defaultIndex < tokens.size() ? defaultIndex : 0);
            }
            for (size_t i = 0; i < tokens.size(); ++i)
                PutItem(bytes, fixed + i * width, width, ListItemValue(tokens[i], itemType, lookup));
            break;
        }
        case TWON_RANGE: {
            RangeText range = ParseRangeText(value, itemType == TWTY_FIX32);
            bytes.assign(kRangeSize, 0);
            PutLe16(bytes, 0, itemType);
            PutLe32(bytes, 2, range.MinValue);
            PutLe32(bytes, 6, range.MaxValue);
            PutLe32(bytes, 10, range.StepSize);
            break;  // DefaultValue and CurrentValue stay 0
        }
        default: break;
    }
    return bytes;
}

// Tests a 16-bit value against the allowed text, which is either a range or a list, and on success
// gives the text to store. On false, stored is left untouched.
bool CheckOneValue(int16_t value, const std::string& allowed, const NameLookup& lookup, std::string* stored) {
    if (allowed.find("to") != std::string::npos) {
        RangeText range = ParseRangeText(allowed, false);
        const int16_t minimum = static_cast<int16_t>(range.MinValue);
        const int16_t maximum = static_cast<int16_t>(range.MaxValue);
        const int16_t step = static_cast<int16_t>(range.StepSize);
        if (value < minimum || value > maximum) return false;
        // The step grid is counted from 0, not from the minimum, and the division cuts toward
        // zero: with "0_to_100,25" a value of 60 is stored as 50.
        int32_t result = value;
        // A step of 0 puts no grid on the range: the value stays as it is.
        if (step != 0 && value % step != 0) result = (value / step) * step;
        *stored = Decimal(result);
        return true;
    }
    std::string list = allowed;
    if (list.find('[') != std::string::npos) {
        list.erase(0, 1);
        if (!list.empty() && list.back() == ']') list.pop_back();
    }
    for (const std::string& whole : SplitList(list)) {
        // The token is cut before the lookup as well as before storing, so the stored name is the
        // one that was matched.
        std::string token = whole.substr(0, kTokenChars);
        int32_t number = IsSymbolicName(token) ? lookup(token) : LeadingInteger(token);
        // Both sides are compared as signed 16-bit numbers, so a listed 65535 matches a value of
        // -1.
        if (static_cast<int16_t>(number) == value) {
            *stored = token;
            return true;
        }
    }
    return false;
}

bool CheckFix32Value(TW_FIX32 value, const std::string& allowed) {
    if (allowed.empty()) return true;
    constexpr double kPrecision = 0.5 / 65536;
    const double wanted = Fix32ToValue(value);
    auto valueOf = [](TW_UINT32 bits) { return Fix32ToValue(Fix32FromBits(bits)); };
    if (allowed.find("to") != std::string::npos) {
        const RangeText range = ParseRangeText(allowed, true);
        return wanted >= valueOf(range.MinValue) - kPrecision && wanted <= valueOf(range.MaxValue) + kPrecision;
    }
    for (const std::string& token : SplitList(allowed))
        if (std::fabs(Fix32ToValue(TextToFix32(token.c_str())) - wanted) < kPrecision) return true;
    return false;
}

// Searches "name=number" lines for the number and returns the name of the first match; lines
// without '=' are skipped. A value without a name comes back as decimal text.
std::string NameForValueIn(const std::vector<std::string>& sectionLines, int32_t value) {
    for (const std::string& line : sectionLines) {
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        if (LeadingInteger(line.substr(equals + 1)) == value) return line.substr(0, equals);
    }
    return Decimal(value);
}

size_t DeclaredContainerSize(const uint8_t* block, TW_UINT16 conType) {
    switch (conType) {
        case TWON_ONEVALUE: return kOneValueSize;
        case TWON_RANGE: return kRangeSize;
        case TWON_ENUMERATION:
        case TWON_ARRAY: {
            const size_t fixed = conType == TWON_ARRAY ? kArrayFixed : kEnumerationFixed;
            const uint32_t count = GetLe32(block + 2);
            return fixed + size_t{count > kMaxDeclaredItems ? kMaxDeclaredItems : count} * ItemWidth(GetLe16(block));
        }
        default: return 0;
    }
}

PrepareResult PrepareSetting(const uint8_t* block, size_t size, TW_UINT16 conType, const std::string& allowed,
                             const NameLookup& lookup, const std::function<std::string(int32_t)>& nameForValue,
                             SettingText* out) {
    if (block == nullptr || size < 2) return PrepareResult::BadValue;
    const TW_UINT16 itemType = GetLe16(block);
    *out = SettingText{};
    if (!IsTwainItemType(itemType)) return PrepareResult::BadValue;
    switch (conType) {
        case TWON_ONEVALUE: {
            if (size < kOneValueSize) return PrepareResult::BadValue;
            const TW_UINT32 item = GetLe32(block + 2);
            out->key = "Current";
            if (itemType == TWTY_FIX32) {
                if (!CheckFix32Value(Fix32FromBits(item), allowed)) return PrepareResult::NotAllowed;
                out->text = SixDecimals(Fix32ToValue(Fix32FromBits(item)));
            } else if (!CheckOneValue(static_cast<int16_t>(item & 0xFFFF), allowed, lookup, &out->text)) {
                return PrepareResult::NotAllowed;
            }
            break;
        }
        case TWON_ENUMERATION:
        case TWON_ARRAY: {
            const size_t fixed = conType == TWON_ARRAY ? kArrayFixed : kEnumerationFixed;
            const size_t width = ItemWidth(itemType);
            if (size < fixed || width == 0) return PrepareResult::BadValue;
            const uint64_t count = GetLe32(block + 2);
            if (count > (size - fixed) / width) return PrepareResult::BadValue;  // items past the block
            std::vector<std::string> parts;
            for (uint64_t i = 0; i < count; ++i) {
                int64_t item = ReadItem(block + fixed + i * width, itemType);
                std::string ignored;
                if (conType == TWON_ENUMERATION && !allowed.empty() &&
                    !CheckOneValue(static_cast<int16_t>(item), allowed, lookup, &ignored))
                    return PrepareResult::NotAllowed;
                parts.push_back(conType == TWON_ARRAY ? Decimal(item) : nameForValue(static_cast<int32_t>(item)));
            }
            out->key = "Allowed";
            out->text = conType == TWON_ARRAY ? "[" + Join(parts) + "]" : Join(parts);
            break;
        }
        case TWON_RANGE: {
            if (size < kRangeSize) return PrepareResult::BadValue;
            const TW_UINT32 values[5] = {GetLe32(block + 2), GetLe32(block + 6), GetLe32(block + 10), GetLe32(block + 14),
                                         GetLe32(block + 18)};
            auto text = [itemType](TW_UINT32 bits) {
                if (itemType == TWTY_FIX32) return SixDecimals(Fix32ToValue(Fix32FromBits(bits)));
                return Decimal(static_cast<int32_t>(bits));
            };
            out->key = "Allowed";
            out->text = text(values[0]) + "_to_" + text(values[1]) + "," + text(values[2]);
            out->withCurrentAndDefault = true;
            out->current = text(values[4]);
            out->defaultText = text(values[3]);
            break;
        }
        default: return PrepareResult::BadValue;
    }
    // A text longer than a value read takes would come back cut, so it is refused.
    const size_t longest = kValueTextSize - 1;
    if (out->text.size() > longest || out->current.size() > longest || out->defaultText.size() > longest)
        return PrepareResult::BadValue;
    return PrepareResult::Ready;
}

// Takes a path from raw bytes that need not end in a zero: the text stops at the first zero byte
// or at size, and line ends after it are trimmed. On false, path is unchanged.
bool RedirectPathFromBytes(const char* bytes, size_t size, char* path, size_t pathSize) {
    size_t length = strnlen(bytes, size);
    while (length > 0 && (bytes[length - 1] == '\r' || bytes[length - 1] == '\n')) --length;
    // A length equal to pathSize is refused too, because the closing zero needs one more byte.
    if (length == 0 || length >= pathSize) return false;
    std::memcpy(path, bytes, length);
    path[length] = '\0';
    return true;
}
