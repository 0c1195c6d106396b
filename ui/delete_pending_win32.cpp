// Deleting marked pictures before leaving a gallery: nothing can be marked yet, so there is
// nothing to delete and the caller may always go on.
#include "../source/frame_win32.h"
#include "requests_win32.h"

int DeleteMarkedPictures(UINT questionId, UINT errorId) {
    (void)questionId;
    (void)errorId;
    WriteSourceLog("Stand-in: deleting marked pictures is not built yet; none can be marked\r\n");
    return 1;
}
