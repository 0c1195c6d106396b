// Fuzz target: capability values as the settings files hold them, and the containers an
// application hands to a set. The input is cut at its first two zero bytes into a value text,
// an "Allowed" text and a container block.
#include <cstring>
#include <string>
#include <vector>

#include "capability_text.h"

namespace {

int32_t NameNumber(const std::string& name) {
    if (name == "TWPT_GRAY") return 1;
    if (name == "TWPT_RGB") return 2;
    return name.size() > 40 ? 0x7FFF : kNotFound;
}

std::string Field(const uint8_t*& data, size_t& size) {
    const void* end = std::memchr(data, 0, size);
    size_t n = end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - data) : size;
    std::string text(reinterpret_cast<const char*>(data), n);
    size_t used = end != nullptr ? n + 1 : n;
    data += used;
    size -= used;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const TW_UINT16 itemType = static_cast<TW_UINT16>(data[0] % 16);
    const TW_UINT16 kind = static_cast<TW_UINT16>(data[1] % 8);
    data += 2;
    size -= 2;
    const std::string value = Field(data, size);
    const std::string allowed = Field(data, size);
    // Exactly the rest, so that any read past the application's block is caught.
    std::vector<uint8_t> block(data, data + size);

    const NameLookup lookup = NameNumber;
    TW_FIX32 fix = TextToFix32(value.c_str());
    (void)Fix32ToValue(fix);
    RangeText range = ParseRangeText(value, itemType == TWTY_FIX32);
    (void)range;
    const TW_UINT16 shaped = ContainerKindOf(value, kind, allowed);
    std::vector<uint8_t> bytes =
        BuildContainerBytes(shaped, itemType, value, lookup, IndexOfToken(allowed, value), 0);
    if (!bytes.empty() && bytes.size() < 6) __builtin_trap();
    std::string stored;
    CheckOneValue(static_cast<int16_t>(value.size()), allowed, lookup, &stored);
    SettingText setting;
    PrepareResult prepared =
        PrepareSetting(block.data(), block.size(), kind, allowed, lookup,
                       [](int32_t v) { return NameForValueIn({"TWPT_BW=0", "TWPT_GRAY=1", "=", "X"}, v); }, &setting);
    // What is stored must read back whole.
    if (prepared == PrepareResult::Ready && setting.text.size() >= kValueTextSize) __builtin_trap();
    char path[260];
    RedirectPathFromBytes(value.data(), value.size(), path, sizeof path);
    return 0;
}
