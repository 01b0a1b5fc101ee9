// The scheduler settings resource 'schd': hand-written 26-byte big-endian records read and
// written through the structure's resources.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include "Bytes.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureServices.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

// Checks how scheduler settings pass between their stored record and the three values the
// scheduler uses. The fixture makes a fresh structure file for a test, Store and Stored put raw
// bytes into it and take them out, and the tests call LoadSchedulerSettings and
// SaveSchedulerSettings in between. A record keeps sleeps in whole ticks while the loaded values
// count 1/256 ticks, so a stored 0010 is 16 ticks and loads as 4096. The fourth word decides
// whether the stored values or those of a preset count.
struct Expected {
    // The minimum comes before the maximum here, the reverse of their order in the record.
    int16_t interval, minSleep, maxSleep;
};

class SchedulerSettingsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        InstallStorageStructureServices();
        CreatePseudoResManager();
        FSSpec spec;
        // The file is made next: fnfErr is expected
        (void)MakeFSSpecFromPath(folder.Colon("structure").c_str(), &spec, false);
        ref = PseudoCreateResFile(&spec, kCreator, kStructureKind);
        ASSERT_GT(ref, 0) << gPseudoLastError;
    }
    void TearDown() override {
        // A test may have closed the file already, so it is closed here only if it is still found.
        if (PseudoFindResFile(ref)) PseudoCloseResFile(ref, false);
        RemoveStorageStructureServices();
        ShellTest::TearDown();
    }
    // Replaces the record. The old one is removed and its handle disposed first, so that two
    // resources never share the type and id. The new handle is not disposed here, as it now
    // belongs to the file.
    void Store(const Bytes& bytes, int16_t id = 1) {
        if (Handle old = PseudoGet1Resource(kSchedulerSettingsType, id)) {
            PseudoRemoveResource(old);
            DisposeHandle(old);
        }
        PseudoAddResource(kztest::NewHandleWith(bytes), kSchedulerSettingsType, id);
        ASSERT_EQ(noErr, gPseudoLastError);
    }
    // Returns the raw bytes, so a test can check the layout without going through the loader.
    Bytes Stored(int16_t id = 1) {
        return kztest::HandleBytes(PseudoGet1Resource(kSchedulerSettingsType, id));
    }
    static constexpr OSType kCreator = 0x4B7A3036; // 'Kz06'
    static constexpr OSType kStructureKind = 0x42415335;
    kztest::TempFolder folder{"schd"};
    int16_t ref = 0;
};

// Hand-written records: interval, maximum and minimum sleep in ticks, preset + 1, 18 zeros.
const char* const kZeros18 = "0000 0000 0000 0000 0000 0000 0000 0000 0000";

// One stored record and the values it has to load as.
struct ReadCase {
    const char* name;
    std::string hex;
    Expected expected;
};

