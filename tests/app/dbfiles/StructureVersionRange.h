// Writes the version range ('VEKz', 128) into a structure's companion resource file, as an older
// or newer release of the application would have left it. Shared by the tests of the structure
// open and of the application's database opening.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include "dbfiles/DatabasePaths.h"
#include "dbfiles/StructureOpen.h"
#include <kzmac/StoredFields.h>

namespace kzdbtest {

inline void SetStructureVersionRange(const FSSpec& structure, uint16_t first, uint16_t last) {
    const int16_t saved = CurResFile();
    const int16_t ref = OpenStructureResourceFile(structure, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    UseResFile(ref);
    Handle h = NewHandle(4);
    Store16BE(reinterpret_cast<uint8_t*>(*h), first);
    Store16BE(reinterpret_cast<uint8_t*>(*h) + 2, last);
    unsigned char empty[1] = {0};
    AddResource(h, kVersionRangeType, kVersionRangeId, empty);
    EXPECT_EQ(ResError(), noErr);
    UpdateResFile(ref);
    CloseResFile(ref);
    UseResFile(saved);
}

} // namespace kzdbtest
