// The skin generator: writes every skin bitmap as NNNN.bmp into a folder, with the
// resource script fragment that lists them.
//   skingen OUTDIR
#include <cstdio>
#include <fstream>
#include <string>

#include "skin_art.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::ofstream script(dir + "/skin_bitmaps.rc");
    if (!script) {
        std::fprintf(stderr, "skingen: cannot write in %s\n", dir.c_str());
        return 1;
    }
    script << "// Written by skingen: the skin bitmaps, by resource id.\n";
    for (const skingen::SkinImage& image : skingen::DrawSkin()) {
        const std::string name = std::to_string(image.id) + ".bmp";
        std::ofstream file(dir + "/" + name, std::ios::binary);
        const std::vector<uint8_t> bytes = skingen::EncodeBmp8(image);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file) {
            std::fprintf(stderr, "skingen: cannot write %s\n", name.c_str());
            return 1;
        }
        script << image.id << " BITMAP \"skin/" << name << "\"\n";
    }
    return script ? 0 : 1;
}
