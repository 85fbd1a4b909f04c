// The main window's layout as one function of the window's size and state: where the tool
// strip, the menu, the information line, their splitters and the framed view go, and inside
// the frame where the edit bars and the view go. Nothing here touches a widget; the window
// applies the rectangles, and the tests check them as a table.
#pragma once

#include <QRect>
#include <QSize>

struct MainLayoutInput {
    QSize window; // the window's client size
    int toolStripHeight = 30;
    int menuWidth = 0; // the menu panel with its outline
    int menuSplitterWidth = 8;
    int informerHeight = 50;
    int infoSplitterHeight = 8;
    int editBarsSide = 28; // the square where the two edit bars meet
    int toolBarWidth = 28; // the vertical edit tool bar
    int zoomBarHeight = 29; // the horizontal zoom bar
    bool menuShown = true;
    bool informerShown = true;
    bool editBarsShown = false; // zoom mode
    bool fullScreen = false; // the picture alone: everything else out of sight
};

struct MainLayout {
    // In the window; an empty rectangle for a part that is hidden.
    QRect toolStrip, menuPanel, menuSplitter, informer, infoSplitter, outline;
    // In the frame's inner panel. In full screen the edit bars lie outside it, out of sight but
    // still there (hiding them would drop the crop frame).
    QRect editBars, toolBar, zoomBar, view;
    // The view in the window (what lies over it, such as the hint of an empty start, goes there).
    QRect viewInWindow;
};

// Margins around and between the parts, and the frame's line.
inline constexpr int LayoutMargin = 8;
inline constexpr int OutlineLine = 1;

MainLayout LayOutMainWindow(const MainLayoutInput &in);
