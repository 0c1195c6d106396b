// Deleting marked pictures before leaving a gallery: nothing can be marked yet, so the caller
// may always go on.
#include "requests_win32.h"

int DeleteMarkedPictures(UINT questionId, UINT errorId) {
    (void)questionId;
    (void)errorId;
    return 1;
}
