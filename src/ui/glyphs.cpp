/*
 * Turns numbered grey pictures into what the interface draws. ReadGlyphResource parses a picture,
 * the broker hands it out 32 pixels wide, and LoadGlyphHalf cuts out the normal (left) or disabled
 * (right) half and tags it with its number. That tag leads LargeGlyphOf to the 32-pixel drawing
 * when a screen needs more pixels, so a copy that is to scale well has to keep it. DrawGlyph and
 * AddCentredGlyph shade a known background directly, while buttons get transparent overlays from
 * GlyphOverlay, since the style paints what lies behind them.
 */
#include "ui/glyphs.h"

#include "imaging/effects.h"
#include "ui/colors.h"
#include "ui/controlbroker.h"

#include <QBitmap>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cctype>

// The resource initialiser rcc makes for glyphs.qrc; it lives in the global namespace.
static void initGlyphQrc()
{
    Q_INIT_RESOURCE(glyphs);
}

const QVector<int> &GlyphNumbers()
{
    static const QVector<int> numbers = {1,  2,  4,  5,  6,  7,  10, 11, 14, 15, 16, 23, 24, 25,
                                         26, 32, 33, 44, 45, 46, 47, 54, 55, 56, 58, 59, 60, 61};
    return numbers;
}

QString GlyphResourceName(int index)
{
    // Padded to three digits: 7 gives NGLYPHS16_007.
    return QStringLiteral("NGLYPHS16_%1").arg(index, 3, 10, QLatin1Char('0'));
}

QString LargeGlyphResourceName(int index)
{
    return QStringLiteral("NGLYPHS32_%1").arg(index, 3, 10, QLatin1Char('0'));
}

void InitGlyphResources()
{
    static const bool done = (initGlyphQrc(), true);
    (void)done;
}

QImage ReadGlyphResource(const QString &name)
{
    InitGlyphResources();
    QFile file(QStringLiteral(":/glyphs/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    qsizetype at = 0;
    // The next number (or the magic "P2"), after blanks and comments; empty at the end.
    auto token = [&]() -> QByteArray {
        while (at < text.size()) {
            if (text[at] == '#')
                while (at < text.size() && text[at] != '\n')
                    ++at;
            else if (std::isspace(static_cast<unsigned char>(text[at])))
                ++at;
            else
                break;
        }
        const qsizetype start = at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        return text.mid(start, at - start);
    };
    if (token() != "P2")
        return {};
    bool ok[3] = {};
    const int width = token().toInt(&ok[0]);
    const int height = token().toInt(&ok[1]);
    const int maximum = token().toInt(&ok[2]);
    // The required maximum of 255 lets the values go into bytes unscaled, and the size limits are
    // checked before the image is allocated.
    if (!ok[0] || !ok[1] || !ok[2] || width < 1 || height < 1 || width > 256 || height > 256 ||
        maximum != 255)
        return {};
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            bool valid = false;
            // At the end of the text token returns an empty array, which toInt rejects, so a file
            // cut short gives a null image and not a half-filled one.
            const int value = token().toInt(&valid);
            if (!valid || value < 0 || value > 255)
                return {};
            line[x] = uchar(value);
        }
    }
    return image;
}

// --- GlyphList ---

int GlyphList::add(const QImage &image, TColor maskColor)
{
    QImage copy(width_, height_, QImage::Format_BGR888);
    // TColor holds red in its lowest byte. A picture smaller than the list's size is padded with
    // the mask colour, which pixmap() makes transparent; a larger one is cropped.
    copy.fill(QColor(maskColor & 0xFF, (maskColor >> 8) & 0xFF, (maskColor >> 16) & 0xFF));
    {
        QPainter painter(&copy);
        painter.drawImage(0, 0, image);
    }
    for (const QString &key : image.textKeys())
        copy.setText(key, image.text(key)); // a glyph half stays one on a scaled screen
    images_.append(copy);
    masks_.append(maskColor);
    return count() - 1;
}

void GlyphList::clear()
{
    images_.clear();
    masks_.clear();
}

