// The serial port driver's Win32 part: the COM port through CreateFile, the
// device-control block, queue sizes, time-outs, purge and break.
#include <windows.h>

#include <cstring>

#include "camera.h"
#include "port_backend.h"

namespace {

// The open port's handle followed by its device-control block.
struct PortRecordType {
    HANDLE handle;
    DCB dcb;
};
// A null handle means that no port is open; Open turns INVALID_HANDLE_VALUE into null so that the
// other functions need to test one value only.
PortRecordType PortRecord;

constexpr DWORD kInputQueue = 16384;
constexpr DWORD kOutputQueue = 8192;
constexpr DWORD kPortTimeout = 100;

// "COM1" and "COM1:9600, n, 8, 2" with the digit set to the port number.
void PortNames(int port, char* name, char* templ) {
    std::strcpy(name, "COM1");
    std::strcpy(templ, "COM1:9600, n, 8, 2");
    // A number outside 1..4 leaves both texts naming COM1.
    if (port >= 1 && port <= 4) {
        name[3] = char('0' + port);
        templ[3] = char('0' + port);
    }
}

HANDLE OpenPortHandle(const char* name) {
    // Share mode 0 makes the handle exclusive, so Probe also fails for a port that is already
    // open. Without the overlapped flag, reads and writes block until they finish or the time-outs
    // below end them.
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

void ClearLastError() { SetLastError(0); }

uint32_t TickCount() { return GetTickCount(); }

void SleepFor(uint32_t ms) { Sleep(ms); }

bool Probe(int port) {
    char name[8], templ[24];
    PortNames(port, name, templ);
    HANDLE h = OpenPortHandle(name);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

int16_t Open(int port, uint32_t baud) {
    std::memset(&PortRecord, 0, sizeof PortRecord);
    char name[8], templ[24];
    PortNames(port, name, templ);
    PortRecord.handle = OpenPortHandle(name);
    if (PortRecord.handle == INVALID_HANDLE_VALUE) {
        PortRecord.handle = nullptr;
        return PORTERR_IO;
    }
    int16_t rc = 0;
    DCB& dcb = PortRecord.dcb;
    std::memset(&dcb, 0, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    // The template only gives the block its starting values. The fields set below override it, and
    // a failure here is returned after they are filled in.
    if (!BuildCommDCBA(templ, &dcb)) rc = PORTERR_IO;
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    // XON/XOFF stays off in both directions because packets are binary and may contain those two
    // byte values.
    dcb.fInX = FALSE;
    dcb.fOutX = FALSE;
    dcb.fBinary = TRUE;
    dcb.fParity = TRUE;
    if (rc != 0) return rc;
    if (!SetupComm(PortRecord.handle, kInputQueue, kOutputQueue)) return PORTERR_IO;
    // The requested rate replaces the 9600 set above just before the block is applied, so 28800
    // (speed code 7) reaches the port as a plain number.
    dcb.BaudRate = baud;
    if (!SetCommState(PortRecord.handle, &dcb)) return PORTERR_IO;
    COMMTIMEOUTS timeouts{};
    // A read ends after a 100 ms gap between bytes or 100 ms in total, whatever its length. Short
    // reads are therefore normal, and the driver's Receive loops until it has all the bytes or its
    // stall clock runs out.
    timeouts.ReadIntervalTimeout = kPortTimeout;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = kPortTimeout;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = kPortTimeout;
    if (!SetCommTimeouts(PortRecord.handle, &timeouts)) return PORTERR_IO;
    if (!PurgeComm(PortRecord.handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
        return PORTERR_IO;
    return 0;
}

int16_t Close() {
    HANDLE h = PortRecord.handle;
    // Cleared before the handle is closed, so a failed close still leaves the record without a
    // port.
    PortRecord.handle = nullptr;
    if (!h || !CloseHandle(h)) return PORTERR_IO;
    return 0;
}

void SetBreak(bool on) {
    if (!PortRecord.handle) return;
    if (on)
        SetCommBreak(PortRecord.handle);
    else
        ClearCommBreak(PortRecord.handle);
}

bool Write(const uint8_t* data, uint32_t length, uint32_t* moved) {
    DWORD written = 0;
    if (!WriteFile(PortRecord.handle, data, length, &written, nullptr)) {
        // A write that ran out of time still counts as a success with the bytes written so far;
        // the driver sends the rest in its next call.
        if (GetLastError() != ERROR_COUNTER_TIMEOUT) return false;
        SetLastError(0);
    }
    *moved = written;
    return true;
}

bool Read(uint8_t* data, uint32_t length, uint32_t* moved) {
    DWORD read = 0;
    // A read that times out succeeds with fewer bytes, possibly 0, so false here means a real port
    // error.
    if (!ReadFile(PortRecord.handle, data, length, &read, nullptr)) return false;
    *moved = read;
    return true;
}

void Flush() {
    if (PortRecord.handle) FlushFileBuffers(PortRecord.handle);
}

uint32_t MaxBaud() {
    COMMPROP props{};
    // Without an open port or its properties the answer is 115200, which SpeedCodeForMaxBaud turns
    // into code 4.
    if (!PortRecord.handle || !GetCommProperties(PortRecord.handle, &props)) return BAUD_115200;
    return props.dwMaxBaud;
}

// Positional initialiser: the order must match the fields of PortBackend.
const PortBackend kWin32Port = {ClearLastError, TickCount, SleepFor, Probe, Open, Close, SetBreak, Write, Read, Flush,
                                MaxBaud};

// Registered before main() runs, so that the driver reaches this port from its first call.
const bool Registered = (RegisterPortBackend(&kWin32Port), true);

}  // namespace
