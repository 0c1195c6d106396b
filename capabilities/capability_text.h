// Capability values as the settings files write them, and the TWAIN containers
// built from them and read back from an application.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "twain.h"

// "Not found" for every integer lookup in the definitions file.
constexpr int32_t kNotFound = 99;

// Read sizes of the settings keys, each a buffer size (the text is one less).
constexpr size_t kContainerKeySize = 120;
constexpr size_t kValueKeySize = 80;
// Capability values (Allowed, Current, Default, PowerON): room for a list of every supported capability.
constexpr size_t kValueTextSize = 256;
constexpr size_t kSetKeySize = 40;
constexpr size_t kIndexAllowedSize = 256;
constexpr size_t kCheckAllowedSize = 512;
constexpr size_t kTokenChars = 29;
constexpr size_t kSectionSize = 2048;

TW_FIX32 TextToFix32(const char* text);
double Fix32ToValue(TW_FIX32 fix);
TW_UINT32 Fix32Bits(TW_FIX32 fix);
TW_FIX32 Fix32FromBits(TW_UINT32 bits);

// "%.6f" of a value.
std::string SixDecimals(double value);

// Tokens between commas; empty tokens are skipped.
std::vector<std::string> SplitList(const std::string& text);

// The minimum, maximum and step of a range text "min_to_max,step", as item bits:
// TW_FIX32 for TWTY_FIX32, 32-bit integers otherwise.
struct RangeText {
    TW_UINT32 MinValue;
    TW_UINT32 MaxValue;
    TW_UINT32 StepSize;
};
RangeText ParseRangeText(const std::string& text, bool fix32);

// The leading decimal integer of a text (an optional sign, then digits); 0 when none.
int32_t LeadingInteger(const std::string& text);

// The container kind a container key's value names: `namedKind` is the "ConType"
// lookup of the whole value, used unless the value has a comma; then the kind
// follows from the shape of `value`.
TW_UINT16 ContainerKindOf(const std::string& containerText, int32_t namedKind, const std::string& value);

// True for the item types TWAIN defines (TWTY_INT8 up to TWTY_HANDLE).
bool IsTwainItemType(TW_UINT16 itemType);

// Bytes of one item in an enumeration or array; 0 for types without a width here.
size_t ItemWidth(TW_UINT16 itemType);

// A symbolic name's number in the capability's section of the definitions file (kNotFound when missing).
using NameLookup = std::function<int32_t(const std::string& name)>;

bool IsSymbolicName(const std::string& token);

// A token of a list or array as an item: a name's number, or its leading integer
// (for TWTY_FIX32 the integer n is the TW_FIX32 n + 0/65536).
TW_UINT32 ListItemValue(const std::string& token, TW_UINT16 itemType, const NameLookup& lookup);

// A single value of a one-value container.
TW_UINT32 SingleItemValue(const std::string& text, TW_UINT16 itemType, const NameLookup& lookup);

// Position of the first "Allowed" token whose first eight characters equal the
// key's value's; 0 when none matches.
TW_UINT32 IndexOfToken(const std::string& allowed, const std::string& keyValue);

// Bytes of the container of `kind` built from a value text; empty when `kind` is
// not one of the four containers or the item type has no width for a list.
std::vector<uint8_t> BuildContainerBytes(TW_UINT16 kind, TW_UINT16 itemType, const std::string& value,
                                         const NameLookup& lookup, TW_UINT32 currentIndex,
                                         TW_UINT32 defaultIndex);

// The one-value check of a set against "Allowed": true with the text to store,
// false when the value is not allowed.
bool CheckOneValue(int16_t value, const std::string& allowed, const NameLookup& lookup, std::string* stored);

// The one-value check of a fixed-point set: inside the range "Allowed" gives, or equal to one of
// its numbers, to the fixed point's precision. An empty "Allowed" bounds nothing.
bool CheckFix32Value(TW_FIX32 value, const std::string& allowed);

// The name of the first "name=number" line whose number equals value; the value in
// decimal when the section is empty or no line matches.
std::string NameForValueIn(const std::vector<std::string>& sectionLines, int32_t value);

// What a MSG_SET stores, prepared from the application's container.
struct SettingText {
    std::string key;       // "Current" or "Allowed"
    std::string text;
    bool withCurrentAndDefault = false;  // a range also writes these two first
    std::string current;
    std::string defaultText;
};

enum class PrepareResult { Ready, BadValue, NotAllowed };

// The bytes a container of `conType` declares by its own fields (an enumeration's or array's
// item count, at most kMaxDeclaredItems of them), for blocks whose size cannot be asked; `block`
// holds at least the fixed fields its kind always has. 0 for an unknown kind.
constexpr uint32_t kMaxDeclaredItems = 65536;
size_t DeclaredContainerSize(const uint8_t* block, TW_UINT16 conType);

// Reads the application's container of `conType` from `block` (`size` bytes) and
// prepares the text to store. `allowed` is what the values must be in: "Allowed" for the
// one-value check, the capability's power-on list for every item of an enumeration (empty: an
// enumeration is not checked); `nameForValue` names the items of an enumeration.
PrepareResult PrepareSetting(const uint8_t* block, size_t size, TW_UINT16 conType, const std::string& allowed,
                             const NameLookup& lookup, const std::function<std::string(int32_t)>& nameForValue,
                             SettingText* out);

// The source control file's path from the redirect file's bytes: the whole content,
// without a trailing line ending. False when it is empty or too long for a path.
bool RedirectPathFromBytes(const char* bytes, size_t size, char* path, size_t pathSize);
