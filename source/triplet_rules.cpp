// Which triplets each source state accepts.
#include <cstring>

#include "source.h"

namespace {

// One bit per state lets a rule name several at once: S500 | S600 is 12, and testing it against
// S400 (2) gives 0.
constexpr uint8_t S300 = 1, S400 = 2, S500 = 4, S600 = 8;
constexpr uint8_t kAnyState = S300 | S400 | S500 | S600;
constexpr uint8_t kOpenStates = S400 | S500 | S600;

struct TripletRule {
    TW_UINT32 DG;
    TW_UINT16 DAT;
    bool stateFirst;       // the handler checks the state before the message
    uint8_t states;
    bool anyMessage;
    TW_UINT16 messages[6];  // zero-terminated when shorter
    const char* report;     // the error report's prefix, for a wrong state and a message refused; null: none
    uint8_t twain2States = 0;  // the states a TWAIN 2 application may send it in; 0: `states`
};

constexpr const char* kPendingReport = "General failure in response to DAT_PENDINGXFER.  ";
constexpr const char* kPaletteReport = "General failure in response to DAT_PALETTE8.  ";

constexpr TripletRule kRules[] = {
    {DG_CONTROL, DAT_IDENTITY, false, kAnyState, false, {MSG_GET}, nullptr},
    {DG_CONTROL, DAT_IDENTITY, false, S300, false, {MSG_OPENDS}, "General failure in response to MSG_OPENDS.  "},
    {DG_CONTROL, DAT_IDENTITY, false, kOpenStates, false, {MSG_CLOSEDS},
     "General failure in response to MSG_CLOSEDS.  "},
    {DG_CONTROL, DAT_USERINTERFACE, false, S400, false, {MSG_ENABLEDS},
     "General failure in response to MSG_ENABLEDS.  "},
    {DG_CONTROL, DAT_USERINTERFACE, false, S500 | S600, false, {MSG_DISABLEDS},
     "General failure in response to MSG_DISABLEDS.  "},
    {DG_CONTROL, DAT_CAPABILITY, false, kAnyState, false, {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_QUERYSUPPORT},
     nullptr},
    // A TWAIN 2 application negotiates before enabling; the source offers no extended capabilities.
    {DG_CONTROL, DAT_CAPABILITY, false, kAnyState, false, {MSG_SET, MSG_RESET}, nullptr, S300 | S400},
    {DG_CONTROL, DAT_CAPABILITY, false, S400, false, {MSG_RESETALL}, nullptr},
    {DG_CONTROL, DAT_STATUS, false, kAnyState, false, {MSG_GET}, nullptr},
    {DG_CONTROL, DAT_STATUSUTF8, false, kAnyState, false, {MSG_GET}, nullptr},
    {DG_CONTROL, DAT_PENDINGXFERS, false, kOpenStates, false, {MSG_GET}, kPendingReport},
    {DG_CONTROL, DAT_PENDINGXFERS, false, S600, false, {MSG_ENDXFER, MSG_RESET}, kPendingReport},
    {DG_CONTROL, DAT_SETUPMEMXFER, true, kOpenStates, false, {MSG_GET},
     "General failure in response to DAT_SETUPMEMXFER, not supported.  "},
    {DG_CONTROL, DAT_SETUPFILEXFER, true, kOpenStates, false,
     {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET},
     "General failure in response to DAT_SETUPFILEXFER, not supported.  "},
    {DG_CONTROL, DAT_XFERGROUP, true, kOpenStates, false,
     {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET},
     "General failure in response to DAT_XFERGROUP, not supported.  "},
    // Handed over by a TWAIN 2 manager before MSG_OPENDS, not by the user: no report.
    {DG_CONTROL, DAT_ENTRYPOINT, false, S300, false, {MSG_SET}, nullptr},
    {DG_IMAGE, DAT_IMAGEINFO, true, S600, false, {MSG_GET}, "General failure in transfer.  "},
    {DG_IMAGE, DAT_IMAGELAYOUT, false, kAnyState, false,
     {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET},
     "General failure in response to DAT_IMAGELAYOUT.  "},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, true, S600, false, {MSG_GET},
     "General failure in response to DAT_IMAGENATIVEXFER.  "},
    {DG_IMAGE, DAT_IMAGEMEMXFER, true, S600, false, {MSG_GET}, "General failure in response to DAT_IMAGEMEMXFER.  "},
    {DG_IMAGE, DAT_IMAGEFILEXFER, true, S600, false, {MSG_GET}, "General failure in response to DAT_IMAGEFILEXFER.  "},
    {DG_IMAGE, DAT_PALETTE8, true, kOpenStates, false, {MSG_GET, MSG_GETDEFAULT, MSG_SET, MSG_RESET}, kPaletteReport},
    // MSG_SET hands over a curve; MSG_RESET goes back to the identity one and reads none.
    {DG_IMAGE, DAT_GRAYRESPONSE, false, kAnyState, false, {MSG_SET, MSG_RESET},
     "General failure in response to DAT_GRAYRESPONSE.  "},
    {DG_IMAGE, DAT_RGBRESPONSE, false, kAnyState, false, {MSG_SET, MSG_RESET},
     "General failure in response to DAT_RGBRESPONSE.  "},
    {DG_IMAGE, DAT_CIECOLOR, false, kAnyState, true, {}, nullptr},
    {DG_IMAGE, DAT_JPEGCOMPRESSION, false, kAnyState, true, {}, nullptr},
};

