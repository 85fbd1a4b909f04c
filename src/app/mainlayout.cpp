#include "app/mainlayout.h"

#include <algorithm>

namespace {

// A rectangle that never has a negative size (a window below its least size still lays out).
QRect box(int left, int top, int width, int height)
{
    return QRect(left, top, std::max(0, width), std::max(0, height));
}

// The edit bars and the view inside the frame's inner panel of the given size.
void layOutInner(const MainLayoutInput &in, QSize inner, MainLayout &out)
{
    const int side = in.editBarsSide, iw = inner.width(), ih = inner.height();
    out.editBars = box(0, 0, side, side);
    out.toolBar = box(0, side, in.toolBarWidth, ih - side);
    out.zoomBar = box(side, 0, iw - side, in.zoomBarHeight);
    if (in.editBarsShown && !in.fullScreen) {
        out.view =
            box(in.toolBarWidth, in.zoomBarHeight, iw - in.toolBarWidth, ih - in.zoomBarHeight);
        return;
    }
    out.view = box(0, 0, iw, ih);
    if (in.fullScreen) {
        out.editBars.moveTopLeft(QPoint(-side, -side));
        out.toolBar.moveLeft(-in.toolBarWidth);
        out.zoomBar.moveTop(-in.zoomBarHeight);
    }
}

} // namespace

MainLayout LayOutMainWindow(const MainLayoutInput &in)
{
    MainLayout out;
    const int w = in.window.width(), h = in.window.height(), m = LayoutMargin;
    if (in.fullScreen) {
        // The frame's lines fall just outside the window: the view covers all of it.
        out.outline = QRect(-OutlineLine, -OutlineLine, w + 2 * OutlineLine, h + 2 * OutlineLine);
    } else {
        out.toolStrip = box(m, m, w - 2 * m, in.toolStripHeight);
        const int top = in.toolStripHeight + 2 * m;
        const int columnHeight = h - in.toolStripHeight - 3 * m;
        if (in.menuShown)
            out.menuPanel = box(m, top, in.menuWidth, columnHeight);
        out.menuSplitter =
            box(in.menuShown ? in.menuWidth + m : 0, top, in.menuSplitterWidth, columnHeight);
        const int left = out.menuSplitter.x() + in.menuSplitterWidth, width = w - m - left;
        if (in.informerShown)
            out.informer = box(left, top, width, in.informerHeight);
        // A hidden information line leaves its splitter in the margin above it.
        const int splitterTop = in.informerShown ? top + in.informerHeight : top - m;
        out.infoSplitter = box(left, splitterTop, width, in.infoSplitterHeight);
        const int outlineTop = splitterTop + in.infoSplitterHeight;
        out.outline = box(left, outlineTop, width, h - m - outlineTop);
    }
    const QSize inner(std::max(0, out.outline.width() - 2 * OutlineLine),
                      std::max(0, out.outline.height() - 2 * OutlineLine));
    layOutInner(in, inner, out);
    out.viewInWindow =
        out.view.translated(out.outline.topLeft() + QPoint(OutlineLine, OutlineLine));
    return out;
}
