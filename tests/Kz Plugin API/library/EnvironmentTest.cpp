// The host environment queries through the recording host: what each sends, what it reads of
// the answer, and the last error it leaves.
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>

#include "LibraryTest.h"

namespace kztest {
namespace {

// A block's field by value: the packed fields may sit at any even address.
template <typename T> T Value(T v) {
    return v;
}

using EnvironmentTest = LibraryTest;

void AnswerStatus(intptr_t flags, uintptr_t handleWord) {
    kzfixture::Answer(56, [flags, handleWord](EngineBlock& b) {
        b.fParam1 = flags;
        b.fHandle = reinterpret_cast<PA_Handle>(handleWord);
        b.fError = 4001; // ignored: the queries report success
    });
}

TEST_F(EnvironmentTest, TheStatusFlagsAreReadFromTheirBits) {
    struct Row {
        const char* name;
        intptr_t flags;
        uintptr_t handleWord;
        uint8_t locked, compiled, client, server, web, mono, messages;
    };
    for (const Row& row : {
             Row{"nothing", 0, 0, 0, 0, 0, 0, 0, 1, 0},
             Row{"client", 1 << 26, 0, 0, 0, 1, 0, 0, 0, 0},
             Row{"server", 1 << 25, 0, 0, 0, 0, 1, 0, 0, 0},
             Row{"web and compiled", (1 << 24) | (1 << 27), 0, 0, 1, 0, 0, 1, 1, 0},
             Row{"messages", 1 << 28, 0, 0, 0, 0, 0, 0, 1, 1},
             Row{"locked", 0, uintptr_t{1} << 30, 1, 0, 0, 0, 0, 1, 0},
             Row{"neighbouring bits", (1 << 23) | (1 << 29), uintptr_t{1} << 29, 0, 0, 0, 0, 0, 1,
                 0},
         }) {
        AnswerStatus(row.flags, row.handleWord);
        EXPECT_EQ(PA_IsDatabaseLocked(), row.locked) << row.name;
        EXPECT_EQ(PA_IsCompiled(), row.compiled) << row.name;
        EXPECT_EQ(PA_IsKzClient(), row.client) << row.name;
        EXPECT_EQ(PA_IsKzServer(), row.server) << row.name;
        EXPECT_EQ(PA_IsWebProcess(), row.web) << row.name;
        EXPECT_EQ(PA_IsKzMono(), row.mono) << row.name;
        EXPECT_EQ(PA_GetMessagesStatus(), row.messages) << row.name;
        EXPECT_EQ(PA_GetLastError(), eER_NoErr) << row.name;
    }
    for (const EngineBlock& sent : CallsOf(56))
        EXPECT_EQ(Value(sent.fParam1), 0);
}

TEST_F(EnvironmentTest, TheFileNamesComeInTheUsersForm) {
    ServeConversions();
    kzfixture::Answer(56, [](EngineBlock& b) {
        std::memcpy(b.fName,
                    "\x05"
                    "Struc",
                    6);
        // A data file name whose length byte passes fString is cut to what fString holds.
        b.fString[0] = 200;
        std::memset(b.fString + 1, 'd', sizeof b.fString - 1);
    });
    PA_UsePStrings();
    char structure[256] = {};
    PA_GetStructureName(structure);
    EXPECT_EQ(std::string(structure, 6), "\x05"
                                         "Struc");
    PA_UseCStrings();
    char data[256] = {};
    PA_GetDataName(data);
    EXPECT_EQ(std::string(data), std::string(81, 'd'));
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(EnvironmentTest, TheThermometerRectIsSentTopLeftBottomRightAndKeepsTheHostsError) {
    kzfixture::Answer(121, [](EngineBlock& b) { b.fError = 4002; });
    PA_SetThermometerRect(PA_Rect{10, -20, 300, 400});
    const EngineBlock sent = CallsOf(121).at(0);
    EXPECT_EQ(Value(sent.fParam1), 10);
    EXPECT_EQ(Value(sent.fParam2), -20);
    EXPECT_EQ(Value(sent.fParam3), 300);
    EXPECT_EQ(Value(sent.fParam4), 400);
    EXPECT_EQ(PA_GetLastError(), 4002);
}

TEST_F(EnvironmentTest, SettingsAreSentInParam1) {
    kzfixture::Answer(57, [](EngineBlock&) {});
    kzfixture::Answer(179, [](EngineBlock&) {});
    kzfixture::Answer(257, [](EngineBlock&) {});
    PA_SetMessagesStatus(static_cast<char>(-1));
    PA_ShowHideToolBar(2);
    PA_SetTipsEnabled(1);
    EXPECT_EQ(Value(CallsOf(57).at(0).fParam1), -1);
    EXPECT_EQ(Value(CallsOf(179).at(0).fParam1), 2);
    EXPECT_EQ(Value(CallsOf(257).at(0).fParam1), 1);
    // Unserved or not, these report success.
    PA_QuitKz();
    EXPECT_EQ(CallsOf(136).size(), 1u);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(EnvironmentTest, PackagesAreFoundAndDescribedThroughTheNonNullPointers) {
    ServeConversions();
    kzfixture::Answer(64, [](EngineBlock& b) { b.fParam2 = b.fParam1 == 15004 ? 0x10003 : 0; });
    EXPECT_EQ(PA_FindPackage(15004), 3);
    EXPECT_EQ(PA_FindPackage(1), 0);
    EXPECT_EQ(Value(CallsOf(64).at(0).fParam2), 0);

    int dataSlot = 0;
    kzfixture::Answer(169, [&dataSlot](EngineBlock& b) {
        EXPECT_EQ(Value(b.fParam1), 2);
        b.fParam1 = 0x15004;
        b.fParam2 = 0x1234;
        b.fParam4 = 0x10007;
        b.fHandle = reinterpret_cast<PA_Handle>(&dataSlot);
        std::memcpy(b.fName,
                    "\x04"
                    "Pack",
                    5);
    });
    int16_t id = 0, resfile = 0;
    void* proc = nullptr;
    void* data = nullptr;
    char name[256] = {};
    PA_PackageInfo(2, &id, &proc, &data, &resfile, name);
    EXPECT_EQ(id, 0x5004);
    EXPECT_EQ(proc, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(data, &dataSlot);
    EXPECT_EQ(resfile, 7);
    EXPECT_EQ(std::string(name), "Pack");
    // Every pointer null: the name is still written.
    char only[256] = {};
    PA_PackageInfo(2, nullptr, nullptr, nullptr, nullptr, only);
    EXPECT_EQ(std::string(only), "Pack");
}

TEST_F(EnvironmentTest, ThePreferencesFolderIsConvertedFromTheZeroTerminatedPathTheHostWrote) {
    ServeConversions();
    kzfixture::Answer(115, [](EngineBlock& b) {
        if (b.fParam2 != 0x50415448) {
            std::memcpy(b.fName,
                        "\x05"
                        "Prefs",
                        6);
            return;
        }
        EXPECT_EQ(Value(b.fParam4), 255);
        // The host fills the whole buffer: the path read back ends inside it.
        std::memset(reinterpret_cast<char*>(b.fParam3), 'p', 255);
    });
    PA_UsePStrings();
    char folder[256] = {};
    PA_GetKzPreferencesFolder(folder);
    EXPECT_EQ(static_cast<uint8_t>(folder[0]), 255);
    EXPECT_EQ(std::string(folder + 1, 255), std::string(255, 'p'));
    char file[256] = {};
    PA_GetKzPreferencesFilename(file);
    EXPECT_EQ(std::string(file, 6), "\x05"
                                    "Prefs");
    EXPECT_EQ(Value(CallsOf(115).at(1).fParam2), 0);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(EnvironmentTest, FolderToolBarTipsPlatformAndCenturyAreReadFromTheirFields) {
    ServeConversions();
    kzfixture::Answer(427, [](EngineBlock& b) {
        std::memcpy(b.fName,
                    "\x03"
                    "dir",
                    4);
    });
    kzfixture::Answer(178, [](EngineBlock& b) {
        b.fParam1 = 0x101;
        b.fParam2 = 0x10024;
    });
    kzfixture::Answer(256, [](EngineBlock& b) { b.fParam1 = 0x201; });
    kzfixture::Answer(164, [](EngineBlock& b) { b.fParam1 = ePI_MacTheme; });
    kzfixture::Answer(531, [](EngineBlock& b) {
        b.fParam1 = 30;
        b.fParam2 = 19;
    });
    kzfixture::Answer(334, [](EngineBlock& b) { b.fParam1 = b.fManyToOne ? 0x10009 : 0; });
    char folder[256] = {};
    PA_GetKzfolder(folder, PA_FolderKind::eFK_ExtrasFolder, 1);
    EXPECT_EQ(std::string(folder), "dir");
    const EngineBlock asked = CallsOf(427).at(0);
    EXPECT_EQ(Value(asked.fParam1), 2);
    EXPECT_EQ(Value(asked.fParam2), 1);
    EXPECT_EQ(Value(asked.fParam3), 0x474B7A46);
    uint8_t shown = 0;
    int16_t height = 0;
    PA_GetToolBarInfo(&shown, &height);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(height, 0x24);
    PA_GetToolBarInfo(nullptr, nullptr);
    EXPECT_EQ(PA_GetTipsEnabled(), 1);
    EXPECT_EQ(PA_GetPlatformInterface(), ePI_MacTheme);
    int32_t pivot = 0, century = 0;
    PA_GetCenturyInfo(&pivot, &century);
    EXPECT_EQ(pivot, 30);
    EXPECT_EQ(century, 19);
    EXPECT_EQ(PA_OpenKzPreferencesMacResFile(), 9);
    PA_CloseKzPreferences();
    EXPECT_EQ(+CallsOf(334).at(1).fManyToOne, 0);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(EnvironmentTest, UnservedQueriesLeaveTheClearedBlocksAnswer) {
    ServeConversions();
    char log[256] = {'x'};
    PA_GetLogName(log);
    EXPECT_EQ(std::string(log), "");
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(PA_GetKzWinMacOSGlobals(), nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
    EXPECT_EQ(PA_GetKzHInstance(), 0);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(EnvironmentTest, TheFreeStackCheckKeepsTheHostsError) {
    kzfixture::Answer(255, [](EngineBlock& b) {
        b.fParam2 = 5000;
        if (b.fParam1 > b.fParam2) b.fError = eER_StackIsFull;
    });
    EXPECT_EQ(PA_CheckFreeStack(100), 5000);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(PA_CheckFreeStack(6000), 5000);
    EXPECT_EQ(PA_GetLastError(), eER_StackIsFull);
}

long FirstGrowZone(long) {
    return 1;
}
long SecondGrowZone(long) {
    return 2;
}

TEST_F(EnvironmentTest, TheGrowZoneProcedureIsExchangedInTheHostsCell) {
    PA_GrowZoneProcPtr cell = nullptr;
    kzfixture::Answer(69, [&cell](EngineBlock& b) {
        if (b.fParam1 == kPA_MachCodeTag) b.fHandle = reinterpret_cast<PA_Handle>(&cell);
    });
    EXPECT_EQ(PA_SetGrowZone(FirstGrowZone), nullptr);
    EXPECT_EQ(cell, &FirstGrowZone);
    EXPECT_EQ(PA_SetGrowZone(SecondGrowZone), &FirstGrowZone);
    EXPECT_EQ(cell, &SecondGrowZone);
    // A host that hands out no cell changes nothing.
    sBinaryFormat = 0x54564543; // 'TVEC'
    EXPECT_EQ(PA_SetGrowZone(FirstGrowZone), nullptr);
    EXPECT_EQ(cell, &SecondGrowZone);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(EnvironmentTest, MethodNamesBecomeArraysOrAreFreed) {
    ServeHandles();
    const int32_t count = 3;
    auto answer = [count](EngineBlock& b) {
        b.fHandle = reinterpret_cast<PA_Handle>(NewHandle(40));
        b.fParam1 = reinterpret_cast<intptr_t>(NewHandle(8));
        b.fParam2 = count;
        b.fError = 4003;
    };
    kzfixture::Answer(442, answer);
    PA_Variable names{}, ids{};
    PA_MethodNames(&names, &ids);
    EXPECT_EQ(names.fType, eVK_ArrayString);
    EXPECT_EQ(Value(names.uValue.fArray.fNbElements), count);
    EXPECT_EQ(+names.uValue.fArray.fCurrent, 1);
    EXPECT_EQ(kzpa::LiveHandleSize(names.uValue.fArray.fData), 40);
    EXPECT_EQ(ids.fType, eVK_ArrayInteger);
    EXPECT_EQ(kzpa::LiveHandleSize(ids.uValue.fArray.fData), 8);
    EXPECT_EQ(PA_GetLastError(), 4003);
    DisposeHandle(reinterpret_cast<Handle>(names.uValue.fArray.fData));
    DisposeHandle(reinterpret_cast<Handle>(ids.uValue.fArray.fData));

    // Both null: both handles the host answered are freed.
    kzfixture::Reset();
    ServeHandles();
    kzfixture::Answer(442, answer);
    PA_MethodNames(nullptr, nullptr);
    const std::vector<EngineBlock> frees = CallsOf(434);
    ASSERT_EQ(frees.size(), 2u);
    for (const EngineBlock& free : frees) {
        EXPECT_EQ(Value(free.fParam1), 2);
        EXPECT_EQ(kzpa::LiveHandleSize(free.fHandle), -1);
    }
    EXPECT_EQ(PA_GetLastError(), 4003);
}

} // namespace
} // namespace kztest
