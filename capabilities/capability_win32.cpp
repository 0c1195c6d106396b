// DG_CONTROL / DAT_CAPABILITY. Negotiation arrives with the settings files;
// until then every capability triplet is refused as unsupported.
#include "../source/frame_win32.h"

TW_UINT16 HandleCapability(TripletRecord* record) {
    return AnswerUnbuiltTriplet(record, "General failure in response to DAT_CAPS.  ");
}
