// Draws Orbel's bundled sample pictures and writes each as BMP, JPEG and PNG, plus samples
// with camera metadata and a short clip:
//   orbel-samplegen OUTPUT_FOLDER
#include "camerasamples.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

// A landscape with sky, sun, hills and a lake: smooth gradients and soft shapes.
QImage drawLandscape(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Below 60% of the height the gradient keeps its last colour, so the fill can cover the whole
    // picture.
    QLinearGradient sky(0, 0, 0, h * 0.6);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(250, 190, 140));
    p.fillRect(img.rect(), sky);
    QRadialGradient sun(w * 0.72, h * 0.3, h * 0.18);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(0.4, QColor(255, 220, 120, 220));
    // The outer stop is fully transparent and extends past the radius, so filling the whole
    // picture leaves the sky outside the glow unchanged.
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    p.fillRect(img.rect(), sun);
    const QColor hills[] = {QColor(70, 110, 80), QColor(50, 90, 60), QColor(35, 70, 45)};
    // Layers run from far to near, each one 8% of the height lower and painted over the one
    // before. The two waves add at most 8% either way, so the nearest ridge stays above 74% of the
    // height and the lake, from 80% down, covers only the body of the hills.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath path;
        path.moveTo(0, h);
        for (int x = 0; x <= w; x += 4) {
            const double y = h * (0.5 + 0.08 * layer) +
                             h * 0.06 * std::sin(x * (0.004 + 0.003 * layer) + layer * 1.7) +
                             h * 0.02 * std::sin(x * 0.031 + layer);
            path.lineTo(x, y);
        }
        path.lineTo(w, h);
        path.closeSubpath();
        p.fillPath(path, hills[layer]);
    }
    // The gradient starts slightly above the lake's edge, so the first visible row is already
    // about 9% of the way to the dark colour.
    QLinearGradient lake(0, h * 0.78, 0, h);
    lake.setColorAt(0, QColor(90, 140, 190));
    lake.setColorAt(1, QColor(20, 50, 90));
    p.fillRect(QRectF(0, h * 0.8, w, h * 0.2), lake);
    return img;
}

// A test card: fine lines, a resolution wedge, colour bars, a grey ramp, circles and text.
QImage drawTestCard(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue, Qt::black};
    // The extra pixel of width closes seams where w / 8 is not whole; the next bar paints over it.
    for (int i = 0; i < 8; ++i)
        p.fillRect(QRectF(w * i / 8.0, 0, w / 8.0 + 1, h * 0.25), bars[i]);
    for (int x = 0; x < w; ++x) {
        // Maps the first column to 0 and the last to 255, so w must be at least 2. At 1280 wide,
        // each grey spans about five columns.
        const int v = x * 255 / (w - 1);
        p.setPen(QColor(v, v, v));
        p.drawLine(x, int(h * 0.25), x, int(h * 0.33));
    }
    p.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < 40; ++i) { // converging lines
        const double a = i * M_PI / 40;
        p.drawLine(QPointF(w * 0.25, h * 0.66), QPointF(w * 0.25 + std::cos(a) * h * 0.3, h * 0.66 - std::sin(a) * h * 0.3));
    }
    // The offset x + x * x / 400 widens the step from 2 pixels to about 2 + x / 100, so 4 near x =
    // 200. At 1280 wide, stripes from x = 320 on fall beyond the right edge and are clipped.
    // Antialiasing is still off here, which keeps them sharp.
    for (int x = 0; x < int(w * 0.4); x += 2) // one-pixel stripes of growing spacing
        p.drawLine(int(w * 0.55) + x + x * x / 400, int(h * 0.4), int(w * 0.55) + x + x * x / 400, int(h * 0.55));
    p.setRenderHint(QPainter::Antialiasing);
    // No brush is set, so these are outlines and the inner rings stay visible.
    for (int r = 10; r < int(h * 0.2); r += 8)
        p.drawEllipse(QPointF(w * 0.75, h * 0.78), r, r);
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont font;
    // Scales with the card, 40 pixels at a height of 960, and never drops below 10.
    font.setPixelSize(std::max(10, h / 24));
    p.setFont(font);
    p.drawText(QRectF(w * 0.02, h * 0.88, w * 0.5, h * 0.1), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Orbel test card %1 x %2").arg(w).arg(h));
    return img;
}

// A portrait picture: a tall tower of stacked shapes against an evening sky.
QImage drawPortrait(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(20, 20, 60));
    sky.setColorAt(1, QColor(230, 120, 80));
    p.fillRect(img.rect(), sky);
    for (int i = 0; i < 9; ++i) {
        // Each block is 4% of the picture's width narrower than the one below: at 800 wide, from
        // 400 down to 144 for the ninth.
        const double bw = w * (0.5 - i * 0.04);
        const double bh = h * 0.08;
        // The factor 1.05 leaves a gap of 5% of a block's height, 4.8 pixels at a height of 1200.
        const double y = h - (i + 1) * bh * 1.05;
        p.setBrush(QColor::fromHsv((i * 35) % 360, 140, 200));
        p.setPen(QPen(QColor(30, 30, 30), 2));
        p.drawRoundedRect(QRectF((w - bw) / 2, y, bw, bh), 6, 6);
    }
    p.setBrush(QColor(255, 250, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w * 0.8, h * 0.12), w * 0.06, w * 0.06);
    return img;
}

// Saves one picture in three formats from the same 24-bit copy. Each save stands before "&& ok",
// so an earlier failure does not skip it.
bool writeAll(const QImage &img, const QString &folder, const QString &base)
{
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    bool ok = rgb.save(folder + "/" + base + ".bmp", "BMP");
    ok = rgb.save(folder + "/" + base + ".jpg", "JPEG", 90) && ok;
    ok = rgb.save(folder + "/" + base + ".png", "PNG") && ok;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing the test card's text needs the GUI application's fonts. Qt also removes the options
    // it knows from argc and argv, so the count below is taken without them.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orbel-samplegen OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "orbel-samplegen: cannot create %s\n", argv[1]);
        return 1;
    }
    // Both pictures are kept because WriteCameraSamples uses them again: the portrait for the
    // turned JPEGs, the landscape for the PNG and the clip's background.
    const QImage landscape = drawLandscape(1600, 1067);
    const QImage portrait = drawPortrait(800, 1200);
    bool ok = writeAll(landscape, folder, "landscape");
    ok = writeAll(drawTestCard(1280, 960), folder, "testcard") && ok;
    ok = writeAll(portrait, folder, "portrait") && ok;
    ok = WriteCameraSamples(folder, portrait, landscape) && ok;
    if (!ok) {
        std::fprintf(stderr, "orbel-samplegen: writing the samples failed\n");
        return 1;
    }
    return 0;
}
