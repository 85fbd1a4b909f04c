/*
 * Keeps the shown picture's record, place and scale, and turns them into text when painting. The
 * setters store values and ask for a repaint; the text functions build their strings anew from the
 * stored values on each call. LayoutText must have run with the final height and font before the
 * positions used by paint are right. The place and scale column takes its width first, and the
 * file and date lines are shortened to what remains.
 */
#include "app/imageinformer.h"

#include "base/assist.h"
#include "base/datetime.h"
#include "ui/colors.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QString FileLabel = QStringLiteral("File:");
const QString DateLabel = QStringLiteral("Date:");

// The locale's list separator: ";" where the decimal separator is ",", else ",".
QString listSeparator(const QLocale &locale)
{
    return locale.decimalPoint() == QStringLiteral(",") ? QStringLiteral(";") : QStringLiteral(",");
}

QString formatDateTime(const QLocale &locale, TDateTime value)
{
    const QDateTime dt = FromDateTime(value);
    return locale.toString(dt.date(), QLocale::ShortFormat) + u' ' + locale.toString(dt.time(), LongTimeFormat(locale));
}

} // namespace

TNEImageInformer::TNEImageInformer(QWidget *parent) : TNEOutlinePanel(parent), attr_(EmptyImageAttr()) {}

void TNEImageInformer::LayoutText()
{
    const QFontMetrics fm(font());
    const int fileW = fm.horizontalAdvance(FileLabel), dateW = fm.horizontalAdvance(DateLabel);
    const int w = std::max(fileW, dateW);
    const int h = fm.height(); // both labels are one line of the same font
    // The height left by two text lines is split into three gaps. With an inner height of 40 and a
    // line height of 14, g is 4, the file line starts at 6 and the date line at 22.
    const int g = (innerHeight() - 2 * h) / 3;
    // Both labels end at w + 9, so they are right-aligned with each other, and the values start 7
    // pixels further on.
    fileLabelX_ = w - fileW + 9;
    fileLineY_ = g + 2;
    dateLabelX_ = w - dateW + 9;
    dateLineY_ = h + 2 * g;
    valueX_ = w + 16;
    update();
}

void TNEImageInformer::SetImage(const TNEImageAttr &attr, int width, int height)
{
    attr_ = attr;
    pixelWidth_ = width;
    pixelHeight_ = height;
    update();
}

void TNEImageInformer::SetPlace(int number, int count)
{
    // An unchanged place costs no repaint.
    if (number == number_ && count == count_)
        return;
    number_ = number;
    count_ = count;
    update();
}

void TNEImageInformer::SetScale(double scale)
{
    if (scale == scale_)
        return;
    scale_ = scale;
    update();
}

QString TNEImageInformer::PlaceText() const
{
    if (number_ <= 0 || count_ <= 0)
        return {};
    return QStringLiteral("%1 / %2").arg(number_).arg(count_);
}

QString TNEImageInformer::ScaleText() const
{
    // The scale is hidden without a file or pixel width even if scale_ still holds an earlier
    // value; the place depends on its own two numbers only.
    return attr_.FileName.isEmpty() || pixelWidth_ <= 0 ? QString() : FormatScale(scale_);
}

// Whole percents, and tenths below 10 % where a whole number would say too little.
QString TNEImageInformer::FormatScale(double scale)
{
    // Written as a negation so that NaN gives an empty text as well as zero and negative scales.
    if (!(scale > 0))
        return {};
    const double percent = scale * 100;
    // The limit is 9.95 because one decimal would round from there up to "10.0": a scale of 0.0994
    // gives 9.9, while 0.0996 gives 10.
    const int decimals = percent < 9.95 ? 1 : 0;
    return QLocale::system().toString(percent, 'f', decimals) + QStringLiteral(" %");
}

bool TNEImageInformer::ShowsCameraDate(const TNEImageAttr &attr)
{
    // Zero stands for no camera date.
    if (attr.CameraDate == 0)
        return false;
    // Counted in whole milliseconds: two times a second apart give a difference of a few
    // units below 1/86400 day in floating point.
    const double ms = std::round(std::fabs(attr.CameraDate - attr.FileDate) * 86400000.0);
    // Thanks to the rounding, a difference that comes out as 999.9997 ms counts as a full second.
    return ms >= 1000.0;
}

QString TNEImageInformer::FileLine() const
{
    if (attr_.FileName.isEmpty())
        return {};
    const QLocale locale = QLocale::system();
    return QStringLiteral("%1 (%2x%3 pixels%4 %5 bytes)")
        .arg(attr_.FileName)
        .arg(pixelWidth_)
        .arg(pixelHeight_)
        .arg(listSeparator(locale), FormatThousands(attr_.FileSize));
}

QString TNEImageInformer::DateLine() const
{
    if (attr_.FileName.isEmpty())
        return {};
    const QLocale locale = QLocale::system();
    QString line = formatDateTime(locale, attr_.FileDate);
    if (ShowsCameraDate(attr_))
        line += listSeparator(locale) + QStringLiteral(" Camera date: ") + formatDateTime(locale, attr_.CameraDate);
    return line;
}

namespace {

// Between the values and the column of place and scale.
constexpr int ColumnGap = 16;

} // namespace

int TNEImageInformer::columnWidth() const
{
    const QFontMetrics fm(font());
    const int w = std::max(fm.horizontalAdvance(PlaceText()), fm.horizontalAdvance(ScaleText()));
    // The gap is added only when there is a text, so an empty column leaves its whole width to the
    // values.
    return w > 0 ? w + ColumnGap : 0;
}

int TNEImageInformer::ValueRoom() const
{
    // For a width of 600, values at 50 and a column of 56, the room is 600 - 50 - 8 - 56 = 486.
    return width() - valueX_ - 8 - columnWidth();
}

void TNEImageInformer::paint(QPainter &painter)
{
    TNEOutlinePanel::paint(painter);
    painter.setFont(font());
    painter.setPen(uicolors::Text);
    const QFontMetrics fm(font());
    const auto drawAt = [&](int x, int y, const QString &text) {
        // drawText wants the baseline, while the stored y is the top of the line.
        painter.drawText(QPoint(x, y + fm.ascent()), text);
    };
    drawAt(fileLabelX_, fileLineY_, FileLabel);
    drawAt(dateLabelX_, dateLineY_, DateLabel);
    // Place and scale end at the right margin, each on its line.
    const int right = width() - 8;
    drawAt(right - fm.horizontalAdvance(PlaceText()), fileLineY_, PlaceText());
    drawAt(right - fm.horizontalAdvance(ScaleText()), dateLineY_, ScaleText());
    if (attr_.FileName.isEmpty())
        return;
    const int room = ValueRoom();
    const auto measure = [&fm](const QString &s) { return fm.horizontalAdvance(s); };
    // Cutting from the front keeps the pixel and byte sizes visible while a long name loses its
    // beginning. A room below zero ends in an empty line.
    drawAt(valueX_, fileLineY_, ShortenFront(FileLine(), room, measure));
    drawAt(valueX_, dateLineY_, ShortenFront(DateLine(), room, measure));
}
