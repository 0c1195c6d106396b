/*
 * Builds GDI palettes from three colour sources and runs the thumbnail dithering with tables held
 * in the module's resources. The palette makers share one builder, which asks a callback for each
 * entry's colour, so they differ only in the callback and the context it gets. The skin colours
 * come from a bitmap resource whose header and table are checked against the resource size before
 * use. A palette handle belongs to the caller.
 */
#include "palette_win32.h"

#include <cstdlib>
#include <cstring>

#include "../source/frame_win32.h"

namespace {

constexpr WORD kPaletteVersion = 0x300;

// Calls colourAt once for each index from 0 to count - 1, before returning, so the context may
// live on the caller's stack. A count outside 0 to 256 gives null.
HPALETTE PaletteOf(int count, PaletteColour (*colourAt)(int index, const void* context), const void* context) {
    if (count < 0 || count > 256) return nullptr;
    // LOGPALETTE ends in a variable-length entry array; room for 256 entries is reserved whatever
    // the count.
    auto* palette = static_cast<LOGPALETTE*>(calloc(1, sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY)));
    if (palette == nullptr) return nullptr;
    palette->palVersion = kPaletteVersion;
    palette->palNumEntries = static_cast<WORD>(count);
    for (int i = 0; i < count; ++i) {
        const PaletteColour colour = colourAt(i, context);
        palette->palPalEntry[i] = PALETTEENTRY{colour.red, colour.green, colour.blue, 0};
    }
    HPALETTE handle = CreatePalette(palette);
    // CreatePalette keeps its own copy of the entries, so the buffer can go at once.
    free(palette);
    return handle;
}

PaletteColour CubeAt(int index, const void*) { return CubePaletteColour(index); }

PaletteColour TableAt(int index, const void* context) {
    const RGBQUAD& quad = static_cast<const RGBQUAD*>(context)[index];
    return PaletteColour{quad.rgbRed, quad.rgbGreen, quad.rgbBlue, 0};
}

}  // namespace

HPALETTE MakeCubePalette(int count) { return PaletteOf(count, CubeAt, nullptr); }

// The colour table of the skin's main bitmap, checked to lie inside its resource.
static const RGBQUAD* SkinColourTable(int* count) {
    *count = 0;
    // Resource type 2 is a bitmap. Such a resource starts directly with the info header, without
    // the file header of a .bmp file.
    HRSRC found = FindResourceA(ModuleInstance, MAKEINTRESOURCEA(kSkinMainBitmap), MAKEINTRESOURCEA(2));
    if (found == nullptr) return nullptr;
    const DWORD size = SizeofResource(ModuleInstance, found);
    HGLOBAL loaded = LoadResource(ModuleInstance, found);
    const auto* info = loaded != nullptr ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
    if (info == nullptr || size < sizeof(BITMAPINFOHEADER) || info->biSize > size) return nullptr;
    int entries = static_cast<int>(info->biClrUsed);
    // A biClrUsed of 0 means the full table for the depth: 4 bits give 16 entries, and depths
    // above 8 give none.
    if (entries == 0) entries = info->biBitCount == 1 ? 2 : info->biBitCount == 4 ? 16 : info->biBitCount == 8 ? 256 : 0;
    // The sum is done in 64 bits so it cannot wrap. With a 40-byte header and 16 entries the
    // resource needs at least 40 + 16 * 4 = 104 bytes. An entry count that became negative turns
    // into a huge unsigned value and is refused here.
    if (entries > 256 || info->biSize + uint64_t{static_cast<uint32_t>(entries)} * sizeof(RGBQUAD) > size) return nullptr;
    *count = entries;
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + info->biSize);
}

HPALETTE MakeWindowPalette() {
    int count = 0;
    const RGBQUAD* table = SkinColourTable(&count);
    PaletteColour all[256] = {};
    // When the skin table is unavailable, count is 0 and the null pointer is never read.
    for (int i = 0; i < count; ++i) all[i] = PaletteColour{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    // Colours the cube holds are realised with it; the free entries carry the others.
    PaletteColour skin[kFreeEntryCount] = {};
    const int used = ColoursBesideTheCube(all, count, skin);
    struct Context {
        const PaletteColour* skin;
        int count;
    } context{skin, used};
    return PaletteOf(
        256,
        [](int index, const void* c) {
            const auto* context = static_cast<const Context*>(c);
            return WindowPaletteColour(index, context->skin, context->count);
        },
        &context);
}

// Unlike the window palette, this holds just the bitmap's own colours in table order, so its entry
// count follows the bitmap.
HPALETTE MakeSkinPalette() {
    HRSRC found = FindResourceA(ModuleInstance, MAKEINTRESOURCEA(kSkinMainBitmap), MAKEINTRESOURCEA(2));
    if (found == nullptr) return nullptr;
    const DWORD size = SizeofResource(ModuleInstance, found);
    HGLOBAL loaded = LoadResource(ModuleInstance, found);
    const auto* info = loaded != nullptr ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
    if (info == nullptr || size < sizeof(BITMAPINFOHEADER) || info->biSize > size) return nullptr;
    int count = static_cast<int>(info->biClrUsed);
    if (count == 0) count = info->biBitCount == 1 ? 2 : info->biBitCount == 4 ? 16 : info->biBitCount == 8 ? 256 : 0;
    // The colour table must lie inside the resource.
    if (count > 256 || info->biSize + uint64_t{static_cast<uint32_t>(count)} * sizeof(RGBQUAD) > size) return nullptr;
    return PaletteOf(count, TableAt, reinterpret_cast<const uint8_t*>(info) + info->biSize);
}

bool LoadDitherTable(uint8_t table[kDitherTableSize]) {
    for (int i = 0; i < kDitherTableCount; ++i) {
        HRSRC found = FindResourceA(ModuleInstance, MAKEINTRESOURCEA(kDitherResourceFirst + i),
                                    MAKEINTRESOURCEA(kDitherResourceType));
        // A resource longer than its part is accepted, and only the part's size is copied. On a
        // false return, parts loaded earlier remain in the table.
        if (found == nullptr || SizeofResource(ModuleInstance, found) < kDitherParts[i].size) return false;
        HGLOBAL loaded = LoadResource(ModuleInstance, found);
        const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
        if (bytes == nullptr) return false;
        memcpy(table + kDitherParts[i].offset, bytes, kDitherParts[i].size);
    }
    return true;
}

// The table is loaded anew for each call and freed afterwards. If it cannot be allocated or
// loaded, the target is left untouched.
void DitherTo8Bit(const uint8_t* source, uint8_t* target, BmpInfoHeader sourceHeader, BmpInfoHeader targetHeader) {
    auto* table = static_cast<uint8_t*>(calloc(1, kDitherTableSize));
    if (table == nullptr) return;
    if (LoadDitherTable(table)) DitherRows(table, source, target, sourceHeader, targetHeader);
    free(table);
}
