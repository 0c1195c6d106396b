// cardgen: writes card images, the samples folder and the dither-table resources.
//   cardgen card DIR [COUNT [MODEL [listed]]]     DIR/RI97 and DIR/SNAPWEL
//   cardgen first DIR [COUNT [MODEL]]              DIR/RI97 only
//   cardgen second DIR [COUNT [MODEL [listed]]]   DIR/SNAPWEL only
// With "listed" the SNAPWEL catalogs name each thumbnail, as the camera's do.
//   cardgen samples DIR [COUNT [MODEL]]   pictures directly in DIR
//   cardgen sound DIR [MODEL]             DIR/SNAPWEL with sound memos
//   cardgen dither-rc FILE                the resource script of the dither tables
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cardgen.h"
#include "dither.h"

namespace {

bool WriteDitherScript(const char* path) {
    uint8_t table[kDitherTableSize];
    BuildDitherTable(table);
    FILE* file = fopen(path, "w");
    if (file == nullptr) return false;
    fprintf(file, "// Dither tables of thumbnails on palette displays, written by tools/cardgen (cardgen dither-rc).\n");
    for (int i = 0; i < kDitherTableCount; ++i) {
        fprintf(file, "\n%d %d\nBEGIN\n", kDitherResourceFirst + i, kDitherResourceType);
        const DitherPart part = kDitherParts[i];
        // Words of two bytes, low byte first; an odd last byte as a one-byte string.
        for (uint32_t at = 0; at + 1 < part.size; at += 2) {
            const unsigned word = table[part.offset + at] | (table[part.offset + at + 1] << 8);
            fprintf(file, "%s0x%04X%s", at % 32 == 0 ? "    " : "", word,
                    at + 3 < part.size ? (at % 32 == 30 ? ",\n" : ", ") : "\n");
        }
        fprintf(file, "END\n");
    }
    return fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: cardgen card|first|second|samples|companion DIR [COUNT [MODEL]] | dither-rc FILE\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::string dir = argv[2];
    const int count = argc > 3 ? atoi(argv[3]) : 12;
    const std::string model = argc > 4 ? argv[4] : "Orvane Lumet";
    const bool listed = argc > 5 && std::string(argv[5]) == "listed";
    bool ok = false;
    if (command == "card")
        ok = cardgen::WriteFirstGallery(dir, count, 1, model) && cardgen::WriteSecondGallery(dir, count, 1, model, listed);
    else if (command == "first")
        ok = cardgen::WriteFirstGallery(dir, count, 1, model);
    else if (command == "second")
        ok = cardgen::WriteSecondGallery(dir, count, 1, model, listed);
    else if (command == "samples")
        ok = cardgen::WriteSamples(dir, count, model);
    else if (command == "sound")
        ok = cardgen::WriteSoundGallery(dir, argc > 3 ? argv[3] : "Arden Snapwell S2");
    else if (command == "companion")
        ok = cardgen::WriteCompanionCard(dir, count, model);
    else if (command == "dither-rc")
        ok = WriteDitherScript(dir.c_str());
    if (!ok) fprintf(stderr, "cardgen: %s %s failed\n", command.c_str(), dir.c_str());
    return ok ? 0 : 1;
}
