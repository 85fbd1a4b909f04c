// The command line as read before the application object exists: the path to decode early
// and the window size of Qt's -geometry option.
#include "app/startarguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds an argc and argv pair like the one main receives and feeds it to the two functions that
// read the command line, one table of cases for each. Line puts the program name first, so the
// arguments of a case start at index 1. The pointers in argv refer to the strings in words, so a
// Line has to outlive the call that reads it.
struct Line {
    std::vector<std::string> words;
    std::vector<char *> argv;
    explicit Line(std::initializer_list<const char *> arguments)
    {
        words.emplace_back("orbel");
        for (const char *a : arguments)
            words.emplace_back(a);
        // A second loop, because adding to words may move the strings and leave pointers taken
        // earlier dangling.
        for (std::string &w : words)
            argv.push_back(w.data());
    }
    int argc() const { return int(argv.size()); }
};

} // namespace

TEST(StartArguments, FirstPathSkipsOptionsAndTheirValues)
{
    struct Case {
        std::initializer_list<const char *> arguments;
        const char *path;
    };
    // In the third row 800x600 belongs to --geometry, so a.jpg is the first path and b.jpg is
    // ignored. -reverse takes no value, so the word after it counts.
    const Case cases[] = {
        {{"a.jpg"}, "a.jpg"},
        {{"-geometry", "1600x1000+0+0", "a.jpg"}, "a.jpg"},
        {{"--geometry", "800x600", "a.jpg", "b.jpg"}, "a.jpg"},
        {{"-platform", "xcb", "-style", "fusion", "pictures"}, "pictures"},
        {{"--screenshot", "out.png", "--size", "800x600", "a.jpg"}, "a.jpg"},
        {{"-reverse", "a.jpg"}, "a.jpg"},
        {{"--", "-odd name.jpg"}, "-odd name.jpg"},
        {{"-geometry"}, ""},
        {{}, ""},
    };
    for (const Case &c : cases) {
        Line line(c.arguments);
        SCOPED_TRACE(testing::Message() << line.words.size() << " words, expecting " << c.path);
        EXPECT_EQ(FirstPathArgument(line.argc(), line.argv.data()), QString::fromUtf8(c.path));
    }
}

TEST(StartArguments, GeometrySizeOfQtsOption)
{
    struct Case {
        std::initializer_list<const char *> arguments;
        QSize size;
    };
    // Rows without a usable size expect QSize(), which is -1 x -1; for 0x600 a result of 0 x 600
    // would therefore fail.
    const Case cases[] = {
        {{"-geometry", "1600x1000+0+0", "a.jpg"}, QSize(1600, 1000)},
        {{"a.jpg", "--geometry", "800x600"}, QSize(800, 600)},
        {{"-qwindowgeometry", "640x480-10+20"}, QSize(640, 480)},
        {{"-geometry", "+10+10"}, QSize()},       // a place, no size
        {{"-geometry", "0x600"}, QSize()},        // no window size
        {{"-geometry", "20000x600"}, QSize()},    // beyond any screen
        {{"-geometry"}, QSize()},                 // no value
        {{"--title", "-geometry", "a.jpg"}, QSize()}, // a value, not the option
        {{"--", "-geometry", "800x600"}, QSize()},    // names after "--" are paths
        {{"a.jpg"}, QSize()},
    };
    for (const Case &c : cases) {
        Line line(c.arguments);
        SCOPED_TRACE(testing::Message() << line.words.size() << " words");
        EXPECT_EQ(GeometrySizeArgument(line.argc(), line.argv.data()), c.size);
    }
}
