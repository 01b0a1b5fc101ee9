// The application's one cursor object: frames ask it for the cursor of their cursor id.
#pragma once

#include <kzmac/QDCursors.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

// The id the object starts with; applying it shows the watch.
constexpr int32_t kCursorIdStart = -2;
// Stored without changing the cursor on screen.
constexpr int32_t kCursorIdUnchanged = -1;
constexpr int32_t kCursorIdArrow = 0;
// Ids 1 to 4 are the system's cursors (I-beam, cross, plus, watch).
constexpr int32_t kCursorIdLastSystem = 4;
// The framework's split cursors, 'CURS' resources of the application.
constexpr int32_t kCursorIdSplitColumns = 9010;
constexpr int32_t kCursorIdSplitRows = 9011;

class VCursor : public VObject {
public:
    VCursor();
    ~VCursor() override;
    VCursor(const VCursor&) = delete;
    VCursor& operator=(const VCursor&) = delete;

    void SetCursor(int32_t id);
    int32_t GetCursorId() const { return fCursorId; }
    // Shows the cursor of the current id.
    void Apply();

private:
    int32_t fCursorId = kCursorIdStart;
    uint8_t fUnused = 0;
    CursHandle fCursorHandle = nullptr;
};

// The one cursor object, between the toolbox's start-up and shut-down.
extern VCursor* gCursor;