TEST_F(SchedulerSettingsTest, RecordsAreReadByTheirPresetOrTheirValues) {
    // The fourth word is the preset number plus 1: 2 means preset 1, and 4 means custom, where the
    // stored values count. With 0 there, as in the older records, the values themselves decide: 0,
    // 8, 0 loads as preset 1, while 3, 2, 1 stays custom. The interval stops at 60, so 0046, which
    // is 70, loads as 60. Sleeps stop at 127 ticks, or 32512, because 128 times 256 no longer fits
    // in 16 signed bits.
    const ReadCase cases[] = {
        {"preset 0", std::string("0000 0010 0001 0001") + kZeros18, {0, 256, 4096}},
        {"preset 1", std::string("0000 0001 0000 0002") + kZeros18, {0, 0, 256}},
        {"preset 2", std::string("0005 0001 0000 0003") + kZeros18, {5, 0, 256}},
        // A preset number overrides whatever values are stored.
        {"preset 1 over values", std::string("0030 0020 0010 0002") + kZeros18, {0, 0, 256}},
        {"custom", std::string("000A 0004 0002 0004") + kZeros18, {10, 512, 1024}},
        {"custom interval clamped", std::string("0046 0004 0002 0004") + kZeros18, {60, 512, 1024}},
        {"older preset 1", std::string("0000 0008 0000 0000") + kZeros18, {0, 0, 256}},
        {"older preset 0", std::string("0000 0010 0001 0000") + kZeros18, {0, 256, 4096}},
        {"older custom", std::string("0003 0002 0001 0000") + kZeros18, {3, 256, 512}},
        // A sleep too long for its 1/256 form is taken as 127 ticks.
        {"sleep clamped", std::string("0000 00C8 0080 0004") + kZeros18, {0, 32512, 32512}},
        // Only the first 8 bytes are read.
        {"short tail", "0001 0002 0001 0004", {1, 256, 512}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Store(Hex(c.hex));
        // Started at -1, which no case expects, so a value the loader left unset would show.
        int16_t interval = -1, minSleep = -1, maxSleep = -1;
        EXPECT_EQ(noErr, LoadSchedulerSettings(1, &interval, &minSleep, &maxSleep));
        EXPECT_EQ(c.expected.interval, interval);
        EXPECT_EQ(c.expected.minSleep, minSleep);
        EXPECT_EQ(c.expected.maxSleep, maxSleep);
    }
}

TEST_F(SchedulerSettingsTest, AMissingOrShortRecordGivesPreset1) {
    // The empty string has to come first: it stores nothing, and the id is only free until the
    // next round has stored a record.
    for (const char* hex : {"", "0005 0001 0000", "0005"}) {
        SCOPED_TRACE(hex);
        if (*hex) {
            Store(Hex(hex));
        }
        int16_t interval = -1, minSleep = -1, maxSleep = -1;
        // The error is reported, yet the three values are still filled in, so a caller that
        // ignores the error gets preset 1.
        EXPECT_EQ(kPseudoErrMissing, LoadSchedulerSettings(1, &interval, &minSleep, &maxSleep));
        EXPECT_EQ(0, interval);
        EXPECT_EQ(0, minSleep);
        EXPECT_EQ(256, maxSleep);
    }
    // Without an open structure file nothing is found.
    PseudoCloseResFile(ref, false);
    int16_t interval = -1, minSleep = -1, maxSleep = -1;
    EXPECT_EQ(kPseudoErrMissing, LoadSchedulerSettings(1, &interval, &minSleep, &maxSleep));
    EXPECT_EQ(256, maxSleep);
}

struct WriteCase {
    const char* name;
    Expected values;
    std::string hex;
};

TEST_F(SchedulerSettingsTest, RecordsAreWrittenWithTheirPresetNumber) {
    // Saving looks the three values up among the presets and writes the number found plus 1, or 4
    // when none fits. The values 0, 0, 2048 are written with 4, so they load again as 2048; with a
    // 0 there they would turn into preset 1 and 256.
    const WriteCase cases[] = {
        {"preset 0", {0, 256, 4096}, std::string("0000 0010 0001 0001") + kZeros18},
        {"preset 1", {0, 0, 256}, std::string("0000 0001 0000 0002") + kZeros18},
        {"preset 2", {5, 0, 256}, std::string("0005 0001 0000 0003") + kZeros18},
        {"custom", {10, 512, 1024}, std::string("000A 0004 0002 0004") + kZeros18},
        // The older preset 1 is custom today.
        {"older preset 1", {0, 0, 2048}, std::string("0000 0008 0000 0004") + kZeros18},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(noErr, SaveSchedulerSettings(-5, c.values.interval, c.values.minSleep,
                                               c.values.maxSleep)); // ids below 0 mean 1
        // Both sides go through ToHex, so a mismatch prints as readable hex and the blanks in the
        // written case don't matter.
        EXPECT_EQ(kztest::ToHex(Hex(c.hex)), kztest::ToHex(Stored(1)));
        int16_t interval = -1, minSleep = -1, maxSleep = -1;
        EXPECT_EQ(noErr, LoadSchedulerSettings(1, &interval, &minSleep, &maxSleep));
        EXPECT_EQ(c.values.interval, interval);
        EXPECT_EQ(c.values.minSleep, minSleep);
        EXPECT_EQ(c.values.maxSleep, maxSleep);
    }
}

TEST_F(SchedulerSettingsTest, ARecordOfAnotherSizeIsRewrittenAt26Bytes) {
    // Only 6 bytes, too short to load; saving must lengthen it and not just overwrite its start.
    Store(Hex("0005 0001 0000"));
    ASSERT_EQ(noErr, SaveSchedulerSettings(1, 5, 0, 256));
    EXPECT_EQ(kztest::ToHex(Hex(std::string("0005 0001 0000 0003") + kZeros18)),
              kztest::ToHex(Stored(1)));
}

TEST_F(SchedulerSettingsTest, PresetsAndTheirLookUp) {
    SchedulerPreset p{};
    ASSERT_TRUE(GetSchedulerPreset(0, &p));
    EXPECT_EQ(4096, p.maxSleep);
    // The presets are 0 to 2, so 3 and -1 lie just outside at either end.
    EXPECT_FALSE(GetSchedulerPreset(3, &p));
    EXPECT_FALSE(GetSchedulerPreset(-1, &p));
    EXPECT_EQ(0, FindSchedulerPreset(0, 256, 4096));
    // All three values have to match: presets 1 and 2 differ in the interval alone, 0 against 5.
    EXPECT_EQ(1, FindSchedulerPreset(0, 0, 256));
    EXPECT_EQ(2, FindSchedulerPreset(5, 0, 256));
    EXPECT_EQ(kSchedulerPresetCustom, FindSchedulerPreset(0, 0, 2048));
}

} // namespace
