// Image objects and the library order with its tie-breaks.
#include "model/attributes.h"
#include "model/imagemodel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Blanks are part of a name: " Photo.JPG" and "Photo.JPG" are two files.
TEST(ImageObj, ConstructionKeepsTheNameAndTakesTheFormat)
{
    // The name goes in with two leading blanks and an upper-case extension, so this shows that
    // nothing is trimmed and that the format is found whatever the case of the extension.
    const TNEImageObj obj(QStringLiteral("  Photo.JPG"), faHidden, 1234, 45000.5);
    EXPECT_EQ(obj.FileName, "  Photo.JPG");
    EXPECT_EQ(obj.LowerName(), "  photo.jpg");
    EXPECT_EQ(obj.Format, ifJpeg);
    EXPECT_EQ(obj.Attributes, faHidden);
    EXPECT_EQ(obj.FileSize, 1234);
    EXPECT_EQ(obj.FileDate, 45000.5);
    // A new object has read no metadata yet: the camera date stays 0 until something fills it in.
    EXPECT_FALSE(obj.MetaRead);
    EXPECT_EQ(obj.Meta.CameraDate, 0);
    EXPECT_EQ(obj.Angle, 0);
    EXPECT_FALSE(obj.ClipMargin);
    EXPECT_FALSE(obj.FlipClip);
}

// An angle strictly between -360 and 360 is stored as given; anything else, NaN included, becomes
// 0 and is not wrapped, so -400 gives 0 and not -40.
TEST(ImageObj, SetAngleKeepsTheOpenRange)
{
    const struct {
        double in, stored;
    } cases[] = {{90, 90}, {-90, -90}, {360, 0}, {-360, 0}, {-400, 0}, {-359.5, -359.5}, {359.99, 359.99},
                 {720, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    TNEImageObj obj(QStringLiteral("a.png"), 0, 0, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        // Starting from 45 proves that a refused value resets the angle to 0 instead of leaving
        // the earlier one in place.
        obj.SetAngle(45);
        obj.SetAngle(c.in);
        EXPECT_EQ(obj.Angle, c.stored);
    }
}

// The fields run name, date, size, attributes, while the TNEImageObj constructor takes name,
// attributes, size, date; keep this in mind when adding rows.
struct Img {
    const char *name;
    double date;
    qint64 size;
    int32_t attributes;
};

struct OrderCase {
    const char *what;
    TNESortOrder order;
    Img a, b;
    int expected; // sign of CompareImageObjs(a, b)
};

class ImageOrderTest : public testing::TestWithParam<OrderCase> {};

// Each row is checked in both directions, so the comparison must be antisymmetric. The results are
// compared for equality, so it has to return exactly -1, 0 or 1.
TEST_P(ImageOrderTest, ComparesByPrimaryKeyThenTieBreaks)
{
    const OrderCase &c = GetParam();
    const TNEImageObj a(QString::fromUtf8(c.a.name), c.a.attributes, c.a.size, c.a.date);
    const TNEImageObj b(QString::fromUtf8(c.b.name), c.b.attributes, c.b.size, c.b.date);
    EXPECT_EQ(CompareImageObjs(a, b, c.order), c.expected);
    EXPECT_EQ(CompareImageObjs(b, a, c.order), -c.expected);
}

// Descending orders reverse only the primary key: with equal dates, "b.jpg" still follows "A.jpg"
// under soDateDescending. The "_" row tells lower-casing from upper-casing, since "_" (0x5F) sorts
// before "a" (0x61) but after "A" (0x41). A size of -1 sorts below 0, which an unsigned comparison
// would turn round.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageOrderTest,
    testing::Values(
        OrderCase{"name ascending ignores case", soNameAscending, {"B.jpg", 1, 1, 0}, {"a.jpg", 2, 2, 0}, 1},
        OrderCase{"name descending", soNameDescending, {"B.jpg", 1, 1, 0}, {"a.jpg", 2, 2, 0}, -1},
        OrderCase{"names by code unit after lower-casing", soNameAscending, {"_.jpg", 1, 1, 0}, {"a.jpg", 1, 1, 0}, -1},
        OrderCase{"date ascending", soDateAscending, {"z.jpg", 1, 9, 0}, {"a.jpg", 2, 1, 0}, -1},
        OrderCase{"date descending", soDateDescending, {"z.jpg", 1, 9, 0}, {"a.jpg", 2, 1, 0}, 1},
        OrderCase{"same date: by name", soDateAscending, {"b.jpg", 5, 1, 0}, {"A.jpg", 5, 9, 0}, 1},
        OrderCase{"same date descending: still name ascending", soDateDescending, {"b.jpg", 5, 1, 0}, {"A.jpg", 5, 9, 0}, 1},
        OrderCase{"size ascending, signed", soSizeAscending, {"a.jpg", 1, -1, 0}, {"b.jpg", 1, 0, 0}, -1},
        OrderCase{"size descending", soSizeDescending, {"a.jpg", 1, 10, 0}, {"b.jpg", 1, 20, 0}, 1},
        OrderCase{"same size: by name", soSizeDescending, {"b.jpg", 1, 10, 0}, {"a.jpg", 9, 10, 0}, 1},
        OrderCase{"attributes: letters", soAttributesAscending, {"a.jpg", 1, 1, faReadOnly}, {"b.jpg", 1, 1, 0}, 1},
        OrderCase{"attributes descending", soAttributesDescending, {"a.jpg", 1, 1, faReadOnly}, {"b.jpg", 1, 1, 0}, -1},
        OrderCase{"bits without letters compare equal", soAttributesAscending, {"b.jpg", 1, 1, 8}, {"a.jpg", 1, 1, 0}, 1},
        OrderCase{"unknown order: tie-breaks only", 8, {"b.jpg", 1, 1, 0}, {"a.jpg", 2, 2, 0}, 1},
        OrderCase{"same name ignoring case: by date", soNameAscending, {"A.jpg", 2, 1, 0}, {"a.jpg", 1, 2, 0}, 1},
        OrderCase{"then by size", soNameAscending, {"A.jpg", 1, 2, 0}, {"a.jpg", 1, 1, 0}, 1},
        OrderCase{"then by letters", soNameAscending, {"A.jpg", 1, 1, faHidden}, {"a.jpg", 1, 1, 0}, 1},
        OrderCase{"all equal", soSizeAscending, {"A.jpg", 1, 1, 0}, {"a.jpg", 1, 1, 0}, 0}),
    [](const testing::TestParamInfo<OrderCase> &info) {
        // GoogleTest accepts only letters, digits and underscores here, so "same date: by name"
        // becomes "same_date__by_name". Labels must still differ after this replacement.
        std::string name = info.param.what;
        for (char &ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

} // namespace
