#pragma once

#include <QObject>
#include <QPointer>
#include <thread>

class QWidget;
class QWindow;

// The pixels of a top-level window, mapped into memory before its first paint.
//
// A window's backing store is fresh memory: the first paint of a large window otherwise takes
// a page fault for every page it writes (a 1600 x 1000 window: 1,600 faults, 15 to 20 ms on a
// virtual machine). Made while the window is still being built, the store's pages are mapped
// on a thread of their own, beside the building; the first paint then only writes.
class WindowPixels : public QObject {
public:
    // Creates window's native window and its backing store at window's present size, and
    // starts mapping the store's pixels. window must be a top-level widget.
    explicit WindowPixels(QWidget &window);
    ~WindowPixels() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finish();

    std::thread mapper_;
    QPointer<QWidget> window_; // watched until the mapping ends
    QPointer<QWindow> handle_;
};
