// Fuzz target: the heap-block reader of JPEG thumbnails.
#include <cstring>
#include <vector>

#include "heap_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);
    HeapBlockNames names;
    ReadHeapBlock(copy.data(), static_cast<uint32_t>(copy.size()), &names);
    // Both names must end within kHeapTextSize characters whatever ReadHeapBlock made of the
    // input, since its result is not looked at here.
    if (strlen(names.maker) > kHeapTextSize || strlen(names.model) > kHeapTextSize) __builtin_trap();
    return 0;
}
