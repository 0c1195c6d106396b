// Button tables, hit tests, the dialog Tab order and the number texts.
#include <cstring>

#include "ui.h"

// Keeps the buttons' rectangles and bitmap ids in constant tables and works on them without a
// window. CopyButtonDefinitions moves table rows into SkinButton arrays, and the hit test and the
// Tab order then read those arrays, passing over entries that are not enabled. The number and
// progress helpers at the end share no state with the buttons.
const ButtonDefinition MainButtonDefinitions[kMainButtonCount] = {
    {13, 233, 127, 256, 1201, 1200, 1202, 1203},  // Acquire
    {13, 262, 127, 285, 1205, 1204, 1206, 1207},  // Erase All
    {13, 386, 127, 409, 1209, 1208, 1209, 1210},  // Exit
    {525, 40, 560, 75, 1212, 1211, 1213, 1214},   // Rotate
    {525, 85, 555, 115, 1216, 1215, 1217, 1218},  // Mark (Erase look)
    {524, 133, 545, 168, 1220, 1219, 1221, 1222}, // Top
    {524, 172, 545, 205, 1224, 1223, 1225, 1226}, // Page Up
    {524, 210, 545, 232, 1228, 1227, 1229, 1230}, // Line Up
    {524, 243, 545, 265, 1232, 1231, 1233, 1234}, // Line Down
    {524, 270, 545, 303, 1236, 1235, 1237, 1238}, // Page Down
    {524, 308, 545, 343, 1240, 1239, 1241, 1242}, // Bottom
    {525, 365, 555, 395, 1244, 1243, 1244, 1245}, // Help
    {197, 400, 226, 416, 1247, 1246, 1248, 1249}, // Play
    {227, 400, 256, 416, 1251, 1250, 1252, 1253}, // Stop (sound)
    {300, 400, 374, 416, 1255, 1254, 1256, 1257}, // Save Sound
    {20, 5, 112, 45, 1259, 1258, 1259, 1260},     // About (logo)
    {40, 50, 90, 100, 1262, 1261, 1262, 1263},    // Camera Info
    {5, 137, 69, 195, 1265, 1264, 1265, 1266},    // Camera
    {70, 137, 134, 195, 1271, 1270, 1271, 1272},  // PC
};

const ButtonDefinition DialogButtonDefinitions[kDialogButtonRows] = {
    {35, 50, 105, 73, 1407, 1406, 1407, 1408},   // picture source dialog: OK
    {125, 50, 195, 73, 1404, 1403, 1404, 1405},  // picture source dialog: Cancel
    {228, 53, 240, 72, 1410, 1409, 1411, 1412},  // picture source dialog: previous source
    {280, 53, 292, 72, 1414, 1413, 1415, 1416},  // picture source dialog: next source
    {170, 40, 240, 63, 1504, 1503, 1504, 1505},  // folder dialog: OK
    {170, 70, 240, 93, 1501, 1500, 1501, 1502},  // folder dialog: Cancel
    {10, 40, 150, 80, 1166, 1168, 1167, 1169},   // folder dialog: folder choice
};

// Leaves the enabled flag of each button as it was, so the caller has to set it before a hit test
// or a Tab step. The target array needs room for count entries.
void CopyButtonDefinitions(const ButtonDefinition* rows, int count, SkinButton* buttons) {
    for (int i = 0; i < count; ++i) {
        const ButtonDefinition& row = rows[i];
        SkinButton& b = buttons[i];
        b.left = row.left;
        b.top = row.top;
        b.right = row.right;
        b.bottom = row.bottom;
        b.normal = row.normal;
        b.pressed = row.pressed;
        b.disabled = row.disabled;
        b.focused = row.focused;
    }
}

// Both first and last are included. Where enabled buttons overlap, the lowest index wins.
int16_t HitTestButtons(const SkinButton* buttons, int first, int last, int x, int y) {
    for (int i = first; i <= last; ++i) {
        const SkinButton& b = buttons[i];
        if (!b.enabled) continue;
        // Right and bottom edges lie outside: a button from 70 to 134 takes x from 70 to 133.
        if (b.left <= x && x < b.right && b.top <= y && y < b.bottom) return static_cast<int16_t>(i);
    }
    return -1;
}

int16_t NextTabStopIn(const SkinButton* buttons, int16_t focus, int16_t first, int16_t last, bool backwards) {
    if (first > last) return focus;
    // A focus outside the range starts at first, which is then tried last going forwards: for 0 to
    // 3 and focus 9 the order is 1, 2, 3, 0.
    int16_t index = focus < first || focus > last ? first : focus;
    for (int tries = 0; tries <= last - first; ++tries) {
        if (backwards) index = index <= first ? last : static_cast<int16_t>(index - 1);
        else index = index >= last ? first : static_cast<int16_t>(index + 1);
        if (buttons[index].enabled) return index;
    }
    return focus;
}

void FormatNumber(char* text, int32_t value) {
    // Widened to 64 bits before the sign is dropped, as the lowest int32_t has no positive
    // counterpart. Only the last six digits stay, so text needs at most 7 bytes: -42 gives "42"
    // and 1234567 gives "234567".
    uint32_t rest = static_cast<uint32_t>(value < 0 ? -int64_t{value} : int64_t{value}) % 1000000u;
    char digits[8];
    int count = 0;
    // Runs at least once, so that zero gives "0" and not an empty text.
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
    text[count] = '\0';
}

int ProgressSegments(int step) {
    if (step < 0) return 0;
    return step > kProgressSteps ? kProgressSteps : step;
}
