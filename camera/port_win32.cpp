// The serial port driver's Win32 part: the COM port through CreateFile, the
// device-control block, queue sizes, time-outs, purge and break, and the system's list of its
// serial ports with their devices' names.
#include <windows.h>
// GUID_DEVCLASS_PORTS is defined here, in the one file that asks SetupAPI for it.
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>

#include <cstdio>
#include <cstring>

#include "port.h"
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

constexpr size_t kNameSize = 16;
constexpr size_t kTemplateSize = 32;

// "\\.\COMn" (the device name, which every port number opens, COM10 and above too) and
// "COMn:9600, n, 8, 2" for port n; COM1's for a number outside 1..256.
void PortNames(int port, char* name, char* templ) {
    if (!IsPortNumber(port)) port = 1;
    std::snprintf(name, kNameSize, "\\\\.\\COM%d", port);
    std::snprintf(templ, kTemplateSize, "COM%d:9600, n, 8, 2", port);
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
    char name[kNameSize], templ[kTemplateSize];
    PortNames(port, name, templ);
    HANDLE h = OpenPortHandle(name);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

int16_t Open(int port, uint32_t baud) {
    std::memset(&PortRecord, 0, sizeof PortRecord);
    char name[kNameSize], templ[kTemplateSize];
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
    if (!BuildCommDCBA(templ, &dcb)) rc = PORTERR_IO;
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fInX = FALSE;
    dcb.fOutX = FALSE;
    dcb.fBinary = TRUE;
    dcb.fParity = TRUE;
    if (rc != 0) return rc;
    if (!SetupComm(PortRecord.handle, kInputQueue, kOutputQueue)) return PORTERR_IO;
    dcb.BaudRate = baud;
    if (!SetCommState(PortRecord.handle, &dcb)) return PORTERR_IO;
    COMMTIMEOUTS timeouts{};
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

// The ports of the system's serial device map: each value's data is a port name ("COM7").
int ListDeviceMap(SystemPort* ports, int room) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    int count = 0;
    for (DWORD i = 0; count < room; ++i) {
        char value[256], data[32];
        DWORD valueSize = sizeof value, dataSize = sizeof data - 1, type = 0;
        const LONG rc =
            RegEnumValueA(key, i, value, &valueSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS || type != REG_SZ) continue;
        data[dataSize] = '\0';
        const int16_t number = PortNumberFromName(data);
        if (number == 0) continue;
        ports[count].number = number;
        ports[count].friendlyName[0] = '\0';
        ++count;
    }
    RegCloseKey(key);
    return count;
}

// The present devices of the ports class whose port name is a COM port, with their friendly names.
int ListPortDevices(SystemPort* ports, int room) {
    HDEVINFO devices = SetupDiGetClassDevsA(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; count < room && SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) continue;
        char name[32] = {};
        DWORD size = sizeof name - 1, type = 0;
        const LONG rc = RegQueryValueExA(key, "PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
        RegCloseKey(key);
        const int16_t number = rc == ERROR_SUCCESS && type == REG_SZ ? PortNumberFromName(name) : int16_t{0};
        if (number == 0) continue;
        SystemPort& port = ports[count++];
        port.number = number;
        std::memset(port.friendlyName, 0, sizeof port.friendlyName);
        if (!SetupDiGetDeviceRegistryPropertyA(devices, &device, SPDRP_FRIENDLYNAME, &type,
                                               reinterpret_cast<BYTE*>(port.friendlyName), sizeof port.friendlyName - 1,
                                               nullptr) ||
            type != REG_SZ)
            port.friendlyName[0] = '\0';
    }
    SetupDiDestroyDeviceInfoList(devices);
    return count;
}

int ListPorts(SystemPort* ports, int room) {
    const int mapped = ListDeviceMap(ports, room);
    return mapped + ListPortDevices(ports + mapped, room - mapped);
}

const PortBackend kWin32Port = {ClearLastError, TickCount, SleepFor, Probe, Open,    Close,
                                SetBreak,       Write,     Read,     Flush, MaxBaud, ListPorts};

// Registered before main() runs, so that the driver reaches this port from its first call.
const bool Registered = (RegisterPortBackend(&kWin32Port), true);

}  // namespace
