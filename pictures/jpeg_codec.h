// The JPEG codec: opens a JPEG held in memory, tells its size and decodes it into a packed
// device-independent bitmap block (40-byte info header, for 8 bits a 256-entry colour table,
// then padded rows bottom row first). Any corrupt or truncated file makes JpegOpen or
// JpegDecode fail; nothing here ends the process.
#pragma once

#include <cstdint>

struct JpegDecoder;
using JpegHandle = JpegDecoder*;

// Offset of the first pixel row of an 8-bit block: info header and colour table.
constexpr uint32_t kJpegBlockRows8 = 40 + 256 * 4;

// The caller keeps `data` valid until JpegClose. 0 on failure.
JpegHandle JpegOpen(const uint8_t* data, uint32_t size);
// Width and height in pixels; bits per pixel 8 (grey) or 24 (colour). `reserved` is unused.
void JpegGetInfo(JpegHandle handle, uint32_t* width, uint32_t* height, uint16_t* bits, void* reserved);
// Decodes the picture; the block belongs to the decoder and lives until JpegClose.
// `byteCount` receives the block's total length. 0 on failure.
uint8_t* JpegDecode(JpegHandle handle, uint32_t* byteCount, void* reserved1, void* reserved2);
// Releases the decoder and its block.
void JpegClose(JpegHandle handle);

// Largest decoded block the codec allocates, in bytes.
constexpr uint64_t kJpegMaxBlock = 512u * 1024 * 1024;