// An unknown state yields no bit, so no rule can accept it, not even one with kAnyState.
uint8_t StateBit(int32_t state) {
    switch (state) {
        case kStateClosed: return S300;
        case kStateOpen: return S400;
        case kStateEnabled: return S500;
        case kStateXferReady: return S600;
        default: return 0;
    }
}

bool SameReport(const char* a, const char* b) {
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

bool RuleHasMessage(const TripletRule& rule, TW_UINT16 MSG) {
    if (rule.anyMessage) return true;
    for (TW_UINT16 m : rule.messages) {
        // Because zero ends the list, MSG_NULL matches only rules with anyMessage.
        if (m == 0) break;
        if (m == MSG) return true;
    }
    return false;
}

}  // namespace

TripletCheck CheckTripletState(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, int32_t state, const char** report,
                               bool twain2) {
    const uint8_t bit = StateBit(state);
    for (const TripletRule& rule : kRules) {
        if (rule.DG != DG || rule.DAT != DAT) continue;
        if (report != nullptr) *report = rule.report;
        const uint8_t states = twain2 && rule.twain2States != 0 ? rule.twain2States : rule.states;
        // State-first handlers accept the same states for every message.
        if (rule.stateFirst && !(states & bit)) return TripletCheck::WrongState;
        if (!RuleHasMessage(rule, MSG)) continue;
        return (states & bit) ? TripletCheck::Accepted : TripletCheck::WrongState;
    }
    if (report != nullptr) *report = nullptr;
    return TripletCheck::UnsupportedMessage;
}

const char* TripletReport(TW_UINT32 DG, TW_UINT16 DAT) {
    const char* report = nullptr;
    bool found = false;
    for (const TripletRule& rule : kRules) {
        if (rule.DG != DG || rule.DAT != DAT) continue;
        if (found && !SameReport(rule.report, report)) return nullptr;
        report = rule.report;
        found = true;
    }
    return report;
}

const char* TripletReport(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG) {
    for (const TripletRule& rule : kRules)
        if (rule.DG == DG && rule.DAT == DAT && RuleHasMessage(rule, MSG)) return rule.report;
    return nullptr;
}

bool IsUnsupportedTwain2Triplet(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG) {
    if (DG == DG_CONTROL) {
        switch (DAT) {
            case DAT_CAPABILITY:
                return MSG == MSG_GETHELP || MSG == MSG_GETLABEL || MSG == MSG_GETLABELENUM ||
                       MSG == MSG_SETCONSTRAINT;
            case DAT_CALLBACK:
            case DAT_CALLBACK2:
            case DAT_METRICS:
            case DAT_TWAINDIRECT: return true;
            case DAT_ENTRYPOINT: return MSG != MSG_SET;
            default: return false;
        }
    }
    if (DG == DG_IMAGE) return DAT == DAT_IMAGEMEMFILEXFER || DAT == DAT_FILTER;
    return false;
}
