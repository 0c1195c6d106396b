// The companion test program: a process of its own beside the TWAIN application. It waits for the
// source's companion window, attaches, and each time the application signals that it received
// MSG_XFERREADY (the event NAME.ready) fetches the entry's data into FOLDER, then signals
// NAME.done so that the application goes on with the transfer.
//   companion FOLDER NAME [ENTRIES]
// Writes FOLDER\entryN.txt (the answers and texts), FOLDER\entryN.wav and FOLDER\entryN.tif.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "companion_client.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: companion FOLDER NAME [ENTRIES]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string name = argv[2];
    const int entries = argc > 3 ? atoi(argv[3]) : 100;
    HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, (name + ".ready").c_str());
    HANDLE done = CreateEventA(nullptr, FALSE, FALSE, (name + ".done").c_str());
    if (ready == nullptr || done == nullptr) return 1;

    HWND window = nullptr;
    for (int tries = 0; tries < 600 && window == nullptr; ++tries) {
        window = companion::FindCompanionWindow();
        if (window == nullptr) Sleep(100);
    }
    if (window == nullptr || !companion::Attach(window, 1)) {
        fprintf(stderr, "companion: no source to attach to\n");
        return 1;
    }
    printf("companion: attached\n");
    fflush(stdout);
    for (int n = 0; n < entries; ++n) {
        if (WaitForSingleObject(ready, 120000) != WAIT_OBJECT_0) break;
        const std::string base = folder + "\\entry" + std::to_string(n);
        const companion::EntryData data = companion::FetchEntry(window, base + ".wav", base + ".tif");
        if (FILE* out = fopen((base + ".txt").c_str(), "wb")) {
            fprintf(out, "soundonly=%ld\nsound=%ld\nsavesound=%ld\ncopytif=%ld\n", long(data.soundOnly),
                    long(data.hasSound), long(data.saveSound), long(data.copyTif));
            for (const std::string& text : data.properties) fprintf(out, "%s\n", text.c_str());
            fclose(out);
        }
        SetEvent(done);
    }
    return 0;
}
