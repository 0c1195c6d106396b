// The main window's gallery load: LoadGallery fills DialogState's records and view from CatalogRoot.
#pragma once

// Unloads a loaded sound memo before a load (FreeSoundMemo); null while there is none to unload.
extern void (*FreeSoundMemoHook)();
// Gives the Camera and PC buttons their looks for a disk source (true) or the camera (false).
extern void (*SourceLooksHook)(bool diskSource);

// Loads the gallery of CatalogRoot by StorageMode and SourceFlags into the main window's records,
// sets up the view, the caption and the status line; an empty source shows string 34.
void LoadGallery();
