// The main window's layout as a table: each row a window size and state, the rectangles of
// the parts it must give.
#include "app/mainlayout.h"

#include <QDebug>
#include <gtest/gtest.h>

namespace {

// Rows are filled by position, so a new field must be added at the same place in each row of the
// table. The parts down to the outline are in window coordinates, while view is relative to the
// area inside the outline's one-pixel frame: an outline 760 wide gives a view 758 wide. An empty
// {} stands for a part that must take no room.
struct LayoutCase {
    const char *name;
    QSize window;
    bool menuShown, informerShown, editBarsShown, fullScreen;
    QRect toolStrip, menuPanel, menuSplitter, informer, infoSplitter, outline, view;
};

// The menu panel is 116 wide; tool strip 30 high, splitters 8 thick, information line 50 high,
// edit bars 28 with a zoom bar 29 high.
const LayoutCase Cases[] = {
    {"everything shown",
     {900, 700},
     true,
     true,
     false,
     false,
     {8, 8, 884, 30},
     {8, 46, 116, 646},
     {124, 46, 8, 646},
     {132, 46, 760, 50},
     {132, 96, 760, 8},
     {132, 104, 760, 588},
     {0, 0, 758, 586}},
    {"menu hidden: its splitter at the left edge",
     {900, 700},
     false,
     true,
     false,
     false,
     {8, 8, 884, 30},
     {},
     {0, 46, 8, 646},
     {8, 46, 884, 50},
     {8, 96, 884, 8},
     {8, 104, 884, 588},
     {0, 0, 882, 586}},
    {"information hidden: its splitter in the margin above",
     {900, 700},
     true,
     false,
     false,
     false,
     {8, 8, 884, 30},
     {8, 46, 116, 646},
     {124, 46, 8, 646},
     {},
     {132, 38, 760, 8},
     {132, 46, 760, 646},
     {0, 0, 758, 644}},
    {"zoom mode: the view beside and below the edit bars",
     {900, 700},
     true,
     true,
     true,
     false,
     {8, 8, 884, 30},
     {8, 46, 116, 646},
     {124, 46, 8, 646},
     {132, 46, 760, 50},
     {132, 96, 760, 8},
     {132, 104, 760, 588},
     {28, 29, 730, 557}},
    {"full screen: the view is the window",
     {1280, 1024},
     true,
     true,
     false,
     true,
     {},
     {},
     {},
     {},
     {},
     {-1, -1, 1282, 1026},
     {0, 0, 1280, 1024}},
    {"full screen in zoom mode: the bars out of sight",
     {1280, 1024},
     false,
     false,
     true,
     true,
     {},
     {},
     {},
     {},
     {},
     {-1, -1, 1282, 1026},
     {0, 0, 1280, 1024}},
    {"a window smaller than its parts: no negative sizes",
     {100, 60},
     true,
     true,
     true,
     false,
     {8, 8, 84, 30},
     {8, 46, 116, 6},
     {124, 46, 8, 6},
     {132, 46, 0, 50},
     {132, 96, 0, 8},
     {132, 104, 0, 0},
     {28, 29, 0, 0}},
};

// The fixture holds no state. It only ties the row type to TEST_P, so that each row runs as a test
// of its own.
class MainLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// The temporary QDebug ends with its statement, so s holds the whole text before it is converted.
std::string text(const QRect &r)
{
    QString s;
    QDebug(&s) << r;
    return s.toStdString();
}

TEST_P(MainLayoutTable, PlacesEveryPart)
{
    const LayoutCase &c = GetParam();
    MainLayoutInput in;
    in.window = c.window;
    // The width is passed even when the menu is hidden, and that row still expects an empty menu.
    // When shown, the menu starts at 8, its splitter at 8 + 116 = 124 and the informer at 124 + 8
    // = 132.
    in.menuWidth = 116;
    in.menuShown = c.menuShown;
    in.informerShown = c.informerShown;
    in.editBarsShown = c.editBarsShown;
    in.fullScreen = c.fullScreen;
    const MainLayout out = LayOutMainWindow(in);
    const std::pair<QRect, QRect> parts[] = {
        {out.toolStrip, c.toolStrip},
        {out.menuPanel, c.menuPanel},
        {out.menuSplitter, c.menuSplitter},
        {out.informer, c.informer},
        {out.infoSplitter, c.infoSplitter},
        {out.outline, c.outline},
        {out.view, c.view},
    };
    // Runs parallel to parts: the loop takes its bound from parts, so a part added there needs its
    // name here at the same index.
    const char *names[] = {"tool strip",    "menu",    "menu splitter", "informer",
                           "info splitter", "outline", "view"};
    for (size_t i = 0; i < std::size(parts); ++i) {
        // isNull means that width and height are both 0, whatever the position. In the smallest
        // window the outline {132, 104, 0, 0} therefore only has to be empty, while the informer
        // {132, 46, 0, 50} is still compared exactly.
        if (parts[i].second.isNull()) {
            EXPECT_TRUE(parts[i].first.isEmpty())
                << c.name << ": " << names[i] << " " << text(parts[i].first);
        } else {
            EXPECT_EQ(parts[i].first, parts[i].second)
                << c.name << ": " << names[i] << " " << text(parts[i].first) << " expected "
                << text(parts[i].second);
        }
    }
    // The added point is the outline's frame. With everything shown, the view at (0, 0) in an
    // outline at (132, 104) lies at (133, 105) in the window; in full screen the outline at (-1,
    // -1) brings it to (0, 0).
    EXPECT_EQ(out.viewInWindow, out.view.translated(out.outline.topLeft() + QPoint(1, 1)))
        << c.name;
    if (c.fullScreen) {
        // The bars keep their sizes but lie outside the frame's inner panel.
        const QRect inner(QPoint(0, 0), c.window);
        for (const QRect &bar : {out.editBars, out.toolBar, out.zoomBar})
            EXPECT_FALSE(bar.intersects(inner)) << c.name << " " << text(bar);
    }
}

// The generated tests are numbered by row, not named, which is why each message carries c.name.
INSTANTIATE_TEST_SUITE_P(Window, MainLayoutTable, ::testing::ValuesIn(Cases));

} // namespace
