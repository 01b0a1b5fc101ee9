// The process records as database access sees them: tokens, their propagation by kind, the
// first process's token for the cache process and the index builder; and the value streams'
// memory that the shell gives the database files.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include "ShellTestSupport.h"
#include "access/AccessServices.h"
#include "access/VSecurityToken.h"
#include "dbfiles/DbFilesServices.h"
#include "shell/AccessProcesses.h"
#include "shell/AppState.h"
#include "shell/ConfirmMessages.h"
#include "shell/MemoryHelpers.h"

namespace {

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
    gDatabaseOpen = true;
    EXPECT_TRUE(processes.StructureIsOpen());
    gDatabaseOpen = false;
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
