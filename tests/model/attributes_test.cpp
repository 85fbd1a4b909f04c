// Attribute bits and letters, and the order of letters under the user's collation.
#include "model/attributes.h"

#include <QCollator>
#include <QLocale>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Checks attributes in two directions: bits turned into letters and ordered by them, and file
// status turned into bits. The letter tests call free functions on made-up bit sets, while the
// reader tests fill a stat structure by hand and pass it with a name to an AttributeReader, so
// neither needs a real file. The reader is given its user, groups and file system state when
// constructed, which lets one process check the rules for other users and for root.
TEST(AttributeLetters, FixedOrderOfLetters)
{
    const struct {
        int32_t attributes;
        const char *letters;
    } cases[] = {
        {0, ""},       {faReadOnly, "R"}, {faHidden, "H"},  {faSystem, "S"},
        {faDirectory, "D"}, {faArchive, "A"}, {8, ""}, {64 | faHidden, "H"},
        {faArchive | faDirectory | faSystem | faHidden | faReadOnly, "ADSHR"},
        {faDirectory | faReadOnly, "DR"},
    };
    // Bits without a letter, such as 8 and 64, are skipped and do not disturb the others.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(AttributeLetters(c.attributes), QString::fromLatin1(c.letters));
    }
}

TEST(AttributeLetters, ComparisonAgreesWithTheLocaleCollator)
{
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseSensitive);
    const int32_t bits[] = {faReadOnly, faHidden, faSystem, faDirectory, faArchive};
    // Five bits give 32 sets and 1024 ordered pairs. Bit i of the counter selects bits[i]: 5
    // selects faReadOnly and faSystem, which read "SR".
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            int32_t x = 0, y = 0;
            for (int i = 0; i < 5; ++i) {
                x |= (a >> i & 1) ? bits[i] : 0;
                y |= (b >> i & 1) ? bits[i] : 0;
            }
            const int expected = collator.compare(AttributeLetters(x), AttributeLetters(y));
            SCOPED_TRACE(testing::Message() << x << " vs " << y);
            // The collator promises only a sign, so its result is reduced to -1, 0 or 1 before the
            // comparison.
            EXPECT_EQ(CompareAttributeLetters(x, y), expected < 0 ? -1 : (expected > 0 ? 1 : 0));
        }
    }
}

struct StatCase {
    const char *what;
    mode_t mode;
    unsigned uid, gid;
    const char *name;
    bool readOnlyFileSystem;
    int32_t expected;
};

class AttributeReaderTest : public testing::TestWithParam<StatCase> {};

TEST_P(AttributeReaderTest, MapsStatusToBits)
{
    const StatCase &c = GetParam();
    // Zeroed, so fields that no case sets have a fixed value.
    struct stat st {};
    st.st_mode = c.mode;
    st.st_uid = c.uid;
    st.st_gid = c.gid;
    // The reader acts for user 1000 in groups 100 and 200.
    const AttributeReader reader(c.readOnlyFileSystem, 1000, {100, 200});
    EXPECT_EQ(reader.Attributes(st, c.name), c.expected);
}

// One class of permission bits decides: with mode 0646 and a group of the reader the file is
// read-only, although others may write.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttributeReaderTest,
    testing::Values(StatCase{"own writable file", S_IFREG | 0644, 1000, 1, "a.jpg", false, 0},
                    StatCase{"own file without write bit", S_IFREG | 0444, 1000, 1, "a.jpg", false, faReadOnly},
                    StatCase{"group may write", S_IFREG | 0464, 1, 200, "a.jpg", false, 0},
                    StatCase{"group may not write", S_IFREG | 0646, 1, 100, "a.jpg", false, faReadOnly},
                    StatCase{"others may write", S_IFREG | 0446, 1, 1, "a.jpg", false, 0},
                    StatCase{"others may not write", S_IFREG | 0664, 1, 1, "a.jpg", false, faReadOnly},
                    StatCase{"hidden", S_IFREG | 0644, 1000, 1, ".a.jpg", false, faHidden},
                    StatCase{"directory", S_IFDIR | 0755, 1000, 1, "x.jpg", false, faDirectory},
                    StatCase{"fifo is system", S_IFIFO | 0644, 1000, 1, "f.jpg", false, faSystem},
                    StatCase{"read-only file system", S_IFREG | 0666, 1000, 1, "a.jpg", true, faReadOnly}),
    [](const testing::TestParamInfo<StatCase> &info) {
        std::string name = info.param.what;
        for (char &ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(AttributeReader, RootMayWriteAnything)
{
    struct stat st {};
    st.st_mode = S_IFREG | 0444;
    st.st_uid = 5;
    // Neither ownership nor a write bit helps here; user 0 alone makes the file writable. The next
    // check shows that a read-only file system still overrides that.
    EXPECT_EQ(AttributeReader(false, 0, {0}).Attributes(st, "a.jpg"), 0);
    EXPECT_EQ(AttributeReader(true, 0, {0}).Attributes(st, "a.jpg"), faReadOnly);
}

} // namespace
