// DG_CONTROL / DAT_CAPABILITY: every request is answered from the two settings files.
#include <cstdio>
#include <cstring>

#include "../source/frame_win32.h"
#include "capability_text.h"
#include "settings_win32.h"

namespace {

// The symbolic names of one capability, from its section of the definitions file.
NameLookup NamesOf(const std::string& capName) {
    // Both strings are captured by value, so the returned lookup stays usable after this
    // function's arguments are gone. Each call reads the file again, and a name the section lacks
    // comes back as kNotFound.
    std::string definitions = DefinitionsPath();
    return [definitions, capName](const std::string& name) {
        return ReadProfileInt(definitions, capName.c_str(), name.c_str(), kNotFound);
    };
}

std::string CapText(const std::string& capName, const char* key, const char* fallback, size_t size) {
    return ReadControlText(capName.c_str(), key, fallback, size);
}

TW_UINT16 ConTypeNumber(const std::string& containerName) {
    // An unknown or empty name gives 99, which lies outside the four container kinds (3 to 6), so
    // a caller can test the result by range.
    return static_cast<TW_UINT16>(ReadProfileInt(DefinitionsPath(), "ConType", containerName.c_str(), kNotFound));
}

TW_UINT32 IndexOf(const std::string& capName, const char* key) {
    // A missing "Allowed" reads as empty text, has no tokens, and so yields index 0.
    std::string allowed = CapText(capName, "Allowed", "", kIndexAllowedSize);
    return IndexOfToken(allowed, CapText(capName, key, "", kValueTextSize));
}

std::string NameForValue(const std::string& capName, int32_t value) {
    return NameForValueIn(ReadProfileSection(DefinitionsPath(), capName.c_str(), kSectionSize), value);
}

// The container keys a message reads, and the bytes of its container.
enum class ContainerRead { Built, NoValue, NoContainer };

// Works in two steps: the message picks a container key and a value key, then the texts under them
// and the item type are turned into bytes. It reports failure only through its result and shows no
// message, which lets QuerySupport probe with it through Answers. `kind` is left unset when the
// result is NoValue.
ContainerRead ReadContainer(const std::string& capName, TW_UINT16 MSG, std::vector<uint8_t>* bytes, TW_UINT16* kind) {
    const char* containerKey = "Get";
    const char* valueKey = "Current";
    switch (MSG) {
        case MSG_GET: containerKey = "Get"; break;
        case MSG_GETCURRENT: containerKey = "GetCurrent"; break;
        case MSG_GETDEFAULT: containerKey = "GetDefault"; valueKey = "Default"; break;
        // After a set, the value comes from whichever key StoreSetting wrote last, so this case is
        // meaningful only once StoreSetting has succeeded.
        case MSG_SET: containerKey = "Set"; valueKey = LastWrittenKey; break;
        case MSG_RESET: containerKey = "Reset"; break;
        default: break;
    }
    std::string container = CapText(capName, containerKey, "", kContainerKeySize);
    // For these two messages the container decides the value key, overriding the choice above: a
    // one-value container can carry just the current value, while the others describe the whole
    // allowed set. With Get=TWON_ENUMERATION the "Allowed" list is read; with Get=TWON_ONEVALUE it
    // is "Current".
    if (MSG == MSG_GET || MSG == MSG_RESET) valueKey = container == "TWON_ONEVALUE" ? "Current" : "Allowed";
    std::string value = CapText(capName, valueKey, "NONE", kValueTextSize);
    // "NONE" is also the fallback, so a missing key, an overlong value and a literal NONE in the
    // file all end here as a capability without a value.
    if (value == "NONE") return ContainerRead::NoValue;
    std::string typeName = CapText(capName, "Type", "", kValueKeySize);
    TW_UINT16 itemType =
        static_cast<TW_UINT16>(ReadProfileInt(DefinitionsPath(), "ItemType", typeName.c_str(), kNotFound));
    *kind = ContainerKindOf(container, ConTypeNumber(container), value);
    TW_UINT32 currentIndex = 0, defaultIndex = 0;
    // Only an enumeration carries positions for its current and default items; for the other kinds
    // both stay 0. The lower-case key names work because Windows profile lookups ignore case.
    if (*kind == TWON_ENUMERATION) {
        currentIndex = IndexOf(capName, "current");
        defaultIndex = IndexOf(capName, "default");
    }
    *bytes = BuildContainerBytes(*kind, itemType, value, NamesOf(capName), currentIndex, defaultIndex);
    // Settings that describe no container the source can build: the capability is not usable.
    return bytes->empty() ? ContainerRead::NoContainer : ContainerRead::Built;
}

// A new block holding bytes, in the capability's container: the application's to free, with the
// TWAIN 2 manager's memory functions where it gave them.
TW_UINT16 HandOverContainer(TW_CAPABILITY* cap, const std::vector<uint8_t>& bytes, TW_UINT16 kind) {
    TW_HANDLE block = AllocateHandOver(static_cast<TW_UINT32>(bytes.size()));
    if (block == nullptr) return TWCC_LOWMEMORY;
    void* at = LockHandOver(block);
    if (at == nullptr) {
        FreeHandOver(block);
        return TWCC_LOWMEMORY;
    }
    std::memcpy(at, bytes.data(), bytes.size());
    UnlockHandOver(block);
    cap->hContainer = block;
    cap->ConType = kind;
    return TWCC_SUCCESS;
}

// The application's container of a MSG_SET, locked for as long as this lives: through the
// manager's memory functions where it gave them, else as global memory. Its size is the block's
// where it can be asked, else what the container's own fields declare.
struct ApplicationContainer {
    TW_HANDLE handle = nullptr;
    uint8_t* bytes = nullptr;
    size_t size = 0;
    explicit ApplicationContainer(const TW_CAPABILITY* cap) : handle(cap->hContainer) {
        if (handle == nullptr) return;
        bytes = static_cast<uint8_t*>(LockHandOver(handle));
        if (bytes == nullptr) return;
        size = HandOverSize(handle);
        if (size == 0) size = DeclaredContainerSize(bytes, cap->ConType);
    }
    ~ApplicationContainer() {
        if (bytes != nullptr) UnlockHandOver(handle);
    }
    ApplicationContainer(const ApplicationContainer&) = delete;
    ApplicationContainer& operator=(const ApplicationContainer&) = delete;
};

// The condition of a capability the source does not support: TWAIN 2's own for a 2.x application.
TW_UINT16 UnsupportedCapability() { return ApplicationIsTwain2() ? TWCC_CAPUNSUPPORTED : TWCC_BADCAP; }
// The condition of a message the capability does not take (a set of a read-only one, a reset of
// one that has none).
TW_UINT16 OperationRefused(TW_UINT16 oneX) { return ApplicationIsTwain2() ? TWCC_CAPBADOPERATION : oneX; }

// Builds the container that answers MSG: a new block for the gets and the reset,
// the application's own block for the read-back after a set.
TW_UINT16 BuildContainer(const std::string& capName, TW_CAPABILITY* cap, TW_UINT16 MSG) {
    std::vector<uint8_t> bytes;
    TW_UINT16 kind = 0;
    switch (ReadContainer(capName, MSG, &bytes, &kind)) {
        case ContainerRead::NoValue: {
            std::string text = "Unsupported capability. " + capName;
            ShowSourceMessage(text.c_str(), "Sample Source");
            return UnsupportedCapability();
        }
        case ContainerRead::NoContainer: return UnsupportedCapability();
        case ContainerRead::Built: break;
    }
    if (MSG == MSG_SET) {
        // The read-back goes only into an application block with room for it.
        ApplicationContainer block(cap);
        if (block.bytes == nullptr || block.size < bytes.size()) return TWCC_SUCCESS;
        std::memcpy(block.bytes, bytes.data(), bytes.size());
        cap->ConType = kind;
        return TWCC_SUCCESS;
    }
    return HandOverContainer(cap, bytes, kind);
}

// True when a get of this message would build a container.
bool Answers(const std::string& capName, TW_UINT16 MSG) {
    std::vector<uint8_t> bytes;
    TW_UINT16 kind = 0;
    return ReadContainer(capName, MSG, &bytes, &kind) == ContainerRead::Built;
}

// DG_CONTROL / DAT_CAPABILITY / MSG_QUERYSUPPORT: which messages the capability answers, from
// what each would read in the settings files; nothing is shown and nothing is written.
TW_UINT16 QuerySupport(const std::string& capName, TW_CAPABILITY* cap) {
    TW_INT32 flags = 0;
    if (Answers(capName, MSG_GET)) flags |= TWQC_GET;
    if (Answers(capName, MSG_GETCURRENT)) flags |= TWQC_GETCURRENT;
    if (Answers(capName, MSG_GETDEFAULT)) flags |= TWQC_GETDEFAULT;
    for (const std::string& name : SplitList(CapText(capName, "Set", "", kSetKeySize))) {
        const TW_UINT16 kind = ConTypeNumber(name);
        if (kind >= TWON_ARRAY && kind <= TWON_RANGE) flags |= TWQC_SET;
    }
    if (CapText(capName, "Reset", "", kValueKeySize) != "TWCC_BADPROTOCOL" && Answers(capName, MSG_RESET))
        flags |= TWQC_RESET;
    // A capability that answers nothing is one the source does not support, which TWAIN 2 says.
    if (flags == 0 && ApplicationIsTwain2()) return TWCC_CAPUNSUPPORTED;
    std::vector<uint8_t> bytes(6, 0);
    bytes[0] = static_cast<uint8_t>(TWTY_INT32);
    for (int i = 0; i < 4; ++i) bytes[2 + i] = static_cast<uint8_t>(static_cast<TW_UINT32>(flags) >> (8 * i));
    return HandOverContainer(cap, bytes, TWON_ONEVALUE);
}

// MSG_SET: tests the application's value and writes it into the source control file.
TW_UINT16 StoreSetting(const std::string& capName, TW_CAPABILITY* cap) {
    bool listed = false;
    const std::vector<std::string> kinds = SplitList(CapText(capName, "Set", "", kSetKeySize));
    for (const std::string& name : kinds) listed = listed || ConTypeNumber(name) == cap->ConType;
    if (kinds.empty()) return OperationRefused(TWCC_BADVALUE);  // a capability the application only reads
    if (!listed) return TWCC_BADVALUE;

    PrepareResult prepared = PrepareResult::BadValue;
    SettingText setting;
    {
        ApplicationContainer block(cap);
        if (block.bytes == nullptr) return TWCC_BADVALUE;
        // A one-value must be among the values allowed now; an enumeration, which replaces them,
        // among those the camera offers.
        std::string allowed = cap->ConType == TWON_ENUMERATION ? CapText(capName, "PowerON", "", kCheckAllowedSize)
                                                               : CapText(capName, "Allowed", "", kCheckAllowedSize);
        prepared = PrepareSetting(block.bytes, block.size, cap->ConType, allowed, NamesOf(capName),
                                  [&capName](int32_t value) { return NameForValue(capName, value); }, &setting);
    }
    if (prepared == PrepareResult::NotAllowed) {
        ShowSourceMessage("IsCapAllowed", nullptr);
        return TWCC_BADVALUE;
    }
    if (prepared != PrepareResult::Ready) return TWCC_BADVALUE;

    if (setting.withCurrentAndDefault) {
        WriteControlText(capName.c_str(), "Current", setting.current);
        WriteControlText(capName.c_str(), "Default", setting.defaultText);
    }
    std::strcpy(LastWrittenKey, setting.key.c_str());
    WriteControlText(capName.c_str(), LastWrittenKey, setting.text);
    return TWCC_SUCCESS;
}

// MSG_RESET: the power-on values become the allowed ones and the default the current one.
TW_UINT16 ResetSetting(const std::string& capName) {
    // Refused before any write, so a capability that cannot be reset keeps its settings unchanged.
    if (CapText(capName, "Reset", "", kValueKeySize) == "TWCC_BADPROTOCOL") return TWCC_BADPROTOCOL;
    WriteControlText(capName.c_str(), "Allowed", CapText(capName, "PowerON", "", kValueTextSize));
    WriteControlText(capName.c_str(), "Current", CapText(capName, "Default", "", kValueTextSize));
    return TWCC_SUCCESS;
}

// DG_CONTROL / DAT_CAPABILITY / MSG_RESETALL: every capability with power-on values reset as
// MSG_RESET resets one; those that cannot be reset and those without values stay as they are.
TW_UINT16 ResetAllSettings() {
    for (const std::string& line : ReadProfileSection(DefinitionsPath(), "CAP NUMBERS", kSectionSize)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string capName = line.substr(equals + 1);
        if (capName.empty() || CapText(capName, "PowerON", "", kValueTextSize).empty()) continue;
        ResetSetting(capName);
    }
    return TWCC_SUCCESS;
}

}  // namespace

