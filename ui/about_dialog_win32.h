// The About dialog.
#pragma once

// About (button 15): the About dialog, modeless over the main window.
void OpenAboutDialog();
