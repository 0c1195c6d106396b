// Deleting and erasing on the main window: the Erase All command.
#pragma once

// Erase All (button 1, Alt+E).
void EraseAllPictures();
