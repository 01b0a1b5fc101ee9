// The process records as database access sees them: tokens, their propagation by kind, the
// first process's token for the cache process and the index builder; and the value streams'
// memory that the shell gives the database files.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <iterator>
#include <string>

#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "access/AccessServices.h"
#include "access/CurrentRecords.h"
#include "access/PasswordTables.h"
#include "access/VSecurityProvider.h"
#include "access/VSecurityToken.h"
#include "dbfiles/DbFilesServices.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ConfirmMessages.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/AccessProcesses.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "toolbox/core/Ref32.h"

namespace {

using kztest::PStr;
using kztest::ShellTest;

class AccessProcessesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        InstallAccessProcessServices();
        InstallShellDbFilesServices();
    }
    void TearDown() override {
        ShellTest::TearDown();
        RemoveShellDbFilesServices();
        RemoveAccessProcessServices();
    }
    // A process that stays until the test ends.
    int16_t Park(const char* name) {
        return kztest::StartScriptedProcess(name, [] {
            YieldNow();
            return true;
        });
    }
};

TEST_F(AccessProcessesTest, TheAccessLayerSeesTheProcessRecords) {
    IAccessProcessServices& processes = AccessProcessServices();
    EXPECT_FALSE(processes.HasCurrentProcess());
    EXPECT_EQ(nullptr, processes.FirstProcessToken());
    EXPECT_FALSE(processes.InstallProcessToken(nullptr, false)) << "no running process";
    AppState().databaseOpen = true;
    EXPECT_TRUE(processes.StructureIsOpen());
    AppState().databaseOpen = false;
    EXPECT_FALSE(processes.StructureIsOpen());

    const int16_t first = Park("first");
    const int16_t second = Park("second");
    const int16_t third = Park("third");
    ASSERT_EQ(1, first);
    taskuser* one = GetLiveProcessRecord(first);
    taskuser* two = GetLiveProcessRecord(second);
    taskuser* three = GetLiveProcessRecord(third);
    SetProcessKind(second, 2);
    SetProcessKind(third, -10);
    auto* token = new VSecurityToken_Kz(3, nullptr);

    // As if the first process ran: its token, propagated to the kinds that take it.
    gCurrentProcessRecord = one;
    EXPECT_TRUE(processes.HasCurrentProcess());
    EXPECT_TRUE(processes.InstallProcessToken(token, true));
    gCurrentProcessRecord = nullptr;
    EXPECT_EQ(token, one->securityToken);
    EXPECT_EQ(token, two->securityToken);
    EXPECT_EQ(nullptr, three->securityToken);
    EXPECT_EQ(token, processes.FirstProcessToken());
    EXPECT_EQ(3, token->GetRefCount());

    // The cache process and the index builder take the first process's token.
    const int16_t cache = Park("cache");
    SetProcessKind(cache, -4);
    EXPECT_EQ(token, GetLiveProcessRecord(cache)->securityToken);
    const int16_t other = Park("other");
    SetProcessKind(other, -10);
    EXPECT_EQ(nullptr, GetLiveProcessRecord(other)->securityToken);
    EXPECT_EQ(4, token->GetRefCount());
    token->Release();
}

void IndexBuilderBody() {
    kztest::ProcessStarted();
    kztest::EndTestProcess();
}

TEST_F(AccessProcessesTest, AnIndexBuilderMadeOutsideAnyProcessActsForTheFirstProcess) {
    const int16_t first = Park("first");
    auto* token = new VSecurityToken_Kz(1, nullptr);
    GetLiveProcessRecord(first)->securityToken = token;
    VSecurityToken* seen = nullptr;
    static VSecurityToken** gSeen = nullptr;
    gSeen = &seen;
    unsigned char name[] = "\x07"
                           "indexer";
    const int16_t n = CreateProcess(
        [] {
            *gSeen = gCurrentProcessRecord->securityToken;
            IndexBuilderBody();
        },
        1, 0x10000, name, 0, kProcessKindIndexBuilder);
    ASSERT_GT(n, 0);
    kztest::RunPassesUntil([&] { return seen != nullptr; }, 20);
    EXPECT_EQ(token, seen);
}

