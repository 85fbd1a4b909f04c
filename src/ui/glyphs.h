// The 16-pixel glyphs of the toolkit and the routines that draw them. A glyph is a 32 x 16
// grey picture compiled into the program as the resource ":/glyphs/NGLYPHS16_nnn": the left
// half is the normal image, the right half the disabled one. The same drawing made at twice the
// size (64 x 32, ":/glyphs/NGLYPHS32_nnn") is what a screen scaled by 2 shows. Grey 127 (and 128) leaves the
// background as it is, darker greys darken it, lighter ones lighten it (GlyphBlend).
#pragma once

#include "imaging/pixel.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

class QFontMetrics;
class QPainter;
class QPushButton;
class QWidget;

// Glyph numbers in use.
enum GlyphId : int {
    glNone = -1,
    glHome = 1,
    glUp = 2,
    glExit = 4,
    glOK = 5,
    glCancel = 6,
    glNewFolder = 7,
    glClear = 10,
    glRefresh = 11,
    glSetup = 14,
    glZoom = 15,
    glFolder = 16,
    glFile = 23,
    glSelectedFile = 24,
    glAcceptedFile = 25,
    glBrowse = 26,
    glOpen = 32,
    glSave = 33,
    glPrevious = 44,
    glNext = 45,
    glFirst = 46,
    glLast = 47,
    glFitSize = 54,
    glFitWidth = 55,
    glRotate = 56,
    glFlip = 58,
    glTurnRight = 59,
    glTurnLeft = 60,
    glCrop = 61,
};

// Every glyph number that has a picture, in ascending order.
const QVector<int> &GlyphNumbers();

// The resource name of a glyph: "NGLYPHS16_" and the number in three digits; of its large
// drawing "NGLYPHS32_" and the number.
QString GlyphResourceName(int index);
QString LargeGlyphResourceName(int index);

// Registers the glyph pictures compiled into the ui library (once; later calls do nothing).
void InitGlyphResources();

// The glyph picture of that resource name as 8-bit grey, or a null image when there is none.
// The pictures are plain-text grey maps ("P2", width, height, 255, then the values), read
// here: Qt's reader would first load every image-format plugin it has, at the window's start.
QImage ReadGlyphResource(const QString &name);

// A list of equally sized images, each with the colour that stands for "transparent".
class GlyphList {
public:
    GlyphList(int width = 16, int height = 16) : width_(width), height_(height) {}
    int width() const { return width_; }
    int height() const { return height_; }
    int count() const { return int(images_.size()); }
    // Adds a 24-bit copy of image (cut or padded to the list's size); returns its index.
    int add(const QImage &image, TColor maskColor);
    void clear();
    // The image as added (a null image for an index out of range).
    QImage image(int index) const;
    // The image with its mask colour made transparent, for icons.
    QPixmap pixmap(int index) const;

private:
    int width_;
    int height_;
    QVector<QImage> images_;
    QVector<TColor> masks_;
};

// The 16 x 16 half of a glyph: x 0-15 when normal, x 16-31 (disabled) otherwise; 24-bit. The
// half remembers which glyph it is (in its text "glyph"), so that DrawGlyph can take the large
// drawing on a scaled screen; copies and glyph lists keep that.
void LoadGlyphHalf(int index, QImage &bitmap, bool normal);
// The 32 x 32 drawing of the glyph half a picture from LoadGlyphHalf is, or a null picture.
QImage LargeGlyphOf(const QImage &half);

// Shades the picture under the glyph at (x, y) with it (GlyphBlend). The painter must paint on
// a QImage (the toolkit's controls paint double-buffered); on another device the glyph is
// shaded onto the painter's background brush colour. On a scaled screen a glyph half takes its
// large drawing (brought to the device's size), any other picture is stretched.
void DrawGlyph(QPainter &painter, int x, int y, const QImage &glyph);
// The same onto a picture directly.
void DrawGlyph(QImage &canvas, int x, int y, const QImage &glyph);

// Adds to the list an image of its size filled with backColor with the glyph half shaded onto
// it, centred ((W + (W & 1) - 16) / 2, (H + (H & 1) - 16) / 2); backColor is the mask.
int AddCentredGlyph(GlyphList &list, int index, TColor backColor, bool normal);

// The glyph as a translucent picture (premultiplied ARGB) that shades whatever it is drawn on
// as GlyphBlend does: a grey below 127 is black at the opacity that keeps grey / 127 of the
// background, a grey above 128 white at the opacity (grey - 128) / 127, 127 and 128 clear.
QImage GlyphOverlay(const QImage &glyph);

// The button's icon becomes the glyph as an overlay (GlyphOverlay), so that it shades the face
// the style paints in every state (default, hot, pressed) alike: the normal half for the normal
// state, the disabled half for the disabled state, each also stretched to twice its size for
// scaled screens.
void SetButtonGlyph(int index, QPushButton *button);

// A push button owned by and placed on parent at (8, 8), 94 x 26, with the caption and glyph.
QPushButton *CreateGlyphButton(int index, const QString &caption, QWidget *parent);

// Control top = reference top + (reference height - control height) / 2.
void CentreVertically(const QWidget *reference, QWidget *control);

// The widest text of the list in the given font metrics (0 for none).
int MaxTextWidth(const QFontMetrics &metrics, const QStringList &texts);
