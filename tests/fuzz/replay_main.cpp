// Runs a fuzz target's entry over inputs without libFuzzer: each file given (a folder: each file
// in it), then an empty input and a few made-up ones, so that every target builds with the
// native tests and meets its seeds under the sanitizers.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int Run(const std::vector<uint8_t>& input) { return LLVMFuzzerTestOneInput(input.data(), input.size()); }

void RunFile(const std::string& path, int* count) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Run(input);
    ++*count;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        struct stat info{};
        if (stat(argv[i], &info) != 0) {
            std::fprintf(stderr, "replay: no such input %s\n", argv[i]);
            return 2;
        }
        if (!S_ISDIR(info.st_mode)) {
            RunFile(argv[i], &count);
            continue;
        }
        DIR* folder = opendir(argv[i]);
        while (dirent* entry = folder != nullptr ? readdir(folder) : nullptr)
            if (entry->d_name[0] != '.') RunFile(std::string(argv[i]) + "/" + entry->d_name, &count);
        if (folder != nullptr) closedir(folder);
    }
    std::vector<uint8_t> input;
    Run(input);
    for (size_t size : {1u, 2u, 16u, 64u, 512u, 4096u}) {
        for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xff}}) {
            input.assign(size, fill);
            Run(input);
        }
        for (size_t i = 0; i < size; ++i) input[i] = static_cast<uint8_t>(i * 131 + 7);
        Run(input);
        count += 3;
    }
    std::printf("replay: %d inputs\n", count + 1);
    return 0;
}
