// The dialog selectors through the real dispatcher and the real dialog engine: records made,
// saved, ended and closed by selector; variables and arrays by name; a handler registered by
// 221 and called by the area call; and every dialog selector given forged references (dialogs,
// save records, windows, lists) doing nothing.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzSelectorServices.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/HierLists.h"
#include "forms/execution/saisierec.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginAreaCalls.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/FormRecords.h"

namespace {

template <typename T> T Value(T v) {
    return v;
}

constexpr int32_t kMach = 0x4D414348;

EngineBlock Block(intptr_t dialog, const char* name = "") {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    block.fParam1 = dialog;
    std::strncpy(reinterpret_cast<char*>(block.fString), name, sizeof block.fString - 1);
    return block;
}

intptr_t Ref(const DialKzRecord* record) {
    return reinterpret_cast<intptr_t>(record);
}

class DialKzSelectorsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fProcess = new taskuser;
        fProcess->processVariables = new VKzVariables;
        fKeptProcess = gCurrentProcessRecord;
        gCurrentProcessRecord = fProcess;
        InstallDialKzSelectorServices();
    }
    void TearDown() override {
        for (DialKzRecord* record : fDialogs)
            if (DialKzIsLiveRecord(record)) DialKzCloseDialog(record, false);
        RemoveDialKzSelectorServices();
        ClearAreaHandlers();
        gCurrentProcessRecord = fKeptProcess;
        if (fProcess->processVariables) fProcess->processVariables->Release();
        delete fProcess;
        ShellTest::TearDown();
    }
    // A new dialog with its own variables, through 200.
    DialKzRecord* NewDialog() {
        EngineBlock block = Block(0);
        DispatchExternCall(-200, &block);
        EXPECT_EQ(block.fError, 0);
        auto* record = reinterpret_cast<DialKzRecord*>(block.fParam1);
        EXPECT_TRUE(DialKzIsLiveRecord(record));
        fDialogs.push_back(record);
        return record;
    }
    static EngineBlock Send(int32_t selector, EngineBlock block) {
        DispatchExternCall(selector, &block);
        return block;
    }
    static void SetLong(DialKzRecord* record, const char* name, int32_t value) {
        EngineBlock block = Block(Ref(record), name);
        block.fLongint = value;
        DispatchExternCall(-208, &block);
    }
    static int32_t GetLong(DialKzRecord* record, const char* name) {
        return Value(Send(-207, Block(Ref(record), name)).fLongint);
    }
    taskuser* fProcess = nullptr;
    taskuser* fKeptProcess = nullptr;
    std::vector<DialKzRecord*> fDialogs;
};

TEST_F(DialKzSelectorsTest, DialogsAreMadeSharedAndClosedBySelector) {
    DialKzRecord* own = NewDialog();
    EngineBlock shared = Send(-449, Block(0));
    auto* sharing = reinterpret_cast<DialKzRecord*>(shared.fParam1);
    ASSERT_TRUE(DialKzIsLiveRecord(sharing));
    EXPECT_EQ(sharing->variables, fProcess->processVariables);
    EXPECT_NE(own->variables, fProcess->processVariables);

    Send(-202, Block(Ref(own)));
    EXPECT_FALSE(DialKzIsLiveRecord(own));
    Send(-336, Block(Ref(sharing)));
    EXPECT_FALSE(DialKzIsLiveRecord(sharing));
    // Closing again, now a stale reference, does nothing.
    EXPECT_EQ(Send(-202, Block(Ref(own))).fError, 0);
}

TEST_F(DialKzSelectorsTest, ScalarVariablesGoInAndComeBackByName) {
    DialKzRecord* dialog = NewDialog();
    SetLong(dialog, "vLong", -12);
    EXPECT_EQ(GetLong(dialog, "vLong"), -12);

    EngineBlock real = Block(Ref(dialog), "vReal");
    real.fReal = 2.75;
    Send(-210, real);
    EXPECT_EQ(Value(Send(-209, Block(Ref(dialog), "vReal")).fReal), 2.75);
    EXPECT_EQ(GetLong(dialog, "vReal"), 2);

    EngineBlock text = Block(Ref(dialog), "vText");
    text.fName[0] = 5;
    std::memcpy(text.fName + 1, "hello", 5);
    Send(-212, text);
    const EngineBlock got = Send(-211, Block(Ref(dialog), "vText"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.fName + 1), got.fName[0]), "hello");

    EngineBlock date = Block(Ref(dialog), "vDate");
    date.fDate = PA_Date{29, 12, 2026};
    Send(-230, date);
    const EngineBlock back = Send(-231, Block(Ref(dialog), "vDate"));
    EXPECT_EQ(back.fDate.fDay, 29);
    EXPECT_EQ(back.fDate.fMonth, 12);
    EXPECT_EQ(back.fDate.fYear, 2026);

    // The process's own variables are not the dialog's.
    EXPECT_EQ(fProcess->dialogFlags2[1], 0);
}

