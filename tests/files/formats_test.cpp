// Format codes, the extension table and attribute records.
#include "files/formats.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Only the text after the last dot of the name part counts, in any letter case: archive.png.bak is
// judged by bak, and the dot in the folder pics.jpg gives readme no format. A name that is nothing
// but .png still counts as a png.
TEST(FormatOfFile, ByExtensionIgnoringCase)
{
    const struct {
        const char *name;
        TNEImageFormat format;
    } cases[] = {
        {"IMG_0001.JPG", ifJpeg}, {"a.jpeg", ifJpeg},  {"b.JFIF", ifJpeg},       {"x.Jpe", ifJpeg},
        {"clip.AVI", ifVideo},    {"c.dib", ifBitmap}, {"y.DIB", ifBitmap},      {"p.png", ifPng},
        {"Photo.JPEG", ifJpeg},   {"readme", ifNone},  {"x.", ifNone},           {"y.gif", ifNone},
        {"archive.png.bak", ifNone}, {"/home/u/pics.jpg/readme", ifNone}, {"/a.b/c.bmp", ifBitmap},
        {".png", ifPng},          {"", ifNone},        {"name*.jpg", ifJpeg},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatOfFile(QString::fromUtf8(c.name)), c.format) << c.name;
}

TEST(FormatExtension, CanonicalOrEmpty)
{
    EXPECT_EQ(FormatExtension(ifVideo), "avi");
    EXPECT_EQ(FormatExtension(ifBitmap), "bmp");
    EXPECT_EQ(FormatExtension(FormatOfFile("photo.jpeg")), "jpg");
    EXPECT_EQ(FormatExtension(ifPng), "png");
    EXPECT_TRUE(FormatExtension(ifNone).isEmpty());
    EXPECT_TRUE(FormatExtension(TNEImageFormat(7)).isEmpty());
}

// The saved file's name: only the extension of the name part changes; the folder stays as
// given, dots in it included.
TEST(SavedFileName, CorrectsTheExtensionOfTheNameOnly)
{
    // An extension that is already the canonical one, in any letter case, stays as typed, so
    // photo.JPG is kept while jpeg, Jpe and dib are replaced. A missing extension is added, a
    // trailing dot is not doubled, and the ifVideo and ifNone rows keep the given name.
    const struct {
        TNEImageFormat format;
        const char *given;
        const char *saved;
    } cases[] = {
        {ifJpeg, "/p/photo.jpeg", "/p/photo.jpg"},  {ifJpeg, "/p/photo.JPG", "/p/photo.JPG"},
        {ifJpeg, "/p/photo.Jpe", "/p/photo.jpg"},   {ifPng, "picture.bmp", "picture.png"},
        {ifBitmap, "/a.b/plain", "/a.b/plain.bmp"}, {ifBitmap, "x//old.dib", "x//old.bmp"},
        {ifPng, "two.dots.PNG", "two.dots.PNG"},    {ifJpeg, "/d/.png", "/d/.jpg"},
        {ifPng, "/d/end.", "/d/end.png"},           {ifVideo, "/d/clip.jpg", "/d/clip.jpg"},
        {ifNone, "/d/a.png", "/d/a.png"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SavedFileName(QString::fromUtf8(c.given), c.format), QString::fromUtf8(c.saved)) << c.given;
}

TEST(ImageExtensionList, TableIterationOrder)
{
    // Each extension is followed by a semicolon, the last one too: six of three letters and two of
    // four make 6 * 4 + 2 * 5 = 34 characters, the size the thread test below compares with.
    EXPECT_EQ(ImageExtensionList(), "jpe;dib;jfif;avi;png;jpg;bmp;jpeg;");
}

TEST(ImageExtensionList, SafeFromSeveralThreads)
{
    std::vector<std::thread> threads;
    // The threads only count mismatches; the total is compared once, after the joins, when no
    // thread can still change it.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (FormatOfFile("a.PNG") != ifPng || ImageExtensionList().size() != 34)
                    ++wrong;
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
}

TNEImageAttr sampleAttr()
{
    TNEImageAttr a;
    a.Attributes = 32;
    a.FileDate = 40000.5;
    a.FileName = "Photo.JPG";
    a.FileSize = 123456;
    a.CameraDate = 39000.25;
    a.Format = ifJpeg;
    a.Angle = 90;
    a.ClipMargin = true;
    a.FlipClip = false;
    return a;
}

TEST(SameImageAttr, ComparesAllButCameraDateAndNameCase)
{
    const TNEImageAttr a = sampleAttr();
    // The lambdas capture nothing, so they convert to plain function pointers. Dates are counted
    // in days, which makes the step of 1.0 / 86400 one second: even that small a difference must
    // be seen.
    struct Case {
        const char *what;
        void (*change)(TNEImageAttr &);
        bool same;
    } cases[] = {
        {"identical", [](TNEImageAttr &) {}, true},
        {"camera date", [](TNEImageAttr &b) { b.CameraDate = 1; }, true},
        {"name case", [](TNEImageAttr &b) { b.FileName = "photo.jpg"; }, true},
        {"name", [](TNEImageAttr &b) { b.FileName = "photo2.jpg"; }, false},
        {"attributes", [](TNEImageAttr &b) { b.Attributes = 33; }, false},
        {"file date", [](TNEImageAttr &b) { b.FileDate += 1.0 / 86400; }, false},
        {"size", [](TNEImageAttr &b) { b.FileSize = 1; }, false},
        {"format", [](TNEImageAttr &b) { b.Format = ifPng; }, false},
        {"angle", [](TNEImageAttr &b) { b.Angle = -90; }, false},
        {"clip", [](TNEImageAttr &b) { b.ClipMargin = false; }, false},
        {"flip", [](TNEImageAttr &b) { b.FlipClip = true; }, false},
    };
    for (const Case &c : cases) {
        // A fresh copy for each row keeps the changes from adding up; both argument orders are
        // tried because the comparison must be symmetric.
        TNEImageAttr b = a;
        c.change(b);
        EXPECT_EQ(SameImageAttr(a, b), c.same) << c.what;
        EXPECT_EQ(SameImageAttr(b, a), c.same) << c.what;
    }
}

TEST(SameImageAttr, EmptyRecordAndNegativeZeroAngle)
{
    TNEImageAttr a;
    EXPECT_TRUE(IsEmptyImageAttr(a));
    // Negative zero equals zero as a number but has another bit pattern, so a bytewise comparison
    // would fail here.
    a.Angle = -0.0;
    EXPECT_TRUE(IsEmptyImageAttr(a));
    a.CameraDate = 5;
    EXPECT_TRUE(IsEmptyImageAttr(a));
    a.FileName = "x.png";
    EXPECT_FALSE(IsEmptyImageAttr(a));
}

} // namespace
