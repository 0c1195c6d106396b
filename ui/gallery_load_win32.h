// The main window's gallery load: LoadGallery fills DialogState's records and view from CatalogRoot.
#pragma once

// Loads the gallery of CatalogRoot by StorageMode and SourceFlags into the main window's records,
// sets up the view, the caption and the status line; an empty source shows string 34. The memo of
// the gallery it replaces is dropped and the active source's button marked.
void LoadGallery();
