/*
 * A reference-counted owner of a menu, with two enable flags whose setters answer the former
 * state, so a caller can restore it.
 */
#include "shell/VKzMenuBar.h"

namespace {
const unsigned char kEmptyTitle[1] = {0};
}

VKzMenuBar::VKzMenuBar(int32_t mode) {
    if (mode == 0) fMenu = NewMenu(0, kEmptyTitle);
}

VKzMenuBar::~VKzMenuBar() {
    if (fMenu) DisposeMenu(fMenu);
}

void VKzMenuBar::Release() {
    // The last release deletes the object, so the caller must not touch it afterwards.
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
