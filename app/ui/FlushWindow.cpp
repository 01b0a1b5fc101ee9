#include "ui/FlushWindow.h"

#include <kzmac/QDDevices.h>

#include "storage/services/StorageServices.h"

namespace {

class HeadlessFlushWindow final : public IStorageFlushWindow {
public:
    // No display: the flush runs without a window.
    bool OpenFlushWindow() override { return false; }
};

HeadlessFlushWindow gFlushWindow;

} // namespace

void GetUsableMainScreenRect(Rect* usable) {
    GDHandle device = GetMainDevice();
    Rect r = {0, 0, 768, 1024};
    if (device && *device) r = (*device)->gdRect;
    r.top = static_cast<int16_t>(r.top + GetMBarHeight());
    *usable = r;
}

Rect FlushWindowRect(int16_t width, int16_t height) {
    Rect usable;
    GetUsableMainScreenRect(&usable);
    Rect r;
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
    if (&StorageFlushWindow() == &gFlushWindow) SetStorageFlushWindow(nullptr);
}
