// DG_CONTROL / DAT_SETUPFILEXFER and DG_IMAGE / DAT_IMAGEFILEXFER: the staged picture written to
// the application's file as a bitmap, a JPEG or a TIFF file.
#include <cstdio>
#include <cstring>

#include "transfer_win32.h"

namespace {

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The staged bitmap file byte for byte into `path`.
bool CopyStagedImage(const char* path) {
    HANDLE source = CreateFileA(StagedImagePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (source == INVALID_HANDLE_VALUE) return false;
    HANDLE target = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        CloseHandle(source);
        return false;
    }
    bool copied = CopyAllBytes(
        [source](uint8_t* bytes, size_t size) -> long {
            DWORD got = 0;
            if (!ReadFile(source, bytes, static_cast<DWORD>(size), &got, nullptr)) return -1;
            return static_cast<long>(got);
        },
        [target](const uint8_t* bytes, size_t size) {
            DWORD written = 0;
            return WriteFile(target, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
        });
    CloseHandle(source);
    copied = CloseHandle(target) && copied;
    return copied;
}

// A new empty file of our own in the target's folder, where the transfer writes before the file
// takes the target's name; false when none can be made there.
bool MakeAsideFile(const char* target, char (&aside)[MAX_PATH]) {
    char folder[MAX_PATH] = ".";
    const char* slash = std::strrchr(target, '\\');
    if (const char* forward = std::strrchr(target, '/'); forward != nullptr && (slash == nullptr || forward > slash))
        slash = forward;
    if (slash != nullptr) {
        const size_t length = static_cast<size_t>(slash - target) + 1;
        if (length >= sizeof folder - 14) return false;
        std::memcpy(folder, target, length);
        folder[length] = '\0';
    }
    return GetTempFileNameA(folder, "LMT", 0, aside) != 0;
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
    size_t length = strnlen(setup->FileName, kFileXferTargetSize - 1);
    std::memcpy(FileXferTarget, setup->FileName, length);
    FileXferTarget[length] = '\0';
    // Bitmaps, JPEG and TIFF files are written: another format is answered with the bitmap the
    // file will be.
    const bool known = FileFormatWritten(setup->Format);
    const TW_UINT16 done = known ? TWRC_SUCCESS : TWRC_CHECKSTATUS;
    FileXferFormat = known ? setup->Format : TWFF_BMP;
    setup->Format = FileXferFormat;
    if (FileExists(FileXferTarget)) return done;
    HANDLE file = CreateFileA(FileXferTarget, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FailTriplet("Unable to create file <<DAT_SETUPFILEXFER>>", TWCC_BADVALUE);
    CloseHandle(file);
    return done;
}

// DG_IMAGE / DAT_IMAGEFILEXFER / MSG_GET
TW_UINT16 HandleImageFileXfer(TripletRecord* record) {
    TW_UINT16 result = TWRC_FAILURE;
    if (!AcceptTriplet(record, &result)) return result;
    if (!WriteTransferFile()) {
        ConditionCode = TWCC_OPERATIONERROR;
        return TWRC_FAILURE;
    }
    return TWRC_XFERDONE;
}
