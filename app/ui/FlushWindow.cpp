/*
 * Works out where a flush window would stand on the main screen and hands the storage engine a
 * window object that declines to open.
 */
#include "ui/FlushWindow.h"

#include "drawing/quickdraw/ScreenMetrics.h"
#include "storage/StorageServices.h"

namespace {

class HeadlessFlushWindow final : public IStorageFlushWindow {
public:
    // No display: the flush runs without a window.
    bool OpenFlushWindow() override { return false; }
};

HeadlessFlushWindow gFlushWindow;

} // namespace

Rect FlushWindowRect(int16_t width, int16_t height) {
    Rect usable;
    GetUsableMainScreenRect(&usable);
    Rect r;
    // A 200 by 100 picture on a usable area with left 0 and bottom 768 gives left 5, right 210,
    // bottom 763 and top 658.
    r.left = static_cast<int16_t>(usable.left + kFlushWindowMargin);
    r.bottom = static_cast<int16_t>(usable.bottom - kFlushWindowMargin);
    r.right = static_cast<int16_t>(r.left + width + kFlushWindowMargin);
    r.top = static_cast<int16_t>(r.bottom - height - kFlushWindowMargin);
    return r;
}

void InstallFlushWindow() {
    SetStorageFlushWindow(&gFlushWindow);
}

void RemoveFlushWindow() {
    // A flush window someone else installed since is left in place.
    if (&StorageFlushWindow() == &gFlushWindow) SetStorageFlushWindow(nullptr);
}

bool IsFlushWindowInstalled() {
    return &StorageFlushWindow() == &gFlushWindow;
}