QImage GlyphList::image(int index) const
{
    return index >= 0 && index < count() ? images_[index] : QImage();
}

QPixmap GlyphList::pixmap(int index) const
{
    if (index < 0 || index >= count())
        return QPixmap();
    const TColor m = masks_[index];
    QPixmap pixmap = QPixmap::fromImage(images_[index]);
    // createMaskFromColor makes exactly the pixels of the mask colour transparent, so a drawn
    // pixel that happens to have that colour vanishes too.
    pixmap.setMask(pixmap.createMaskFromColor(QColor(m & 0xFF, (m >> 8) & 0xFF, (m >> 16) & 0xFF)));
    return pixmap;
}

// --- glyph routines ---

namespace {

// The text of a glyph half that names it: "number:1" normal, "number:0" disabled.
const QString GlyphKey = QStringLiteral("glyph");

} // namespace

void LoadGlyphHalf(int index, QImage &bitmap, bool normal)
{
    QImage glyph;
    ControlBroker().GetGlyph(index, glyph);
    bitmap = glyph.copy(normal ? 0 : 16, 0, 16, 16).convertToFormat(QImage::Format_BGR888);
    bitmap.setText(GlyphKey, QStringLiteral("%1:%2").arg(index).arg(normal ? 1 : 0));
}

QImage LargeGlyphOf(const QImage &half)
{
    const QStringList parts = half.text(GlyphKey).split(QLatin1Char(':'));
    bool ok = false;
    // A picture without the tag splits into a single part, and a tag for number -1 is negative;
    // both end in a null image, which tells callers to stretch the small one.
    const int index = parts.size() == 2 ? parts[0].toInt(&ok) : -1;
    if (!ok || index < 0)
        return {};
    const QImage large = ReadGlyphResource(LargeGlyphResourceName(index));
    if (large.size() != QSize(64, 32))
        return {};
    return large.copy(parts[1] == QLatin1String("1") ? 0 : 32, 0, 32, 32)
        .convertToFormat(QImage::Format_BGR888);
}

void DrawGlyph(QImage &canvas, int x, int y, const QImage &glyph)
{
    if (glyph.isNull() || canvas.isNull())
        return;
    const QRect area(x, y, glyph.width(), glyph.height());
    QImage under = canvas.copy(area).convertToFormat(QImage::Format_BGR888);
    GlyphBlend(glyph, under, 0, 0);
    QPainter painter(&canvas);
    painter.drawImage(area.topLeft(), under);
}

