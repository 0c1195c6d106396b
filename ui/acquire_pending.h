// The steps of an acquisition that belong to an attached companion application
// (ui/companion_steps_win32.cpp), and the library route (ui/library_route_win32.cpp).
#pragma once

#include <cstdint>

// A sound memo without a picture, staged as a placeholder image for the companion: 0 when the
// staged image was written and the memo loaded, else -1.
int16_t StageSoundOnlyEntry(int16_t index);
// The companion's property texts: the labels and the picture's date and time.
void FillPropertyTexts(int16_t index);
// The picture's sound memos, loaded for the companion.
void LoadCompanionSoundMemos(int16_t index);
// The values of the picture's properties read by the library route, appended to the texts.
void CompletePropertyValues(int16_t index);
// The library route on a downloaded SNAPWEL picture: 0 when it wrote the staged image, else -1.
int16_t RunLibraryRoute(int16_t index, const uint8_t* data, uint32_t size);
