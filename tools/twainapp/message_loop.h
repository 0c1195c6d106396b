// The application's message loop, shared by the test application, the in-process tests and the
// benchmarks: every message goes to the source first (DG_CONTROL / DAT_EVENT / MSG_PROCESSEVENT),
// and one that was not the source's is translated and dispatched.
#pragma once

#include <windows.h>

#include <functional>

#include "receive.h"

namespace twainapp {

// What a loop shows a caller of each message before the source sees it.
using MessageSeen = std::function<void(const MSG&)>;

// One message through the loop; the TWAIN message the source answered with in the event,
// MSG_NULL when none.
TW_UINT16 RouteToSource(const TripletCall& call, MSG& msg);

// Every waiting message through the loop.
void PumpWaiting(const TripletCall& call, const MessageSeen& seen = {});

// The loop for `milliseconds`: the waiting messages, then a wait of at most 10 ms for more.
void PumpFor(const TripletCall& call, DWORD milliseconds, const MessageSeen& seen = {});

}  // namespace twainapp
