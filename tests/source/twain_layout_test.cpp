// The TWAIN structures' sizes and field offsets as the standard lays them out on Windows (two-byte
// packing), for the 32-bit and the 64-bit build: compiled into the native tests (x86-64) and into
// both Windows builds, so a layout that a manager or an application would read differently does
// not build.
#include <cstddef>

#include "twain.h"

namespace {

// Taken from the pointer size, so one set of checks serves both builds.
constexpr bool k64 = sizeof(void*) == 8;
// P knows only two layouts; any other pointer size has to stop the build.
static_assert(sizeof(void*) == 4 || sizeof(void*) == 8);
// Picks the expected number for the build at hand. It is needed wherever a pointer or handle sits
// in the structure, or before the field.
constexpr size_t P(size_t bits32, size_t bits64) { return k64 ? bits64 : bits32; }

// The # operator puts the type and field names into the message, so a failure reads for example
// "TW_VERSION.Info".
#define LMT_AT(type, field, at) static_assert(offsetof(type, field) == (at), #type "." #field)

static_assert(sizeof(TW_FIX32) == 4);
// Four two-byte fields take 8 bytes and the 34-byte Info string follows: 42.
static_assert(sizeof(TW_VERSION) == 42);
LMT_AT(TW_VERSION, Info, 8);

static_assert(sizeof(TW_IDENTITY) == 156);
LMT_AT(TW_IDENTITY, Version, 4);
LMT_AT(TW_IDENTITY, ProtocolMajor, 46);
LMT_AT(TW_IDENTITY, ProtocolMinor, 48);
// A four-byte field at 50, which is no multiple of 4. Natural alignment would move it to 52, so
// this line depends on the two-byte packing.
LMT_AT(TW_IDENTITY, SupportedGroups, 50);
LMT_AT(TW_IDENTITY, Manufacturer, 54);
LMT_AT(TW_IDENTITY, ProductFamily, 88);
LMT_AT(TW_IDENTITY, ProductName, 122);

// A pointer and a two-byte message: 4 + 2 or 8 + 2.
static_assert(sizeof(TW_EVENT) == P(6, 10));
LMT_AT(TW_EVENT, TWMessage, P(4, 8));
static_assert(sizeof(TW_STATUS) == 4);
static_assert(sizeof(TW_USERINTERFACE) == P(8, 12));
LMT_AT(TW_USERINTERFACE, ModalUI, 2);
// Stays at 4 in the 64-bit build too, where natural alignment would put an eight-byte handle at 8.
LMT_AT(TW_USERINTERFACE, hParent, 4);
static_assert(sizeof(TW_PENDINGXFERS) == 6);
LMT_AT(TW_PENDINGXFERS, Reserved, 2);

static_assert(sizeof(TW_CAPABILITY) == P(8, 12));
LMT_AT(TW_CAPABILITY, ConType, 2);
LMT_AT(TW_CAPABILITY, hContainer, 4);
static_assert(sizeof(TW_ONEVALUE) == 6);
LMT_AT(TW_ONEVALUE, Item, 2);
// The size is not checked here, because the structure ends in a list of variable length. What
// counts is where the items begin: 2 + 3 * 4 = 14.
LMT_AT(TW_ENUMERATION, NumItems, 2);
LMT_AT(TW_ENUMERATION, CurrentIndex, 6);
LMT_AT(TW_ENUMERATION, DefaultIndex, 10);
LMT_AT(TW_ENUMERATION, ItemList, 14);
LMT_AT(TW_ARRAY, NumItems, 2);
LMT_AT(TW_ARRAY, ItemList, 6);
static_assert(sizeof(TW_RANGE) == 22);
LMT_AT(TW_RANGE, MinValue, 2);
LMT_AT(TW_RANGE, MaxValue, 6);
LMT_AT(TW_RANGE, StepSize, 10);
LMT_AT(TW_RANGE, DefaultValue, 14);
LMT_AT(TW_RANGE, CurrentValue, 18);

static_assert(sizeof(TW_FRAME) == 16);
static_assert(sizeof(TW_IMAGEINFO) == 42);
LMT_AT(TW_IMAGEINFO, YResolution, 4);
LMT_AT(TW_IMAGEINFO, ImageWidth, 8);
LMT_AT(TW_IMAGEINFO, ImageLength, 12);
LMT_AT(TW_IMAGEINFO, SamplesPerPixel, 16);
LMT_AT(TW_IMAGEINFO, BitsPerSample, 18);
// The eight two-byte entries of BitsPerSample run from 18 to 34.
LMT_AT(TW_IMAGEINFO, BitsPerPixel, 34);
LMT_AT(TW_IMAGEINFO, Planar, 36);
LMT_AT(TW_IMAGEINFO, PixelType, 38);
LMT_AT(TW_IMAGEINFO, Compression, 40);
static_assert(sizeof(TW_IMAGELAYOUT) == 28);
LMT_AT(TW_IMAGELAYOUT, DocumentNumber, 16);
LMT_AT(TW_IMAGELAYOUT, PageNumber, 20);
LMT_AT(TW_IMAGELAYOUT, FrameNumber, 24);

static_assert(sizeof(TW_SETUPMEMXFER) == 12);
LMT_AT(TW_SETUPMEMXFER, MaxBufSize, 4);
LMT_AT(TW_SETUPMEMXFER, Preferred, 8);
static_assert(sizeof(TW_MEMORY) == P(12, 16));
LMT_AT(TW_MEMORY, Length, 4);
LMT_AT(TW_MEMORY, TheMem, 8);
// TW_MEMORY is embedded at 26 and brings its pointer along: 26 + 12 = 38 or 26 + 16 = 42.
static_assert(sizeof(TW_IMAGEMEMXFER) == P(38, 42));
LMT_AT(TW_IMAGEMEMXFER, BytesPerRow, 2);
LMT_AT(TW_IMAGEMEMXFER, Columns, 6);
LMT_AT(TW_IMAGEMEMXFER, Rows, 10);
LMT_AT(TW_IMAGEMEMXFER, XOffset, 14);
LMT_AT(TW_IMAGEMEMXFER, YOffset, 18);
LMT_AT(TW_IMAGEMEMXFER, BytesWritten, 22);
LMT_AT(TW_IMAGEMEMXFER, Memory, 26);
static_assert(sizeof(TW_SETUPFILEXFER) == 260);
LMT_AT(TW_SETUPFILEXFER, Format, 256);
LMT_AT(TW_SETUPFILEXFER, VRefNum, 258);

static_assert(sizeof(TW_ELEMENT8) == 4);
// A header of 4 bytes and 256 colours of 4 bytes each: 1028.
static_assert(sizeof(TW_PALETTE8) == 1028);
LMT_AT(TW_PALETTE8, PaletteType, 2);
LMT_AT(TW_PALETTE8, Colors, 4);
static_assert(sizeof(TW_DECODEFUNCTION) == 32);
// Three decode functions of 32 bytes put Mix at 96; its nine TW_FIX32 values add 36.
static_assert(sizeof(TW_TRANSFORMSTAGE) == 132);
LMT_AT(TW_TRANSFORMSTAGE, Mix, 96);
static_assert(sizeof(TW_CIEPOINT) == 12);
static_assert(sizeof(TW_CIECOLOR) == 326);
LMT_AT(TW_CIECOLOR, LowEndian, 2);
LMT_AT(TW_CIECOLOR, DeviceDependent, 4);
LMT_AT(TW_CIECOLOR, VersionNumber, 6);
LMT_AT(TW_CIECOLOR, StageABC, 10);
// Each transform stage takes 132 bytes, so 10 leads to 142 and then to 274, where the four points
// of 12 bytes begin.
LMT_AT(TW_CIECOLOR, StageLMN, 142);
LMT_AT(TW_CIECOLOR, WhitePoint, 274);
LMT_AT(TW_CIECOLOR, BlackPoint, 286);
LMT_AT(TW_CIECOLOR, WhitePaper, 298);
LMT_AT(TW_CIECOLOR, BlackInk, 310);
LMT_AT(TW_CIECOLOR, Samples, 322);
static_assert(sizeof(TW_JPEGCOMPRESSION) == P(122, 154));
LMT_AT(TW_JPEGCOMPRESSION, SubSampling, 2);
LMT_AT(TW_JPEGCOMPRESSION, NumComponents, 6);
LMT_AT(TW_JPEGCOMPRESSION, RestartFrequency, 8);
LMT_AT(TW_JPEGCOMPRESSION, QuantMap, 10);
LMT_AT(TW_JPEGCOMPRESSION, QuantTable, 18);
// Four TW_MEMORY entries from 18 on: 18 + 4 * 12 = 66 or 18 + 4 * 16 = 82. The later offsets shift
// for the same reason.
LMT_AT(TW_JPEGCOMPRESSION, HuffmanMap, P(66, 82));
LMT_AT(TW_JPEGCOMPRESSION, HuffmanDC, P(74, 90));
LMT_AT(TW_JPEGCOMPRESSION, HuffmanAC, P(98, 122));

// A four-byte Size and five pointers: 4 + 5 * 4 = 24 or 4 + 5 * 8 = 44.
static_assert(sizeof(TW_ENTRYPOINT) == P(24, 44));
LMT_AT(TW_ENTRYPOINT, DSM_Entry, 4);
LMT_AT(TW_ENTRYPOINT, DSM_MemAllocate, P(8, 12));
LMT_AT(TW_ENTRYPOINT, DSM_MemFree, P(12, 20));
LMT_AT(TW_ENTRYPOINT, DSM_MemLock, P(16, 28));
LMT_AT(TW_ENTRYPOINT, DSM_MemUnlock, P(20, 36));
static_assert(sizeof(TW_CALLBACK) == P(10, 14));
LMT_AT(TW_CALLBACK, RefCon, P(4, 8));
// RefCon is four bytes wide in both builds, so only the pointer before it moves Message: 4 + 4 or
// 8 + 4.
LMT_AT(TW_CALLBACK, Message, P(8, 12));

#undef LMT_AT

}  // namespace
