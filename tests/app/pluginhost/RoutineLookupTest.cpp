// Plug-in routines are found by name through the routine name index (or a scan when it cannot
// be had) and by their encoded references; a routine whose name begins with the at sign is
// reachable only encoded; what a routine token stores depends on its plug-in's identifier.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <string>

#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "language/FieldTokens.h"
#include "language/LanguageNames.h"
#include "language/MethodLookup.h"
#include "pluginhost/PluginTables.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kztest::PStr;

// A 5-byte or 7-byte encoded routine reference.
PStr Encoded(int16_t identifier, int16_t index, int moduleNumber = -100) {
    PStr p("");
    p.buf[0] = moduleNumber == -100 ? 5 : 7;
    p.buf[1] = 2;
    Store16BE(p.buf + 2, static_cast<uint16_t>(identifier));
    Store16BE(p.buf + 4, static_cast<uint16_t>(index));
    if (moduleNumber != -100) Store16BE(p.buf + 6, static_cast<uint16_t>(moduleNumber));
    return p;
}

class RoutineLookupTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        InstallPluginTables();
        InstallMethodNameLookups();
        // Plug-in 1 (identifier 12000, key 7) owns routines 1 to 3; plug-in 2 (identifier
        // 15000) routines 4 and 5; plug-in 3 (identifier 12000 again, key 9) routine 6.
        AddPluginModule(7);
        AddPluginModule(9);
        ASSERT_EQ(1, AddPluginEntry({12000, 7, 0}));
        ASSERT_EQ(2, AddPluginEntry({15000, -1, 3}));
        ASSERT_EQ(3, AddPluginEntry({12000, 9, 5}));
        AddExternalRoutine(PStr("Grid Set"), 1);
        AddExternalRoutine(PStr("@Grid Hidden"), 1);
        AddExternalRoutine(PStr("Grid Get"), 1);
        AddExternalRoutine(PStr("Plan Open"), 2);
        AddExternalRoutine(PStr(""), 2);
        AddExternalRoutine(PStr("Grid Other"), 3);
    }
    void TearDown() override {
        SetLanguageNameLookups(nullptr);
        RemovePluginTables();
        ShellTest::TearDown();
    }
};

struct NameRow {
    const char* name;
    bool upperCase;
    int16_t routine;
};

const NameRow kNameRows[] = {
    {"Grid Set", false, 1},   {"grid get", false, 3},     {"Plan Open", false, 4},
    {"Grid Other", false, 6}, {"@Grid Hidden", false, 0}, {"Grid Hidden", false, 0},
    {"", false, 0},           {"Nothing", false, 0},      {"GRID SET", true, 1},
};

TEST_F(RoutineLookupTest, NamesAreFoundThroughTheIndexAndByScanning) {
    for (bool indexed : {true, false}) {
        for (const NameRow& row : kNameRows) {
            // Without memory for the index the lookup scans.
            if (!indexed) {
                ReleaseRoutineNameIndex();
                kzplat::FailStep(kzplat::StepKind::Allocation, 1);
            }
            EXPECT_EQ(row.routine, ResolveExternalRoutine(PStr(row.name), row.upperCase))
                << row.name << (indexed ? " indexed" : " scanned");
            kzplat::FailStep(kzplat::StepKind::Allocation, 0);
            EXPECT_EQ(indexed, HasRoutineNameIndex()) << row.name;
        }
    }
}

TEST_F(RoutineLookupTest, AnIndexOverAnOlderTableIsNotUsed) {
    EXPECT_EQ(1, ResolveExternalRoutine(PStr("Grid Set"), false));
    ASSERT_TRUE(HasRoutineNameIndex());
    AddExternalRoutine(PStr("Late Routine"), 3);
    EXPECT_FALSE(HasRoutineNameIndex());
    EXPECT_EQ(7, ResolveExternalRoutine(PStr("Late Routine"), false));
    ClearPluginTables();
    EXPECT_EQ(0, ResolveExternalRoutine(PStr("Grid Set"), false));
}

struct EncodedRow {
    const char* name;
    int16_t identifier;
    int16_t index;
    int module; // -100: the 5-byte form
    int16_t routine;
};

const EncodedRow kEncodedRows[] = {
    // The 5-byte form takes the last plug-in with the identifier.
    {"LastPluginOfTheIdentifier", 12000, 1, -100, 6},
    {"AtSignRoutineOnlyEncoded", 12000, 2, 0, 2},
    {"ModuleKeyChoosesThePlugin", 12000, 3, 0, 3},
    {"SecondModule", 12000, 1, 1, 6},
    // No module: the key -1, which plug-in 2 carries, not plug-in 1 or 3.
    {"NoModuleMeansKeyMinusOne", 12000, 1, -1, 0},
    {"ModuleOutsideTheTable", 12000, 1, 5, 0},
    {"OtherPlugin", 15000, 1, -100, 4},
    {"RoutineOfAnotherPlugin", 15000, 3, -100, 0},
    {"UnknownIdentifier", 11000, 1, -100, 0},
    {"IndexZero", 12000, 0, 0, 0},
    // Indexes that lead outside the routine table are refused before any entry is read.
    {"IndexPastTheTable", 12000, 100, 0, 0},
    {"NegativeIndex", 15000, -10, -100, 0},
    {"MostNegativeIndex", 15000, -32768, -100, 0},
    {"LargestIndex", 12000, 32767, 1, 0},
};

TEST_F(RoutineLookupTest, EncodedReferencesNameTheirPluginsRoutine) {
    for (const EncodedRow& row : kEncodedRows)
        EXPECT_EQ(row.routine,
                  ResolveExternalRoutine(Encoded(row.identifier, row.index, row.module), false))
            << row.name;
}

struct ReferenceRow {
    int16_t identifier;
    bool encoded;
};

TEST_F(RoutineLookupTest, RoutinesOfNumberedPluginsAreStoredByNumber) {
    const ReferenceRow rows[] = {{9999, false}, {10000, true}, {14999, true}, {15000, false}};
    for (const ReferenceRow& row : rows) {
        ClearPluginTables();
        const int16_t plugin = AddPluginEntry({row.identifier, -1, 0});
        AddExternalRoutine(PStr("First"), plugin);
        AddExternalRoutine(PStr("A Routine Whose Name Runs Past Thirty-One"), plugin);
        Str255 stored;
        RoutineReferenceName(stored, 2);
        if (row.encoded) {
            EXPECT_EQ(kztest::PascalText(Encoded(row.identifier, 2)), kztest::PascalText(stored))
                << row.identifier;
        } else {
            EXPECT_EQ("A Routine Whose Name Runs Past ", kztest::PascalText(stored))
                << row.identifier;
        }
        // Either form finds the routine again.
        EXPECT_EQ(1, ResolveExternalRoutine(
                         row.encoded ? Encoded(row.identifier, 1) : PStr("First"), false))
            << row.identifier;
    }
    Str255 none = {3, 'x', 'y', 'z'};
    RoutineReferenceName(none, 9);
    EXPECT_EQ(0, none[0]);
}

} // namespace
