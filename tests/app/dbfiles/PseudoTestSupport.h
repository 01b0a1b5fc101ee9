// What the pseudo resource tests share: a fixture that starts every test with a fresh manager
// and leaves no file object behind, FSSpecs of names in a temporary folder, and
// hand-built structure files.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Files.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Bytes.h"
#include "TempFolder.h"
#include "toolbox/core/StoredFields.h"

class CPseudoResFile;

namespace kzpseudotest {

constexpr OSType kCreator = 0x4B7A3036;       // 'Kz06'
constexpr OSType kStructureKind = 0x42415335; // 'BAS5'

constexpr ResType Code(const char (&c)[5]) {
    return FourCharCodeOf(c);
}

class PseudoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The FSSpec of a name in the test's folder (the file need not exist).
    FSSpec Spec(const std::string& name) const;
    std::string Path(const std::string& name) const { return folder.Path(name); }
    // Creates a new file and answers its object (null on failure).
    CPseudoResFile* CreateFile(const std::string& name);
    CPseudoResFile* OpenFile(const std::string& name, bool readOnly = false);

    kztest::TempFolder folder{"pseudo"};
};

// One resource of a hand-built file: its type, id, attribute bits kept on disk, date and the
// data as it stands in the file (already in the file's order).
struct HandResource {
    ResType type;
    int16_t id;
    uint16_t attributes;
    uint32_t date;
    kztest::Bytes data;
};

// A structure file written by hand from the layout: the new file's layout (page 0 at 4160, the
// map region at 4672), the resources' blocks from 5696 on, in the given order, then the map
// (type lists in order of first appearance) in its region, the bitmap marking the header,
// table, page, map and blocks. bigEndian chooses the order of every integer field.
kztest::Bytes BuildStructureFile(const std::vector<HandResource>& resources, bool bigEndian);

} // namespace kzpseudotest
