// DG_CONTROL / DAT_SETUPFILEXFER and DG_IMAGE / DAT_IMAGEFILEXFER: the staged picture written to
// the application's file as a bitmap, a JPEG or a TIFF file.
#include <cstdio>
#include <cstring>

#include "transfer_win32.h"

namespace {

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The staged bitmap file into `path` byte for byte, but for its resolution, which the
// application's file gives in pixels per metre.
bool CopyStagedImage(const char* path) {
    HANDLE source = CreateFileA(StagedImagePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (source == INVALID_HANDLE_VALUE) return false;
    HANDLE target = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        CloseHandle(source);
        return false;
    }
    const auto write = [target](const uint8_t* bytes, size_t size) {
        DWORD written = 0;
        return WriteFile(target, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
    };
    uint8_t head[kFileHeaderSize + kInfoHeaderSize];
    const uint32_t headBytes = ReadFileAt(source, 0, head, sizeof head);
    UseApplicationResolution(head, headBytes);
    bool copied = write(head, headBytes) && CopyAllBytes(
        [source](uint8_t* bytes, size_t size) -> long {
            DWORD got = 0;
            if (!ReadFile(source, bytes, static_cast<DWORD>(size), &got, nullptr)) return -1;
            return static_cast<long>(got);
        },
        write);
    CloseHandle(source);
    copied = CloseHandle(target) && copied;
    return copied;
}

// The empty file DAT_SETUPFILEXFER made for a target that was not there, until a transfer
// writes it; an application is never left an empty file it did not have.
char MadeEmptyTarget[kFileXferTargetSize] = {};

// Characters of the target's folder with its separator: "C:\pics\" of "C:\pics\a.jpg", "C:" of the
// drive-relative "C:a.jpg", none of a bare name, which is in the current folder.
size_t FolderPartLength(const char* target) {
    size_t length = 0;
    for (size_t i = 0; target[i] != '\0'; ++i)
        if (target[i] == '\\' || target[i] == '/') length = i + 1;
    if (length == 0 && target[0] != '\0' && target[1] == ':') length = 2;
    return length;
}

// A new empty file of our own beside the target, in its own folder, where the transfer writes
// before the file takes the target's name: the folder and "~L" with three letters or digits,
// which always fits, since the target has a name of at least one character there. False when
// none can be made.
bool MakeAsideFile(const char* target, char (&aside)[MAX_PATH]) {
    static_assert(kFileXferTargetSize - 1 + 4 < MAX_PATH, "the aside name fits beside any target");
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    constexpr uint32_t kNames = 36 * 36 * 36;
    const size_t folder = FolderPartLength(target);
    std::memcpy(aside, target, folder);
    uint32_t pick = (GetTickCount() ^ (GetCurrentProcessId() << 7)) % kNames;
    for (int attempt = 0; attempt < 64; ++attempt, pick = (pick + 7919) % kNames) {
        std::snprintf(aside + folder, MAX_PATH - folder, "~L%c%c%c", kDigits[pick / (36 * 36)], kDigits[pick / 36 % 36],
                      kDigits[pick % 36]);
        HANDLE file = CreateFileA(aside, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

void LogWay(FileWriteWay way) {
    char line[160];
    switch (way) {
        case FileWriteWay::Copied:
            WriteSourceLog("File transfer JFIF: the camera's JPEG file as it was\r\n");
            return;
        case FileWriteWay::TurnedLosslessly:
            WriteSourceLog("File transfer JFIF: the camera's JPEG file turned losslessly\r\n");
            return;
        case FileWriteWay::Reencoded:
            std::snprintf(line, sizeof line,
                          "File transfer JFIF: no lossless turn for the picture's size; decoded, turned and "
                          "encoded at quality %d\r\n", kFileJpegQuality);
            WriteSourceLog(line);
            return;
        case FileWriteWay::Encoded:
            std::snprintf(line, sizeof line, "File transfer JFIF: the raw picture encoded at quality %d\r\n",
                          kFileJpegQuality);
            WriteSourceLog(line);
            return;
        case FileWriteWay::Tiff: WriteSourceLog("File transfer TIFF: uncompressed RGB\r\n"); return;
        case FileWriteWay::Failed: WriteSourceLog("File transfer: the file could not be written\r\n"); return;
    }
}

// The staged picture in FileXferFormat under FileXferTarget: written aside and then moved over the
// target, so that a failure leaves the application's file as it was.
bool WriteTransferFile() {
    if (!FileExists(StagedImagePath)) return false;
    char aside[MAX_PATH] = {};
    if (!MakeAsideFile(FileXferTarget, aside)) {
        LogWay(FileWriteWay::Failed);
        return false;
    }
    FileWriteWay way = FileWriteWay::Failed;
    if (FileXferFormat == TWFF_BMP) {
        if (CopyStagedImage(aside)) way = FileWriteWay::Copied;
    } else if (StagedFileWriter != nullptr) {
        way = StagedFileWriter(FileXferFormat, aside);
    } else {
        WriteSourceLog("File transfer: no JPEG or TIFF writer is registered\r\n");
    }
    const bool written = way != FileWriteWay::Failed && MoveFileExA(aside, FileXferTarget, MOVEFILE_REPLACE_EXISTING);
    if (!written) {
        DeleteFileA(aside);
        LogWay(FileWriteWay::Failed);
        return false;
    }
    if (std::strcmp(MadeEmptyTarget, FileXferTarget) == 0) MadeEmptyTarget[0] = '\0';
    if (FileXferFormat != TWFF_BMP) LogWay(way);
    return true;
}

}  // namespace

// DG_CONTROL / DAT_SETUPFILEXFER / MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET
TW_UINT16 HandleSetupFileXfer(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, &result)) return result;
    auto* setup = static_cast<TW_SETUPFILEXFER*>(record->pData);
    if (setup == nullptr) return FailNullData();
    if (record->MSG != MSG_SET) {
        std::memset(setup->FileName, 0, sizeof setup->FileName);
        std::strncpy(setup->FileName, kDefaultFileXferTarget, sizeof setup->FileName - 1);
        setup->Format = TWFF_BMP;
        setup->VRefNum = 0;
        return TWRC_SUCCESS;
    }
    ReleaseFileXferTarget();
    size_t length = strnlen(setup->FileName, kFileXferTargetSize - 1);
    std::memcpy(FileXferTarget, setup->FileName, length);
    FileXferTarget[length] = '\0';
    // Bitmaps, JPEG and TIFF files are written: another format is answered with the bitmap the
    // file will be.
    const bool known = FileFormatWritten(setup->Format);
    const TW_UINT16 done = known ? TWRC_SUCCESS : TWRC_CHECKSTATUS;
    FileXferFormat = known ? setup->Format : TWFF_BMP;
    setup->Format = FileXferFormat;
    // A target that is not there is made at once, empty, so that a name that cannot be written is
    // refused now and not at the transfer; it goes again if no transfer writes it.
    if (FileExists(FileXferTarget)) return done;
    HANDLE file = CreateFileA(FileXferTarget, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FailTriplet("Unable to create file <<DAT_SETUPFILEXFER>>", TWCC_BADVALUE);
    CloseHandle(file);
    std::strcpy(MadeEmptyTarget, FileXferTarget);
    return done;
}

// DG_IMAGE / DAT_IMAGEFILEXFER / MSG_GET
TW_UINT16 HandleImageFileXfer(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, &result)) return result;
    if (!WriteTransferFile()) {
        ReleaseFileXferTarget();
        ConditionCode = TWCC_OPERATIONERROR;
        return TWRC_FAILURE;
    }
    return TWRC_XFERDONE;
}

void ReleaseFileXferTarget() {
    if (MadeEmptyTarget[0] == '\0') return;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Only the file as it was made: one that has been written since is the application's.
    if (GetFileAttributesExA(MadeEmptyTarget, GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.nFileSizeLow == 0 && data.nFileSizeHigh == 0)
        DeleteFileA(MadeEmptyTarget);
    MadeEmptyTarget[0] = '\0';
}
