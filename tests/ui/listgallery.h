// The gallery rows of the list view with its find bar, the progress bar, the numeric edits
// and the small dialogs (picker, progress window, text prompt).
#pragma once

#include "gallery.h"

std::vector<GalleryRow> ListGallerySection(QWidget *host);