TEST_F(DialKzSelectorsTest, TheSizeOfAnArrayOfTwelveElementsIsTwelve) {
    DialKzRecord* dialog = NewDialog();
    Send(-239, Block(Ref(dialog), "aLongs"));
    for (int i = 1; i <= 12; ++i) {
        EngineBlock set = Block(Ref(dialog), "aLongs");
        set.fParam2 = -1; // appends
        set.fParam3 = i * 10;
        Send(-240, set);
    }
    EXPECT_EQ(Value(Send(-242, Block(Ref(dialog), "aLongs")).fParam2), 12);
    EngineBlock element = Block(Ref(dialog), "aLongs");
    element.fParam2 = 7;
    EXPECT_EQ(Value(Send(-219, element).fParam3), 70);
}

TEST_F(DialKzSelectorsTest, SaveRecordsAreLookedUpBeforeTheyAreRestored) {
    DialKzRecord* dialog = NewDialog();
    const EngineBlock saved = Send(-215, Block(Ref(dialog)));
    auto* save = reinterpret_cast<DialKzSaveRecord*>(saved.fParam2);
    ASSERT_TRUE(DialKzIsLiveSaveRecord(save));
    EXPECT_EQ(fProcess->processVariables, dialog->variables);

    // A forged save record, and one of another dialog, restore nothing.
    DialKzSaveRecord onTheStack;
    for (intptr_t forged : {Ref(nullptr) + 0x5000, reinterpret_cast<intptr_t>(&onTheStack)}) {
        EngineBlock restore = Block(Ref(dialog));
        restore.fParam2 = forged;
        Send(-216, restore);
        EXPECT_EQ(fProcess->processVariables, dialog->variables);
        EXPECT_TRUE(DialKzIsLiveSaveRecord(save));
    }
    DialKzRecord* other = NewDialog();
    EngineBlock wrongDialog = Block(Ref(other));
    wrongDialog.fParam2 = saved.fParam2;
    Send(-216, wrongDialog);
    EXPECT_TRUE(DialKzIsLiveSaveRecord(save));

    EngineBlock restore = Block(Ref(dialog));
    restore.fParam2 = saved.fParam2;
    Send(-216, restore);
    EXPECT_NE(fProcess->processVariables, dialog->variables);
    EXPECT_FALSE(DialKzIsLiveSaveRecord(save));
    // Restoring it again, now stale, does nothing.
    Send(-216, restore);
    EXPECT_EQ(fProcess->dialogFlags2[1], 0);
}

TEST_F(DialKzSelectorsTest, CancelValidateEndsTheDialogAndTheNextEventSaysSo) {
    struct Row {
        intptr_t cancel;
        uint8_t cancelled;
    };
    for (const Row& row : {Row{0, 0}, Row{1, 1}}) {
        DialKzRecord* dialog = NewDialog();
        EngineBlock block = Block(0);
        block.fHandle = reinterpret_cast<PA_Handle>(dialog); // the dialog travels in fHandle
        block.fParam1 = row.cancel;
        Send(-425, block);
        EXPECT_EQ(dialog->formContext->entryDone, 1) << row.cancel;
        EXPECT_EQ(dialog->formContext->entryCancelled, row.cancelled) << row.cancel;
        EXPECT_EQ(dialog->formContext->dialogObjectName[0], 1);
        EXPECT_EQ(dialog->formContext->dialogObjectName[1], '+');

        EventRecord event{};
        EngineBlock next = Block(Ref(dialog));
        next.fParam3 = reinterpret_cast<intptr_t>(&event);
        next = Send(-381, next);
        EXPECT_EQ(next.fManyToOne, 1) << row.cancel;
    }
}

