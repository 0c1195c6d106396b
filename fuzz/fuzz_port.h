// The fuzz targets' serial port: the bytes the camera sends.
#pragma once

#include <cstddef>
#include <cstdint>

void FuzzPortFeed(const uint8_t* data, size_t size);
size_t FuzzPortLeft();
