#include "message_loop.h"

namespace twainapp {

TW_UINT16 RouteToSource(const TripletCall& call, MSG& msg) {
    TW_EVENT event{&msg, MSG_NULL};
    if (call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) != TWRC_DSEVENT) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return event.TWMessage;
}

void PumpWaiting(const TripletCall& call, const MessageSeen& seen) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (seen) seen(msg);
        RouteToSource(call, msg);
    }
}

void PumpFor(const TripletCall& call, DWORD milliseconds, const MessageSeen& seen) {
    const DWORD start = GetTickCount();
    do {
        PumpWaiting(call, seen);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < milliseconds);
}

}  // namespace twainapp