// The access layer finds a window on the running process's stack of form windows: its last
// place when it is there twice, 0 when it is not there or there is no process.
TEST_F(AccessProcessesTest, AWindowTwiceOnTheFormStackAnswersItsLastPlace) {
    // Windows stand for themselves here: the stack only compares them.
    Ptr blocks[3] = {NewPtr(16), NewPtr(16), NewPtr(16)};
    const auto a = reinterpret_cast<WindowRef>(blocks[0]);
    const auto b = reinterpret_cast<WindowRef>(blocks[1]);
    const auto c = reinterpret_cast<WindowRef>(blocks[2]);
    const int16_t n = Park("forms");
    taskuser* record = GetLiveProcessRecord(n);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0, WindowStackPosition(a)) << "no running process";
    gCurrentProcessRecord = record;
    EXPECT_EQ(0, WindowStackPosition(a)) << "an empty stack";
    ASSERT_TRUE(PushFormStackWindow(record, a, PStr("First")));
    record->formStackLockLevel = 2;
    ASSERT_TRUE(PushFormStackWindow(record, b, nullptr));
    record->formStackLockLevel = 0;
    ASSERT_TRUE(PushFormStackWindow(record, a, PStr(std::string(40, 'x'))));
    const char* rule = nullptr;
    EXPECT_TRUE(CheckFormStack(record, &rule)) << rule;
    EXPECT_EQ(3, record->formStackCount);
    EXPECT_EQ(ToRef32(a), record->formStackTop);
    EXPECT_EQ(3, WindowStackPosition(a));
    EXPECT_EQ(2, WindowStackPosition(b));
    EXPECT_EQ(0, WindowStackPosition(c));
    EXPECT_EQ(0, WindowStackPosition(nullptr));
    const auto* entries =
        reinterpret_cast<const FormStackEntry*>(*FromRef32As<char*>(record->formStackEntries));
    EXPECT_EQ(2, entries[0].fSavedLockLevel) << "kept when the next window came on top";
    EXPECT_EQ(0, entries[1].fSavedLockLevel);
    EXPECT_EQ(5, entries[0].fTitle[0]);
    EXPECT_EQ(0, entries[1].fTitle[0]);
    EXPECT_EQ(31, entries[2].fTitle[0]) << "a title is cut to 31 characters";
    EXPECT_FALSE(PushFormStackWindow(record, nullptr, nullptr));
    EXPECT_FALSE(PushFormStackWindow(nullptr, c, nullptr));
    EXPECT_EQ(3, record->formStackCount);
    EXPECT_EQ(ToRef32(a), record->formStackTop);
    EXPECT_TRUE(CheckFormStack(record, &rule)) << rule;
    // The stop request the access layer clears and reads is the process's.
    EXPECT_EQ(&gStopRequest, AccessProcessServices().StopRequest());
    DisposeFormStack(record);
    EXPECT_TRUE(CheckFormStack(record, &rule)) << rule;
    EXPECT_EQ(0, WindowStackPosition(a));
    gCurrentProcessRecord = nullptr;
    for (Ptr p : blocks)
        DisposePtr(p);
}

// A user of list 0 named `name`, in the stored form of a user record.
Handle UserRecord(const std::string& name) {
    Handle record = NewHandleClear(kUserRecordSize);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(*record);
    bytes[kUserNameOffset] = static_cast<uint8_t>(name.size());
    std::memcpy(bytes + kUserNameOffset + 1, name.data(), name.size());
    return record;
}

// The access layer looks user names up with the language's text comparison of the shell: case
// and diacritics do not count, the sort kind's rules hold, and a wildcard in the given name
// matches nothing but itself.
TEST_F(AccessProcessesTest, UserNamesCompareAsTheLanguageComparesTexts) {
    ASSERT_TRUE(EnsureAppSettingsBlock());
    IAccessProcessServices& processes = AccessProcessServices();
    // The comparison itself takes the given text as a pattern.
    EXPECT_EQ(kTextsMatch, processes.CompareTextWithPattern(PStr("abc"), PStr("ABC")));
    EXPECT_EQ(kTextsMatch, processes.CompareTextWithPattern(PStr("abc"), PStr("ab@")));
    EXPECT_NE(kTextsMatch, processes.CompareTextWithPattern(PStr("abc"), PStr("abd")));

    auto* provider = new VSecurityProvider_Kz(nullptr);
    PasswordTables& tables = provider->GetTables();
    const std::string names[] = {"abc", "\x8Et\x8E",
                                 "Stra\xA7"
                                 "e",
                                 "a@c"};
    tables.users[0] = NewHandleClear(4 * std::size(names));
    for (size_t i = 0; i < std::size(names); ++i)
        reinterpret_cast<uint32_t*>(*tables.users[0])[i] = ToRef32(UserRecord(names[i]));
    tables.userCounts[0] = static_cast<int16_t>(std::size(names));
    struct Case {
        const char* name;
        int16_t kind; // the sort kind
        int16_t id;   // -1: not found
    } cases[] = {
        {"abc", 0, 1},
        {"ABC", 0, 1},
        {"aBc", 0, 1},
        {"ETE", 0, 2},
        {"\x8Et\x8E", 0, 2},
        {"STRASSE", 0, -1},
        {"STRASSE", kSortKindGerman, 3},
        {"A@C", 0, 4},
        {"ab@", 0, -1},
        {"@", 0, -1},
        {"a@", 0, -1},
        {"abcd", 0, -1},
        {"", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAppSettingsWord(kSettingsWordSortKind, c.kind);
        int16_t id = 99;
        EXPECT_EQ(c.id != -1, provider->FindUserByName(PStr(c.name), &id));
        EXPECT_EQ(c.id, id);
    }
    SetAppSettingsWord(kSettingsWordSortKind, 0);
    provider->Release();
}

TEST_F(AccessProcessesTest, TheValueStreamsMemoryIsTheShells) {
    IDbFilesServices& memory = DbFilesServices();
    Handle h = memory.NewHandleNoReserve(16);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(noErr, gLastError);
    EXPECT_EQ(noErr, memory.SetHandleSizeChecked(h, 32));
    EXPECT_EQ(32, GetHandleSize(h));
    EXPECT_NE(noErr, memory.SetHandleSizeNoReserve(h, -1));
    EXPECT_NE(noErr, gLastError);
    DisposeHandle(h);
}

} // namespace
