#include "shell/windows/VKzMenuBar.h"

namespace {
const unsigned char kEmptyTitle[1] = {0};
VKzMenuBar* gMenuBarList[kMenuBarListSize] = {};
} // namespace

VKzMenuBar::VKzMenuBar(int32_t mode) {
    if (mode == 0) fMenu = NewMenu(0, kEmptyTitle);
}

VKzMenuBar::~VKzMenuBar() {
    if (fMenu) DisposeMenu(fMenu);
}

void VKzMenuBar::Release() {
    if (--fRefCount <= 0) delete this;
}

bool VKzMenuBar::SetQuitEnabled(bool enabled) {
    const bool was = fQuitEnabled != 0;
    fQuitEnabled = enabled ? 1 : 0;
    return was;
}

bool VKzMenuBar::SetPreferencesEnabled(bool enabled) {
    const bool was = fPreferencesEnabled != 0;
    fPreferencesEnabled = enabled ? 1 : 0;
    return was;
}

void SetMenuBarListEntry(int16_t n, VKzMenuBar* bar) {
    if (n < 1 || n > kMenuBarListSize) return;
    if (bar) bar->Retain();
    VKzMenuBar* old = gMenuBarList[n - 1];
    gMenuBarList[n - 1] = bar;
    if (old) old->Release();
}

VKzMenuBar* GetMenuBarListEntry(int16_t n) {
    return n >= 1 && n <= kMenuBarListSize ? gMenuBarList[n - 1] : nullptr;
}

void DisposeMenuBarList() {
    for (int16_t n = 1; n <= kMenuBarListSize; ++n)
        SetMenuBarListEntry(n, nullptr);
}

int32_t gLastMenuChoice = 0;

void ClearLastMenuChoice() {
    gLastMenuChoice = 0;
}

namespace {

VKzMenuBar* gInstalledMenuBar = nullptr;
int32_t gMenuBarRefreshes = 0;

} // namespace

void VKzMenuBar::Install() {
    if (gInstalledMenuBar == this) return;
    Retain();
    VKzMenuBar* old = gInstalledMenuBar;
    gInstalledMenuBar = this;
    if (old) old->Release();
}

VKzMenuBar* GetInstalledMenuBar() {
    return gInstalledMenuBar;
}

void RefreshMenuBar() {
    ++gMenuBarRefreshes;
}

int32_t GetMenuBarRefreshCount() {
    return gMenuBarRefreshes;
}

void ResetInstalledMenuBar() {
    VKzMenuBar* old = gInstalledMenuBar;
    gInstalledMenuBar = nullptr;
    if (old) old->Release();
    gMenuBarRefreshes = 0;
}
