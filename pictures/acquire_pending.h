// The steps of an acquisition that belong to an attached companion application, and the library
// route (library_route_win32.cpp). Each companion step is replaced by its own module, by name;
// until then they stage nothing.
#pragma once

#include <cstdint>

// A sound memo without a picture, staged as a placeholder image for the companion: 0 when the
// staged image was written, else -1.
int16_t StageSoundOnlyEntry(int16_t index);
// The companion's property texts: the labels and the picture's date and time.
void FillPropertyTexts(int16_t index);
// The picture's sound memos, loaded for the companion.
void LoadCompanionSoundMemos(int16_t index);
// The library route on a downloaded SNAPWEL picture: 0 when it wrote the staged image, else -1.
int16_t RunLibraryRoute(int16_t index, const uint8_t* data, uint32_t size);
