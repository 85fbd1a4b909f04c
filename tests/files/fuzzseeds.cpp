/*
 * Builds the starting inputs of each fuzzer with the fixture writers and reads stored reproducers
 * back from disk. SeedsFor picks a builder by the fuzzer's name, and the builder returns pairs of
 * a readable name and a file's bytes. Most of the work stays in memory; only the video clips pass
 * through a temporary folder. The replay test reports failures under the pair's name and refuses
 * an empty list or an empty seed.
 */
#include "fuzzseeds.h"

#include "clipwriter.h"
#include "codecfixtures.h"
#include "exiffixtures.h"
#include "files/meta.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <png.h>

namespace fuzzseeds {

namespace {

using namespace exiffixtures;

const QByteArray kDate = "2009:11:09 14:05:33";

std::vector<Seed> ExifSeeds()
{
    TNEImageMeta meta;
    TryEncodeDateTime(2009, 11, 9, 14, 5, 33, 0, meta.CameraDate);
    const QByteArray camera = App1Exif(ExifTiff(true, 6, kDate));
    // The 100 thumbnail bytes move the APP1 segment from offset 20 (2 of SOI, 18 of APP0) to
    // offset 120. In the last seed mid(2) drops the picture's own SOI, since the header block goes
    // in front of it.
    return {
        {"camera-mm", CameraJpeg(true, 6, kDate)},
        {"camera-ii", CameraJpeg(false, 8, kDate)},
        {"jfif-app0-then-exif", Jpeg(App0Jfif() + camera)},
        {"app0-thumbnail-even-offset", Jpeg(App0Jfif(100) + camera)},
        {"exif-block-written", ExifHeaderBlock(meta) + QByteArray("\xFF\xD9", 2)},
        {"exif-without-tags", CameraJpeg(false, kNoOrientation, {})},
        {"photo-with-exif", ExifHeaderBlock(meta) + codecfixtures::JpegOf(testsupport::randomPicture(8, 8, 1),
                                                                          codecfixtures::JpegKind::Baseline).mid(2)},
    };
}

// A zero byte separates keyword and text, as in a tEXt chunk. It is added as an array of one byte
// because a literal holding just a zero would convert to an empty QByteArray.
QByteArray TextChunk(const QByteArray &keyword, const QByteArray &text)
{
    return keyword + QByteArray(1, '\0') + text;
}

std::vector<Seed> PngSeeds(bool withTexts)
{
    const QByteArray plain = codecfixtures::PlainPng(testsupport::randomPicture(5, 4, 2));
    std::vector<Seed> seeds = {{"plain-rgb", plain}};
    if (withTexts) {
        seeds.push_back({"creation-time-before-idat",
                         codecfixtures::InsertChunk(plain, "IDAT", "tEXt", TextChunk("Creation Time", kDate))});
        seeds.push_back({"creation-time-after-idat",
                         codecfixtures::InsertChunk(plain, "IEND", "tEXt", TextChunk("creation time", kDate))});
        // In a zTXt chunk the byte after the zero names the compression method, so this x is not a
        // valid compressed text.
        seeds.push_back({"ztxt-not-read", codecfixtures::InsertChunk(plain, "IDAT", "zTXt", TextChunk("Creation Time", "x"))});
    }
    const codecfixtures::PngCase cases[] = {
        {PNG_COLOR_TYPE_PALETTE, 4, false, true}, {PNG_COLOR_TYPE_GRAY, 16, true, false},
        {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false}, {PNG_COLOR_TYPE_GRAY_ALPHA, 8, true, false},
        {PNG_COLOR_TYPE_GRAY, 1, false, true},
    };
    for (const auto &c : cases)
        seeds.push_back({c.name(), codecfixtures::PngOf(c)});
    return seeds;
}

std::vector<Seed> JpegSeeds()
{
    using codecfixtures::JpegKind;
    // Neither 19 nor 11 is a multiple of 8, so the picture does not fill the blocks at its edges.
    const QImage picture = testsupport::randomPicture(19, 11, 3);
    // For camera-exif, chopped(2) removes the EOI of the header file and mid(2) the SOI of the
    // picture, which leaves one of each in the joined stream.
    return {
        {"baseline", codecfixtures::JpegOf(picture, JpegKind::Baseline)},
        {"progressive", codecfixtures::JpegOf(picture, JpegKind::Progressive)},
        {"restart-markers", codecfixtures::JpegOf(picture, JpegKind::RestartMarkers)},
        {"rgb", codecfixtures::JpegOf(picture, JpegKind::Rgb)},
        {"cmyk-adobe-inverted", codecfixtures::CmykJpeg(9, 9, 10, 200, 30, 40, true)},
        {"ycck", codecfixtures::CmykJpeg(9, 9, 10, 200, 30, 40, true, true)},
        {"grey", codecfixtures::JpegOf(picture.convertToFormat(QImage::Format_Grayscale8), JpegKind::Baseline)},
        {"camera-exif", CameraJpeg(true, 6, kDate).chopped(2) +
                            codecfixtures::JpegOf(picture, JpegKind::Baseline).mid(2)},
    };
}

QByteArray QtBmp(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

std::vector<Seed> BmpSeeds()
{
    const QImage picture = testsupport::randomPicture(7, 5, 4);
    return {
        {"rgb24", QtBmp(picture)},
        {"indexed8", QtBmp(picture.convertToFormat(QImage::Format_Indexed8))},
        {"mono", QtBmp(picture.convertToFormat(QImage::Format_Mono))},
        {"argb32", QtBmp(picture.convertToFormat(QImage::Format_ARGB32))},
        {"os2", codecfixtures::Os2Bmp(picture)},
        {"rle8", codecfixtures::Rle8Bmp()},
        {"rle4", codecfixtures::Rle4Bmp()},
    };
}

std::vector<Seed> VideoSeeds()
{
    using clipwriter::VideoCodec;
    const auto frames = clipwriter::FlatFrames(16, 12, {QColor(200, 40, 30), QColor(30, 180, 60)});
    const std::pair<const char *, clipwriter::ClipSpec> clips[] = {
        {"mjpeg", {frames, 10, VideoCodec::Mjpeg, false}},
        {"ffv1", {frames, 10, VideoCodec::Ffv1, false}},
        {"rawvideo", {frames, 10, VideoCodec::RawVideo, false}},
        {"audio-first", {frames, 10, VideoCodec::Mjpeg, true}},
    };
    // The clip writer takes a path, so the clips share one file name in turn; each is read into
    // memory before the next replaces it, and the folder is removed on return.
    QTemporaryDir dir;
    std::vector<Seed> seeds;
    for (const auto &[name, params] : clips) {
        const QString path = dir.filePath("clip.avi");
        QFile file(path);
        // A clip that cannot be written or read back is left out; if none remains, the replay test
        // fails on its check for an empty list.
        if (clipwriter::WriteAviClip(path, params) && file.open(QIODevice::ReadOnly))
            seeds.push_back({name, file.readAll()});
    }
    return seeds;
}

} // namespace

// The names compared here must match those in fuzzentries::Targets; an unknown one gets an empty
// list.
std::vector<Seed> SeedsFor(const std::string &target)
{
    if (target == "exif")
        return ExifSeeds();
    if (target == "pngtime")
        return PngSeeds(true);
    if (target == "load_png")
        return PngSeeds(false);
    if (target == "load_jpeg")
        return JpegSeeds();
    if (target == "load_bmp")
        return BmpSeeds();
    if (target == "video")
        return VideoSeeds();
    return {};
}

std::vector<Seed> RegressionsFor(const std::string &target, const QString &regressionRoot)
{
    std::vector<Seed> seeds;
    const QDir dir(regressionRoot + "/" + QString::fromStdString(target));
    // A missing folder lists nothing, so a fuzzer without reproducers needs no special case.
    // Sorting by name keeps the order the same from run to run.
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            seeds.push_back({name.toStdString(), file.readAll()});
    }
    return seeds;
}

} // namespace fuzzseeds