int32_t CurrentCapabilityValue(const char* capName, int32_t fallback) {
    const std::string text = CapText(capName, "Current", "", kValueTextSize);
    if (text.empty()) return fallback;
    if (!IsSymbolicName(text)) return LeadingInteger(text);
    const int32_t value = NamesOf(capName)(text);
    return value == kNotFound ? fallback : value;
}

// DG_CONTROL / DAT_CAPABILITY / MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET, MSG_RESETALL,
// MSG_QUERYSUPPORT
TW_UINT16 HandleCapability(TripletRecord* record) {
    if (!LocateSourceControl()) return TWRC_FAILURE;
    if (record->MSG == MSG_RESETALL) {
        ConditionCode = ResetAllSettings();
        return ConditionCode == TWCC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE;
    }
    auto* cap = static_cast<TW_CAPABILITY*>(record->pData);
    if (cap == nullptr) return FailNullData();
    char number[16];
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(cap->Cap));
    std::string capName = ReadProfileText(DefinitionsPath(), "CAP NUMBERS", number, "", kValueKeySize);
    if (capName.empty()) {
        ConditionCode = UnsupportedCapability();
        return TWRC_FAILURE;
    }

    switch (record->MSG) {
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT: {
            ConditionCode = BuildContainer(capName, cap, record->MSG);
            if (cap->Cap == CAP_AUTOFEED) WriteControlText("ADF", "PendingImages", "0");
            return ConditionCode == TWCC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE;
        }
        case MSG_SET:
            ConditionCode = StoreSetting(capName, cap);
            if (ConditionCode != TWCC_SUCCESS) return TWRC_FAILURE;
            BuildContainer(capName, cap, MSG_SET);
            return TWRC_SUCCESS;
        case MSG_QUERYSUPPORT:
            ConditionCode = QuerySupport(capName, cap);
            return ConditionCode == TWCC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE;
        case MSG_RESET:
            ConditionCode = ResetSetting(capName);
            if (ConditionCode == TWCC_BADPROTOCOL) {
                ConditionCode = OperationRefused(TWCC_BADPROTOCOL);
                return TWRC_FAILURE;
            }
            ConditionCode = BuildContainer(capName, cap, MSG_RESET);
            return ConditionCode == TWCC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE;
        default:
            return FailTriplet("General failure in response to DAT_CAPS.  ", TWCC_BADPROTOCOL);
    }
}