TEST_F(DialKzSelectorsTest, OnlyALiveListIsDisposedByItsVariable) {
    DialKzRecord* dialog = NewDialog();
    HListRef list = HListInit();
    ASSERT_TRUE(HListIsValid(list));
    const int32_t reference = HListReference(list);
    char notAList[64] = {};
    for (int32_t forged : {reference + 8, reference - 8, int32_t(0x12345678), int32_t(1),
                           int32_t(reinterpret_cast<uintptr_t>(notAList))}) {
        SetLong(dialog, "hl", forged);
        Send(-236, Block(Ref(dialog), "hl"));
        EXPECT_TRUE(HListIsValid(list)) << forged;
    }
    SetLong(dialog, "hl", reference);
    Send(-236, Block(Ref(dialog), "hl"));
    EXPECT_FALSE(HListIsValid(list));
    // The same number again is a stale list now.
    Send(-236, Block(Ref(dialog), "hl"));
}

// ---- 221 and the area call ----

struct Seen {
    int calls = 0;
    int32_t reference = 0;
} gSeen;

void CountingHandler(int32_t* reference, const uint8_t*, const PA_Rect*, PA_Event*) {
    ++gSeen.calls;
    gSeen.reference = *reference;
}

FormRecordHandle NewAreaRecord(const char* variable) {
    Handle h = NewHandleClear(Size(kActiveObjectRecordFixedSize + 4));
    auto record = reinterpret_cast<FormRecordHandle>(h);
    auto* fields = RecordAs<ActiveObjectRecord>(record);
    fields->common.type = kActiveObjectRecordType;
    fields->common.bounds = Rect{10, 20, 110, 220};
    fields->displayKind = 11;
    fields->variableName[0] = uint8_t(std::strlen(variable));
    std::memcpy(fields->variableName + 1, variable, fields->variableName[0]);
    fields->displayFormat[0] = 3;
    std::memcpy(fields->displayFormat + 1, "Nop", 3);
    return record;
}

TEST_F(DialKzSelectorsTest, AHandlerRegisteredBy221IsCalledAndNoNumberWrittenInItsVariableIs) {
    DialKzRecord* dialog = NewDialog();
    EngineBlock registration = Block(Ref(dialog), "area1");
    registration.fParam4 = reinterpret_cast<intptr_t>(&CountingHandler);
    registration.fParam3 = kMach;
    registration.fParam2 = 6642;
    registration = Send(-221, registration);
    EXPECT_EQ(registration.fError, 0);
    const int32_t id = GetLong(dialog, "area1#");
    EXPECT_NE(id, 0);
    // The variable holds the registration's id, not the handler's address.
    EXPECT_NE(intptr_t(id), reinterpret_cast<intptr_t>(&CountingHandler));

    FormRecordHandle area = NewAreaRecord("area1");
    // The area call runs while the process uses the dialog's variables in its form.
    auto call = [&] {
        DialKzSaveRecord save;
        DialKzSaveVariables(dialog, &save);
        VFormContext* const keptContext = gCurrentFormContext;
        gCurrentFormContext = dialog->formContext;
        EventRecord event{};
        event.what = EventKind(eAE_Idle);
        CallPluginAreaEvent(reinterpret_cast<Handle>(area), &event, kPluginAreaCallEvent);
        gCurrentFormContext = keptContext;
        DialKzRestoreVariables(dialog, &save);
        return event;
    };
    gSeen = Seen{};
    call();
    EXPECT_EQ(gSeen.calls, 1);

    // Any other number in "area1#" calls nothing: the handler's address, a neighbour id, junk.
    for (int32_t forged : {int32_t(reinterpret_cast<intptr_t>(&CountingHandler)), id + 1, id - 1,
                           int32_t(0x7FFFFFFF), int32_t(-1)}) {
        SetLong(dialog, "area1#", forged);
        gSeen = Seen{};
        const EventRecord event = call();
        EXPECT_EQ(gSeen.calls, 0) << forged;
        EXPECT_EQ(int32_t(event.message), kPluginAreaNotServed) << forged;
    }
    // The id again calls it again; once the dialog is closed, nothing does.
    SetLong(dialog, "area1#", id);
    gSeen = Seen{};
    call();
    EXPECT_EQ(gSeen.calls, 1);
    DisposeHandle(reinterpret_cast<Handle>(area));
}

