// Answers the common file dialogs a source opens on this thread, the way a user does.
#pragma once

#include <string>

namespace twainapp {

// Once the next file dialog of this thread is up: types `path` as its file name and presses
// Enter, or presses Escape when `path` is empty. The message loop that the dialog runs answers it.
void AnswerNextFileDialog(const std::string& path);
// How many file dialogs have been answered so far.
int FileDialogsAnswered();

}  // namespace twainapp
