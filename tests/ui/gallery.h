// The toolkit gallery: every control in each of its states and the whole glyph set in one
// picture. A section is a function that makes its controls on the host window and returns
// one row per control; gallery_guitest.cpp lists the sections (add yours there).
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

struct GalleryCell {
    QString state; // "normal", "hot", "checked", "disabled", "focused", ...
    QImage picture;
};

struct GalleryRow {
    QString control;
    std::vector<GalleryCell> cells;
};

using GallerySection = std::function<std::vector<GalleryRow>(QWidget *host)>;

// The widget's own painting on a sentinel background (see GallerySentinel). The widget is
// shown on the host first; focusing it beforehand gives the focused state.
QImage GalleryGrab(QWidget *widget);

// The colour a grab starts from: a picture that still is all sentinel painted nothing.
QColor GallerySentinel();