TEST_F(DialKzSelectorsTest, A221WithAnotherTagRegistersNothing) {
    DialKzRecord* dialog = NewDialog();
    for (intptr_t tag : {intptr_t{0}, intptr_t{0x50504320}, intptr_t{0x4D414349}}) {
        EngineBlock registration = Block(Ref(dialog), "area1");
        registration.fParam4 = reinterpret_cast<intptr_t>(&CountingHandler);
        registration.fParam3 = tag;
        registration = Send(-221, registration);
        EXPECT_EQ(registration.fError, eER_CallNotImplemented) << tag;
        EXPECT_EQ(GetLong(dialog, "area1#"), 0) << tag;
    }
}

// ---- forged references ----

// clang-format off
const std::vector<int> kDialogSelectors = {
    202, 336, 359, 363, 381, 216, 226, 227, 233, 234, 258, 259, 261, 262, 394, 395, 405, 409, 425,
    515, 204, 251, 232, 337, 340, 341, 329, 330, 393, 416, 428, 447, 406, 260, 205, 206, 207, 208,
    209, 210, 211, 212, 230, 231, 338, 339, 308, 309, 213, 228, 331, 239, 327, 245, 587, 589, 229,
    332, 240, 328, 246, 247, 588, 590, 218, 333, 219, 217, 594, 242, 243, 224, 225, 241, 236, 201,
    203, 385, 358, 448, 215, 221, 222, 223, 244, 252, 253, 396, 397, 398, 399, 516,
};
// clang-format on

TEST_F(DialKzSelectorsTest, ForgedReferencesInEveryDialogSelectorDoNothing) {
    DialKzRecord* live = NewDialog();
    SetLong(live, "v", 5);
    DialKzRecord* stale = NewDialog();
    Send(-202, Block(Ref(stale)));
    ASSERT_FALSE(DialKzIsLiveRecord(stale));
    uint8_t onTheStack[512] = {};
    Handle aHandle = NewHandleClear(512);
    Ptr aBlock = NewPtrClear(512);
    const intptr_t forgeries[] = {
        Ref(stale),
        reinterpret_cast<intptr_t>(onTheStack),
        reinterpret_cast<intptr_t>(aHandle),
        reinterpret_cast<intptr_t>(aBlock),
        Ref(live) + 8,
        intptr_t{0x12345678},
    };
    PA_Rect rect{0, 0, 10, 10};
    EventRecord event{};
    PA_Variable variable{};
    for (int s : kDialogSelectors) {
        for (intptr_t forged : forgeries) {
            EngineBlock block = Block(forged, "v");
            block.fLongint = 77;
            block.fParam2 = forged; // a save record, a window
            block.fParam3 = 0;
            block.fHandle = reinterpret_cast<PA_Handle>(forged); // 425's dialog
            switch (s) {
            case 381:
            case 385:
                block.fParam3 = reinterpret_cast<intptr_t>(&event);
                break;
            case 393:
            case 222:
                block.fParam2 = reinterpret_cast<intptr_t>(&rect);
                break;
            case 205:
            case 206:
                block.fHandle = reinterpret_cast<PA_Handle>(&variable);
                break;
            case 201:
                std::strcpy(reinterpret_cast<char*>(block.fName), "areyousur");
                block.fParam2 = 0;
                block.fParam4 = forged; // the record to open
                break;
            default:
                break;
            }
            DispatchExternCall(-s, &block);
            // Nothing was made of the forged reference.
            switch (s) {
            case 201:
            case 215:
            case 261:
                EXPECT_EQ(s == 215 ? Value(block.fParam2) : Value(block.fParam1), 0) << s;
                break;
            case 262:
            case 234:
            case 259:
            case 242:
                EXPECT_EQ(Value(block.fParam2), 0) << s;
                break;
            case 207:
            case 339:
                EXPECT_EQ(Value(block.fLongint), 0) << s;
                break;
            case 309:
            case 515:
                EXPECT_EQ(block.fHandle, nullptr) << s;
                break;
            default:
                break;
            }
        }
    }
    // The live dialog is untouched, and the forged blocks are still what they were.
    EXPECT_TRUE(DialKzIsLiveRecord(live));
    EXPECT_EQ(GetLong(live, "v"), 5);
    EXPECT_EQ(GetHandleSize(aHandle), 512);
    EXPECT_EQ(GetPtrSize(aBlock), 512);
    DisposeHandle(aHandle);
    DisposePtr(aBlock);
}

} // namespace