namespace {

// The glyph as size device pixels: as it is, from its large drawing, or stretched.
QImage glyphAtSize(const QImage &glyph, QSize size)
{
    // At ratio 2 a 16-pixel glyph needs 32 pixels and the large drawing fits as it is; at 1.5 it
    // is smoothed down from 32 to 24.
    if (size == glyph.size())
        return glyph;
    const QImage large = LargeGlyphOf(glyph);
    if (large.isNull())
        return glyph.scaled(size);
    return large.size() == size
               ? large
               : large.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void DrawGlyph(QPainter &painter, int x, int y, const QImage &glyph)
{
    if (glyph.isNull())
        return;
    const QPoint at = painter.transform().map(QPoint(x, y));
    // On a scaled screen the glyph covers more device pixels than it has: its picture is
    // stretched to them and shaded onto the background at the device's resolution.
    QPaintDevice *device = painter.device();
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    // At ratio 1.5 a 16 x 16 glyph at (10, 4) covers 24 x 24 device pixels from (15, 6).
    const QRect area(QPointF(QPointF(at) * ratio).toPoint(), (QSizeF(glyph.size()) * ratio).toSize());
    QImage under;
    if (device && device->devType() == QInternal::Image) {
        // Reading through a const reference does not detach the picture being painted.
        const QImage &canvas = *static_cast<QImage *>(device);
        under = canvas.copy(area);
    } else {
        // The pixels of other devices are not read, so the painter's background colour has to
        // match what is really behind the glyph.
        under = QImage(area.size(), QImage::Format_BGR888);
        under.fill(painter.background().color());
    }
    under.convertTo(QImage::Format_BGR888);
    GlyphBlend(glyphAtSize(glyph, area.size()), under, 0, 0);
    under.setDevicePixelRatio(ratio);
    painter.save();
    // The point is already mapped; without the reset the transform would move it twice.
    painter.resetTransform();
    painter.drawImage(at, under);
    painter.restore();
}

int AddCentredGlyph(GlyphList &list, int index, TColor backColor, bool normal)
{
    const int w = list.width(), h = list.height();
    QImage image(w, h, QImage::Format_BGR888);
    image.fill(QColor(backColor & 0xFF, (backColor >> 8) & 0xFF, (backColor >> 16) & 0xFF));
    QImage half;
    LoadGlyphHalf(index, half, normal);
    // An odd size is rounded up to even first: a width of 25 gives (26 - 16) / 2 = 5, a width of
    // 24 gives 4.
    GlyphBlend(half, image, (w + (w & 1) - 16) / 2, (h + (h & 1) - 16) / 2);
    return list.add(image, backColor);
}

namespace {

// The opacity (0..255) of black or white that shades a background as the glyph grey f does.
int overlayAlpha(int f)
{
    const int amount = f >= 128 ? f - 128 : 127 - f;
    // Adding 63, half of 127, rounds to the nearest: grey 192 gives (64 x 255 + 63) / 127 = 129,
    // while 127 and 128 give 0 and leave the background.
    return (amount * 255 + 63) / 127;
}

// A 16-pixel half of an overlay as icon pictures: as it is, and at twice its size from the
// large drawing (or stretched pixel by pixel where there is none).
void addIconHalf(QIcon &icon, const QImage &half, const QImage &large, QIcon::Mode mode)
{
    icon.addPixmap(QPixmap::fromImage(half), mode);
    QImage doubled = large.isNull() ? half.scaled(half.size() * 2) : large;
    // Marked as ratio 2, the 32-pixel picture counts as 16 units wide, so the icon can use it on
    // dense screens without growing.
    doubled.setDevicePixelRatio(2);
    icon.addPixmap(QPixmap::fromImage(doubled), mode);
}

} // namespace

QImage GlyphOverlay(const QImage &glyph)
{
    const QImage source = glyph.convertToFormat(QImage::Format_RGB32);
    QImage overlay(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(overlay.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // The glyphs are grey: any channel is the grey.
            const int f = qGreen(in[x]);
            const int a = overlayAlpha(f);
            const int level = f >= 128 ? a : 0; // white or black, premultiplied
            out[x] = qRgba(level, level, level, a);
        }
    }
    return overlay;
}

void SetButtonGlyph(int index, QPushButton *button)
{
    if (!button)
        return;
    QImage glyph;
    // A number without picture gives neutral grey here, whose overlay is wholly transparent.
    ControlBroker().GetGlyph(index, glyph);
    const QImage overlay = GlyphOverlay(glyph);
    QIcon icon;
    // The disabled mode gets the picture's own right half, so Qt does not derive a greyed one.
    for (const bool normal : {true, false}) {
        QImage half;
        LoadGlyphHalf(index, half, normal);
        const QImage large = LargeGlyphOf(half);
        addIconHalf(icon, overlay.copy(normal ? 0 : 16, 0, 16, 16),
                    large.isNull() ? QImage() : GlyphOverlay(large),
                    normal ? QIcon::Normal : QIcon::Disabled);
    }
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
}

QPushButton *CreateGlyphButton(int index, const QString &caption, QWidget *parent)
{
    // The parent deletes the button; with a null parent the caller has to.
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(8, 8, 94, 26);
    SetButtonGlyph(index, button);
    return button;
}

void CentreVertically(const QWidget *reference, QWidget *control)
{
    if (!reference || !control)
        return;
    // y() counts from the parent's top, so both widgets need the same parent. A reference at 10
    // with height 26 puts a control of height 20 at 13.
    control->move(control->x(), reference->y() + (reference->height() - control->height()) / 2);
}

int MaxTextWidth(const QFontMetrics &metrics, const QStringList &texts)
{
    // An empty list gives 0.
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}
