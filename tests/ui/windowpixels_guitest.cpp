// A window's backing store, made and mapped while the window is built.
#include "guisupport.h"
#include "ui/windowpixels.h"

#include <QBackingStore>
#include <QWidget>
#include <gtest/gtest.h>

TEST(WindowPixels, TheStoreIsMadeAtTheWindowsSizeBeforeTheWindowShows)
{
    QWidget window;
    window.resize(300, 200);
    WindowPixels pixels(window);
    ASSERT_NE(window.backingStore(), nullptr);
    EXPECT_EQ(window.backingStore()->size(), QSize(300, 200));
    EXPECT_FALSE(window.isVisible());
}

// The store made early does not hold the window to its size: resized before it shows, the
// window paints at its new size.
TEST(WindowPixels, AWindowResizedBeforeItShowsPaintsAtItsNewSize)
{
    QWidget window;
    window.resize(200, 100);
    WindowPixels pixels(window);
    window.resize(640, 480);
    ASSERT_TRUE(testsupport::showAndActivate(&window));
    EXPECT_TRUE(testsupport::runLoopUntil(
        [&] { return window.backingStore()->size() == QSize(640, 480); }));
}
