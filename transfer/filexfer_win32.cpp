// DG_CONTROL / DAT_SETUPFILEXFER and DG_IMAGE / DAT_IMAGEFILEXFER: the staged bitmap copied to a file.
#include <cstring>

#include "transfer_win32.h"

namespace {

// Answers the two file-transfer triplets. A setup call either reports the default path and BMP
// format, or stores the application's path in FileXferTarget. The transfer call then copies the
// bitmap at StagedImagePath byte for byte to that path. FileXferTarget carries the choice from one
// call to the next, so a new path must be set before the transfer that should use it.
constexpr const char* kSetupFilePrefix = "General failure in response to DAT_SETUPFILEXFER, not supported.  ";
constexpr const char* kFilePrefix = "General failure in response to DAT_IMAGEFILEXFER.  ";

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The staged bitmap file byte for byte into FileXferTarget.
bool CopyStagedImage() {
    HANDLE source = CreateFileA(StagedImagePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (source == INVALID_HANDLE_VALUE) return false;
    // The source is opened first, so a missing staged file leaves an existing target untouched.
    // CREATE_ALWAYS then empties whatever stands at the path, including the empty file a setup
    // call may have left there.
    HANDLE target = CreateFileA(FileXferTarget, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        CloseHandle(source);
        return false;
    }
    bool copied = CopyAllBytes(
        [source](uint8_t* bytes, size_t size) -> long {
            DWORD got = 0;
            // A failed read gives -1, which keeps it apart from the 0 bytes ReadFile reports at
            // the end of the file.
            if (!ReadFile(source, bytes, static_cast<DWORD>(size), &got, nullptr)) return -1;
            return static_cast<long>(got);
        },
        [target](const uint8_t* bytes, size_t size) {
            DWORD written = 0;
            return WriteFile(target, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
        });
    CloseHandle(source);
    // CloseHandle stands before the && so that it runs even after a failed copy; the other way
    // round the target handle would stay open. A close that fails also makes the copy fail.
    copied = CloseHandle(target) && copied;
    return copied;
}

}  // namespace

// DG_CONTROL / DAT_SETUPFILEXFER / MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET
TW_UINT16 HandleSetupFileXfer(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, kSetupFilePrefix, &result)) return result;
    auto* setup = static_cast<TW_SETUPFILEXFER*>(record->pData);
    if (setup == nullptr) return FailNullData();
    if (record->MSG != MSG_SET) {
        std::memset(setup->FileName, 0, sizeof setup->FileName);
        // strncpy adds no terminator when the text fills its limit, so the cleared last byte
        // provides it.
        std::strncpy(setup->FileName, kDefaultFileXferTarget, sizeof setup->FileName - 1);
        setup->Format = TWFF_BMP;
        setup->VRefNum = 0;
        return TWRC_SUCCESS;
    }
    // The length is at most 255, so the terminator below lands at worst on the last element of the
    // 256-byte FileXferTarget.
    size_t length = strnlen(setup->FileName, kFileXferTargetSize - 1);
    std::memcpy(FileXferTarget, setup->FileName, length);
    FileXferTarget[length] = '\0';
    // Only bitmaps are written: another format is answered with the one the file will have.
    const TW_UINT16 done = setup->Format == TWFF_BMP ? TWRC_SUCCESS : TWRC_CHECKSTATUS;
    setup->Format = TWFF_BMP;
    if (FileExists(FileXferTarget)) return done;
    // Creating a new path now reports an unusable one at setup instead of at the transfer. The
    // empty file stays for the copy to overwrite.
    HANDLE file = CreateFileA(FileXferTarget, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FailTriplet("Unable to create file <<DAT_SETUPFILEXFER>>", TWCC_BADVALUE);
    CloseHandle(file);
    return done;
}

// DG_IMAGE / DAT_IMAGEFILEXFER / MSG_GET
TW_UINT16 HandleImageFileXfer(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, kFilePrefix, &result)) return result;
    if (!CopyStagedImage()) {
        ConditionCode = TWCC_OPERATIONERROR;
        return TWRC_FAILURE;
    }
    return TWRC_XFERDONE;
}
