// An in-memory card behind the file operations: listings by folder path, files by path.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "files.h"

struct MemoryCard {
    std::map<std::string, std::vector<ListingEntry>> listings;
    std::map<std::string, std::vector<uint8_t>> files;
};
extern MemoryCard Card;
