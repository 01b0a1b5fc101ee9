// Classic dialogs of the application's resources: the low-memory alert of the grow-zone
// procedure, dialogs centred on the main screen, and the ring around a default button.
#pragma once

#include <cstdint>

typedef struct OpaqueDialogPtr* DialogRef;
typedef struct OpaqueWindowPtr* WindowRef;

// Templates used on larger screens: id + 6000 on a main screen of at least 800 × 600, else
// (for ids below 5000) id + 5000 on one of at least 640 × 480.
constexpr int16_t kLargeScreenDialogOffset = 6000;
constexpr int16_t kMediumScreenDialogOffset = 5000;
// The menu bar's height that centring leaves above the free height.
constexpr int16_t kCentringMenuBarHeight = 20;

// When set, the next GetNewDialogCentered leaves its dialog hidden (and clears it).
extern bool gSuppressNextDialogShow;

// Shows dialog 900, owned by the running process, and runs its modal loop until item 1 is hit.
void RunLowMemoryDialog();
// A dialog from the template for the screen's size, centred horizontally with its top at a
// third of the free height below the menu bar, shown and in front. The port and the
// last-error word are as they were; null when the dialog cannot be made.
DialogRef GetNewDialogCentered(int16_t id, void* storage, WindowRef behind);
// The user-item procedure that rings item 1 (the default button): a round rectangle with
// 16-pixel corners and a 3-pixel black pen, 4 pixels outside the item.
void DrawDefaultButtonRing(DialogRef dialog, int16_t item);
