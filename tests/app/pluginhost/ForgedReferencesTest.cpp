// Forged references sent to every selector of the method, token, process, plug-in window, table
// and field list, selection, printing and environment families that takes one: a number that is
// no live object of its kind, an address inside a guarded buffer, and a handle disposed of. With
// the sample database open in a process of its own, each call must leave the guarded bytes, the
// windows (a live one and its owner), the processes, the selection, a live text handle and the
// answer fields it does not own as they were, and crash nothing.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SampleOpenFixture.h"
#include "access/CurrentRecords.h"
#include "pluginhost/DispatchExternCall.h"
#include "shell/processes/ProcessTable.h"
#include "shell/windows/WindowDisposal.h"
#include "shell/windows/WindowTable.h"

namespace {

using kzsampletest::SampleOpen;

constexpr int16_t kCustomers = 1;
constexpr uint8_t kGuardByte = 0xA5;

// One readable and writable page between two that are neither, filled with kGuardByte: a read
// past it faults, a write into it shows.
class GuardedPage {
public:
    GuardedPage() {
        fPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* at = mmap(nullptr, 3 * fPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) return;
        fBase = static_cast<uint8_t*>(at);
        mprotect(fBase + fPage, fPage, PROT_READ | PROT_WRITE);
        std::memset(fBase + fPage, kGuardByte, fPage);
    }
    ~GuardedPage() {
        if (fBase) munmap(fBase, 3 * fPage);
    }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    uint8_t* Start() const { return fBase ? fBase + fPage : nullptr; }
    // Sixteen bytes before the end: anything that reads a handle's or a record's header there
    // runs into the page after.
    uint8_t* NearEnd() const { return fBase ? fBase + 2 * fPage - 16 : nullptr; }
    bool Intact() const {
        for (size_t i = 0; i < fPage; ++i)
            if (fBase[fPage + i] != kGuardByte) return false;
        return true;
    }

private:
    uint8_t* fBase = nullptr;
    size_t fPage = 0;
};

// Where a row puts the forged value.
enum class Slot { kHandle, kParam1, kParam2, kLongint };

struct ForgedRow {
    int32_t selector;
    Slot slot;
    const char* what;
};

// Every selector of these families that takes a reference, with the field that carries it.
const ForgedRow kRows[] = {
    {30, Slot::kHandle, "text to run"},
    {31, Slot::kHandle, "text to evaluate"},
    {82, Slot::kHandle, "text to tokenize"},
    {83, Slot::kHandle, "tokens to run"},
    {84, Slot::kHandle, "tokens to evaluate"},
    {116, Slot::kParam1, "tokens to detokenize"},
    {118, Slot::kHandle, "parameter cells"},
    {162, Slot::kHandle, "tokens to swap"},
    {66, Slot::kHandle, "plug-in window"},
    {66, Slot::kLongint, "plug-in window's area data"},
    {68, Slot::kHandle, "plug-in window to close"},
    {419, Slot::kHandle, "window"},
    {422, Slot::kHandle, "window"},
    {94, Slot::kParam1, "process number"},
    {414, Slot::kParam1, "process number"},
    {606, Slot::kParam1, "file object"},
    {235, Slot::kParam1, "dialog"},
    {235, Slot::kParam2, "kinds to leave out"},
    {517, Slot::kParam1, "dialog"},
    {528, Slot::kParam1, "dialog"},
    {529, Slot::kParam1, "dialog"},
    {263, Slot::kParam1, "dialog"},
    {238, Slot::kParam1, "dialog"},
    {237, Slot::kParam1, "dialog"},
    {553, Slot::kParam1, "dialog"},
    {353, Slot::kHandle, "table descriptor"},
    {504, Slot::kHandle, "selection request"},
    {582, Slot::kHandle, "flattened print settings"},
    {584, Slot::kHandle, "flattened print settings"},
    {264, Slot::kHandle, "URL text"},
    {438, Slot::kParam1, "value cell"},
    // The engine services these families send.
    {87, Slot::kParam1, "process to freeze"},
    {88, Slot::kParam1, "process to unfreeze"},
    {89, Slot::kParam1, "process to put to sleep"},
    {90, Slot::kHandle, "window"},
    {92, Slot::kHandle, "window to give"},
    {92, Slot::kParam1, "process to give the window"},
    {97, Slot::kParam1, "process to bring to the front"},
    {165, Slot::kParam1, "process to post to"},
    {380, Slot::kHandle, "window to close"},
    {418, Slot::kHandle, "window"},
    {421, Slot::kHandle, "window to focus"},
};

void Put(EngineBlock& block, Slot slot, intptr_t value) {
    switch (slot) {
    case Slot::kHandle:
        block.fHandle = reinterpret_cast<PA_Handle>(value);
        break;
    case Slot::kParam1:
        block.fParam1 = value;
        break;
    case Slot::kParam2:
        block.fParam2 = value;
        break;
    case Slot::kLongint:
        block.fLongint = static_cast<int32_t>(value);
        break;
    }
}

// What no forged call may change.
struct Observed {
    int32_t windowProcess; // the live window's owner (90)
    int16_t windows;
    int16_t processes;
    int32_t selected;
    int32_t current;
    std::string text;
    bool operator==(const Observed&) const = default;
};

// The selection's size (6) and the current record (73), asked through the dispatcher.
int32_t Ask(int32_t selector, bool record) {
    EngineBlock block{};
    block.fTable = kCustomers;
    DispatchExternCall(-selector, &block);
    return record ? block.fRecord : static_cast<int32_t>(block.fParam1);
}

int32_t OwnerOf(WindowRef window) {
    EngineBlock block{};
    block.fHandle = reinterpret_cast<PA_Handle>(window);
    DispatchExternCall(-90, &block);
    return static_cast<int32_t>(block.fParam1);
}

Observed Observe(WindowRef window, Handle text) {
    return Observed{
        OwnerOf(window),   GetWindowTableCount(),
        gLiveProcessCount, Ask(6, false),
        Ask(73, true),     std::string(*text, static_cast<size_t>(GetHandleSize(text)))};
}

class ForgedReferences : public SampleOpen {};

TEST_F(ForgedReferences, NoSelectorChangesAnythingOrCrashesOnAForgedReference) {
    Make();
    GuardedPage guard;
    ASSERT_NE(guard.Start(), nullptr);
    Opened([&](DatabaseOpenState& state) {
        SelectAllRecords(state.fData, kCustomers);
        Handle stale = NewHandle(16);
        ASSERT_NE(stale, nullptr);
        DisposeHandle(stale);
        // A live window, made as a plug-in makes one (379), and a live text that no row names:
        // both must stay as they are.
        const PA_Rect bounds{40, 40, 140, 240};
        EngineBlock made{};
        made.fParam1 = reinterpret_cast<intptr_t>(&bounds);
        made.fName[0] = 4;
        std::memcpy(made.fName + 1, "Live", 4);
        DispatchExternCall(-379, &made);
        auto live = reinterpret_cast<WindowRef>(made.fHandle);
        ASSERT_NE(live, nullptr);
        Handle text = NewHandle(5);
        std::memcpy(*text, "$0:=1", 5);
        const Observed before = Observe(live, text);
        const intptr_t forged[] = {
            0x7777,
            -1,
            reinterpret_cast<intptr_t>(guard.Start()),
            reinterpret_cast<intptr_t>(guard.NearEnd()),
            reinterpret_cast<intptr_t>(stale),
        };
        for (const ForgedRow& row : kRows) {
            for (const intptr_t value : forged) {
                SCOPED_TRACE(std::to_string(row.selector) + " " + row.what + " " +
                             std::to_string(value));
                EngineBlock block{};
                block.fName[0] = 4;
                std::memcpy(block.fName + 1, "kept", 4);
                block.fParam3 = 1;
                // Method 1 with one cell, a table and a field: a forged value is the only
                // reason for a refusal.
                if (row.selector == 118) {
                    block.fParam1 = 1;
                    block.fParam2 = 1;
                }
                if (row.selector == 353) block.fField = 1;
                // The event is the plug-in's own record; only the process is forged.
                PA_Event event{};
                event.fWhat = 12;
                if (row.selector == 165) block.fHandle = reinterpret_cast<PA_Handle>(&event);
                // The window given is a live one when the process is what is forged.
                if (row.selector == 92 && row.slot == Slot::kParam1)
                    block.fHandle = reinterpret_cast<PA_Handle>(live);
                Put(block, row.slot, value);
                DispatchExternCall(-row.selector, &block);
                EXPECT_TRUE(guard.Intact());
                EXPECT_TRUE(Observe(live, text) == before);
                // 353 empties the name, 66 takes it as the title and 94 is not given it; the others
                // leave it alone.
                if (row.selector != 353 && row.selector != 66 && row.selector != 94) {
                    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.fName + 1), block.fName[0]),
                              "kept");
                }
            }
        }
        EXPECT_TRUE(IsValidWindowPtr(live));
        HideAndDisposeWindow(live);
        DisposeHandle(text);
    });
}

} // namespace
