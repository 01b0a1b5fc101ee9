// The maintenance settings record: its 26 stored bytes against hand-written goldens, and its
// loading at start from the preferences file, with the Shift key's built-in defaults.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/Test.h>

#include <kzmac/Resources.h>

#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "PreferencesTestSupport.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/SpecialFolders.h"
#include "maintenance/ToolsSettings.h"
#include "toolbox/core/StoredFields.h"

using kztest::Bytes;
using kztest::Hex;

namespace {

// Compares field by field, since the memory of a struct may hold padding that differs between
// equal records. A field added to the record has to be added here as well.
bool Same(const ToolsSettings& a, const ToolsSettings& b) {
    if (a.stamp != b.stamp || a.checkStructureAtOpen != b.checkStructureAtOpen ||
        a.errorLimit != b.errorLimit)
        return false;
    for (int i = 0; i < kToolsReservedWords; ++i)
        if (a.reserved[i] != b.reserved[i]) return false;
    return true;
}

// The stored record has no padding: 2 + 4 + 4 + 4 × 4 = 26 bytes, each number with its high byte
// first. In the last row 100000 is 00 01 86 A0 and -2 is FF FF FF FE, so swapped bytes or a lost
// sign would show.
TEST(ToolsSettingsRecord, GoldenBytes) {
    struct Case {
        const char* what;
        const char* hex;
        ToolsSettings settings;
    } const cases[] = {
        {"the built-in defaults",
         "06 52  00 00 00 01  00 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         ToolsSettings{}},
        {"the check at every opening, stop after 3 errors",
         "06 52  00 00 00 02  00 00 00 03  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         ToolsSettings{0x0652, 2, 3, {0, 0, 0, 0}}},
        {"every field its own bytes, big-endian",
         "AB CD  80 00 00 01  00 01 86 A0  00 00 00 01 FF FF FF FE 12 34 56 78 7F FF FF FF",
         ToolsSettings{0xABCD, INT32_MIN + 1, 100000, {1, -2, 0x12345678, INT32_MAX}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes golden = Hex(c.hex);
        // The loader gets a pointer without a length, so the size is made certain before it reads.
        ASSERT_EQ(golden.size(), size_t(kToolsSettingsSize));
        ToolsSettings loaded;
        // The first row expects 0, which is also the default. Without this value a loader that
        // skipped the field would pass.
        loaded.errorLimit = -99;
        LoadToolsSettingsRecord(golden.data(), &loaded);
        EXPECT_TRUE(Same(loaded, c.settings));
        // The filler 0xEE occurs in none of the goldens, so a byte that storing leaves unwritten
        // shows up.
        Bytes stored(kToolsSettingsSize, 0xEE);
        StoreToolsSettingsRecord(c.settings, stored.data());
        EXPECT_EQ(stored, golden);
    }
}

} // namespace

namespace {

constexpr ResType kOther = 0x4F544852; // 'OTHR'

// The record as the start-up finds it before loading: changed earlier in the run.
ToolsSettings Earlier() {
    // The check starts at 2, not at its default of 1, so that a load which puts it back to 1 can
    // be seen.
    return ToolsSettings{0x1111, 2, 7, {1, 2, 3, 4}};
}

class LoadingToolsSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kzstoragetest::OpenApplicationResources());
        fRoot = std::make_unique<kztest::TempFolder>("kz-tools");
    }
    std::unique_ptr<kztest::TempFolder> fRoot;
};

TEST_F(LoadingToolsSettings, FromThePreferencesFile) {
    // The last reserved word is not zero here, which shows that reserved words are read from the
    // file and not reset.
    const Bytes stored =
        Hex("06 52  00 00 00 02  00 00 00 03  00 00 00 00 00 00 00 00 00 00 00 00 00 09 00 00");
    ToolsSettings kept = Earlier();
    // Without a usable record, loading changes this one field to 1 and leaves the others as they
    // were earlier in the run: stamp 0x1111, limit 7 and the reserved words 1 to 4.
    kept.checkStructureAtOpen = 1;
    const ToolsSettings read{0x0652, 2, 3, {0, 0, 0, 0x00090000}};
    // A row's file flag counts only when its folder flag is set. The rows show that type and id
    // must both match, that a resource of 25 bytes is refused as a whole and not read in part, and
    // that Shift wins over a good record.
    struct Case {
        const char* what;
        bool folder, file;
        std::vector<kzmaintenancetest::PrefResource> resources;
        bool shift;
        ToolsSettings expected;
    } const cases[] = {
        {"no application data folder", false, false, {}, false, kept},
        {"no preferences file", true, false, {}, false, kept},
        {"no 'TOOL' 128",
         true,
         true,
         {{kOther, 128, stored}, {kToolsSettingsType, 129, stored}},
         false,
         kept},
        {"a 'TOOL' 128 shorter than the record",
         true,
         true,
         {{kToolsSettingsType, 128, Bytes(stored.begin(), stored.end() - 1)}},
         false,
         kept},
        {"the record", true, true, {{kToolsSettingsType, 128, stored}}, false, read},
        {"a longer resource: its first 26 bytes",
         true,
         true,
         {{kToolsSettingsType, 128,
           [&] {
               // Gives 27 bytes, of which the last must be ignored.
               Bytes b = stored;
               b.push_back(0x55);
               return b;
           }()}},
         false,
         read},
        {"the Shift key held: the built-in defaults",
         true,
         true,
         {{kToolsSettingsType, 128, stored}},
         true,
         ToolsSettings{}},
    };
    // Each row gets a root folder of its own, so no row can find the preferences file of another.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSpecialFolders(); // the application data folder is found once per run
        const std::string root = fRoot->Path(std::to_string(++n));
        if (c.folder) {
            const std::string folder = kzmaintenancetest::MakeAppDataFolder(root);
            if (c.file) {
                ASSERT_TRUE(kzmaintenancetest::WritePrefsFile(folder, c.resources));
            }
        } else {
            kzmaintenancetest::MakeNoAppDataFolder(root);
        }
        EventRecord keys{};
        // The null event brings the state of the modifier keys, so it has to be posted before the
        // settings are loaded. Rows without Shift post one too, with no keys held.
        keys.what = nullEvent;
        keys.when = TickCount();
        keys.modifiers = c.shift ? shiftKey : 0;
        kzplat::PostEvent(keys);
        // Loading opens the preferences file, so the current resource file is noted first to show
        // that it is put back.
        const short current = CurResFile();
        // The global is shared by all rows and is set again for each, so that no row sees what the
        // one before it loaded.
        gToolsSettings = Earlier();
        LoadToolsSettings();
        EXPECT_TRUE(Same(gToolsSettings, c.expected))
            << gToolsSettings.stamp << " " << gToolsSettings.checkStructureAtOpen << " "
            << gToolsSettings.errorLimit << " " << gToolsSettings.reserved[2] << " "
            << gToolsSettings.reserved[3];
        EXPECT_EQ(CurResFile(), current) << "the current resource file is kept";
    }
}

} // namespace
