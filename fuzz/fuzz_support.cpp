// The camera link's progress hooks, which decoding reads; nothing draws progress here.
#include <cstdint>

void (*ShowProgressHook)(int16_t step) = nullptr;
bool (*ProgressShownHook)() = nullptr;
