// The TWAIN frame: source state, identities, edition, paths and the triplet dispatch.
#pragma once

#include <cstdint>
#include <string>

#include "twain.h"

// Every path and folder buffer of the module, the platform's longest path with its zero.
constexpr int kPathSize = 260;

// ModifierKeys bits: Shift and Ctrl held, as the keyboard hook and the mouse messages give them.
constexpr uint32_t kModifierShift = 4;
constexpr uint32_t kModifierCtrl = 8;

// The source's TWAIN state times 100.
constexpr int32_t kStateClosed = 300;
constexpr int32_t kStateOpen = 400;
constexpr int32_t kStateEnabled = 500;
constexpr int32_t kStateXferReady = 600;

// The identity's protocol and groups: a TWAIN 2 source (DF_DS2), whose manager hands it its
// entry point; a 1.x manager and application see the same triplets as ever. 2.1 for
// DAT_STATUSUTF8 and MSG_RESETALL.
constexpr TW_UINT16 kProtocolMajor = 2;
constexpr TW_UINT16 kProtocolMinor = 1;
constexpr TW_UINT32 kSupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;

extern int32_t SourceState;
extern TW_UINT16 ConditionCode;
extern TW_IDENTITY AppIdentity;
// Whether the application that opened the source speaks TWAIN 2 (DF_APP2 in its identity): it gets
// TWAIN 2's condition codes, and the source's refusals and failures show it no message box.
inline bool ApplicationIsTwain2() { return (AppIdentity.SupportedGroups & DF_APP2) != 0; }
extern TW_IDENTITY SourceIdentity;
extern uint32_t EditionModelCode;
extern bool DualGalleryFlag;
extern char SourceFolder[kPathSize];
extern char SourceBasePath[kPathSize];

// What every handler receives, built by DS_Entry from its arguments.
struct TripletRecord {
    TW_IDENTITY* pOrigin;
    TW_UINT32 DG;
    TW_UINT16 DAT;
    TW_UINT16 MSG;
    TW_MEMREF pData;
};

using TripletHandler = TW_UINT16 (*)(TripletRecord* record);

struct DispatchEntry {
    TW_UINT16 DAT;
    TripletHandler handler;
};

// Finds DAT in a null-terminated table and calls its handler; an unknown DAT
// is a TWCC_BADPROTOCOL failure without a message.
TW_UINT16 DispatchTriplet(TripletRecord* record, const DispatchEntry* table, TW_UINT16 DAT);

// Edition and model code chosen from the product name at load.
struct Edition {
    uint32_t modelCode;
    bool dualGallery;
};
Edition EditionForProductName(const char* productName);

// Builds SourceFolder and SourceBasePath from the Windows directory and the
// folder name resource ("\LMT_32"), each cut to kPathSize - 1 characters.
void BuildSourcePaths(const char* windowsDir, const char* folderName, char* folder, char* basePath);

// Which states accept a triplet, and whether the handler looks at the state
// or the message first. For a wrong state, report (when given) receives the prefix of its
// error report, null where the triplet is refused without one. The dispatch refuses every
// triplet in a wrong state before its handler runs; a message the table does not name is
// left to the handler. A TWAIN 2 application (`twain2`) may send a few triplets in fewer states:
// capabilities are set and reset only before enabling.
enum class TripletCheck { Accepted, WrongState, UnsupportedMessage };
TripletCheck CheckTripletState(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, int32_t state,
                               const char** report = nullptr, bool twain2 = false);

// The error report's prefix that every row of (DG, DAT) gives: the one its handler shows when
// it refuses a message. Null where the rows give none or differ.
const char* TripletReport(TW_UINT32 DG, TW_UINT16 DAT);
// The error report's prefix of the row that names MSG, for a handler that fails after the state
// check (MSG_ENABLEDS when its window cannot be made); null where no row names it.
const char* TripletReport(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG);

// Triplets that only TWAIN 2 defines and this source does not support: refused with
// TWCC_BADPROTOCOL and no message box, whatever the handler of their DAT would show.
bool IsUnsupportedTwain2Triplet(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG);

// The condition text that follows an error report's prefix.
const char* ConditionText(TW_UINT16 code);
std::string ConditionMessage(const char* prefix, TW_UINT16 code);

// Log lines, each with its line ending.
inline constexpr const char* kLogProcessEvent = "Process event message at source\r\n";
inline constexpr const char* kLogDialogEvent = "Process event Message directed to data source dialog\r\n";
inline constexpr const char* kLogNotDsEvent = "Process event not ds event\r\n";
inline constexpr const char* kLogNotifyXferReady = "function  NotifyXferReady\r\n";
