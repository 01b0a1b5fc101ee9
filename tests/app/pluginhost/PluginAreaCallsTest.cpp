// The area call: what serves an area (a registered handler of the current dialog, the record's
// routine, none), the kinds, the pairs, the reference and its variable, the clip, through the
// real host and a real plug-in module that answers in the event what it was given.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "PluginFolderFixture.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/PluginAreaCalls.h"
#include "pluginhost/PluginProcessMessages.h"
#include "pluginhost/PluginTables.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

TEST(PluginAreaCallsTest, TheKindMakesTheEventAndNoRoutineAnswers) {
    // Without an area record nothing serves the call: the event stays as it was given, its
    // message answering 4444, whatever the kind.
    const int16_t kinds[] = {kPluginAreaCallInit, kPluginAreaCallEvent, kPluginAreaCallDeinit,
                             kPluginAreaCallCursor, 7};
    for (const int16_t kind : kinds) {
        // A fresh event on each pass keeps the 4444 written for one kind from satisfying the check
        // for the next. The message starts at 1, so it must really be overwritten, while 42 and 99
        // show that the other fields are left alone even for the init kind.
        EventRecord event{};
        event.what = 42;
        event.message = 1;
        event.when = 99;
        CallPluginAreaEvent(nullptr, &event, kind);
        EXPECT_EQ(42u, event.what) << kind;
        EXPECT_EQ(uint32_t(kPluginAreaNotServed), uint32_t(event.message)) << kind;
        EXPECT_EQ(99u, uint32_t(event.when)) << kind;
    }
    // With neither a record nor an event there is nowhere to put a reply, so the one thing checked
    // is that the call returns.
    CallPluginAreaEvent(nullptr, nullptr, kPluginAreaCallEvent);
}

TEST(PluginAreaCallsTest, TheShellReachesTheSameCall) {
    // The message starts at 0, which separates the two outcomes: still 0 when no host is
    // installed, and 4444 once the host is reached but finds nothing to serve the area.
    EventRecord event{};
    event.what = 42;
    ShellPluginHost().CallPluginAreaEvent(nullptr, &event, kPluginAreaCallEvent);
    EXPECT_EQ(0u, uint32_t(event.message)) << "without the host nothing answers";
    InstallPluginHostShellServices();
    ShellPluginHost().CallPluginAreaEvent(nullptr, &event, kPluginAreaCallInit);
    EXPECT_EQ(42u, event.what);
    EXPECT_EQ(uint32_t(kPluginAreaNotServed), uint32_t(event.message));
    // The installed services are shared by the whole program, so they are taken out again before
    // the next test runs.
    RemovePluginHostShellServices();
}

// ---- Through the area plug-in ----

std::vector<uint8_t> P(const std::string& text) {
    // Builds a Pascal string: a length byte, then the characters with no terminator, so "vArea"
    // takes 6 bytes and starts with 5. The length must fit one byte. Where a caller passes
    // P(...).data() directly, the bytes live only until the end of that full expression.
    std::vector<uint8_t> out(text.size() + 1);
    out[0] = uint8_t(text.size());
    std::memcpy(out.data() + 1, text.data(), text.size());
    return out;
}

// A plug-in area's record: an active object of display kind 11 bound to the variable, its
// routine name in the display format.
FormRecordHandle NewAreaRecord(const std::string& variable, const std::string& routine,
                               uint8_t kind = 11) {
    // The routine name is the variable tail of the record, so the block grows by its length. The
    // cleared block makes every field not set below start at zero, including the stored reference
    // and the two pair flags. The caller owns the handle.
    Handle h = NewHandleClear(Size(kActiveObjectRecordFixedSize + routine.size()));
    auto record = reinterpret_cast<FormRecordHandle>(h);
    auto* fields = RecordAs<ActiveObjectRecord>(record);
    fields->common.type = kActiveObjectRecordType;
    fields->common.bounds = Rect{10, 20, 110, 220};
    fields->displayKind = kind;
    // The name goes into a field inside the record without a length check, so a test's variable
    // name has to fit there along with its length byte.
    fields->variableName[0] = uint8_t(variable.size());
    std::memcpy(fields->variableName + 1, variable.data(), variable.size());
    fields->displayFormat[0] = uint8_t(routine.size());
    std::memcpy(fields->displayFormat + 1, routine.data(), routine.size());
    return record;
}

// Tests ask for the fields afresh after each area call instead of keeping the pointer, because a
// handle's block may move or go away while the host and the plug-in run.
ActiveObjectRecord* Fields(FormRecordHandle record) {
    return RecordAs<ActiveObjectRecord>(record);
}

// Rectangles of their own, counting the visible-rectangle questions (asked only to clip).
class TestAreaForms final : public IPluginAreaForms {
public:
    // The answer equals the bounds NewAreaRecord stores, top 10 and left 20, and does not depend
    // on the record asked about. The visible rectangle below lies wholly inside it, so the
    // expected clip is simply that smaller rectangle.
    void GetBoundsInWindow(FormRecordHandle, Rect* out) override { *out = Rect{10, 20, 110, 220}; }
    void GetVisibleBounds(FormRecordHandle, Rect* out) override {
        ++visibleAsked;
        *out = Rect{50, 60, 90, 100};
    }
    int32_t visibleAsked = 0;
};

// The dialog is an identity only: the tests pass the address of a plain integer and compare it,
// and nothing here reads through it.
class TestDialogs final : public IAreaHandlerDialogs {
public:
    const void* CurrentDialog() override { return current; }
    const void* current = nullptr;
};

// What the test handler saw.
struct HandlerSeen {
    // Counts the calls since the last reset, which lets a test tell a handler that did not run
    // from one that ran and saw zeros.
    int32_t calls = 0;
    int32_t reference = 0;
    std::string name;
    PA_Rect rect{};
    int16_t what = 0;
    Rect clip{};
};
// Global because a handler is a plain function with no context argument through which it could
// reach the fixture. SetUp resets it, and so does any test that checks several rows against an
// absolute count.
HandlerSeen gSeen;

// Notes its inputs before it replies, since the reference is both input and output. The 55 and 99
// it hands back occur nowhere in the inputs, so finding them in the record and the event proves
// that this handler answered.
void TestHandler(int32_t* reference, const uint8_t* name, const PA_Rect* rect, PA_Event* event) {
    ++gSeen.calls;
    gSeen.reference = *reference;
    gSeen.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    gSeen.rect = *rect;
    gSeen.what = event->fWhat;
    // GetClip copies the current clip into a region that must already exist, so one is made for
    // the purpose and disposed once its bounds are taken. It has to be read here, because the host
    // puts the old clip back after the call.
    RgnHandle clip = NewRgn();
    GetClip(clip);
    GetRegionBounds(clip, &gSeen.clip);
    DisposeRgn(clip);
    *reference = 55;
    event->fMessage = 99;
}

// Answers 77 where TestHandler answers 99, so the reply alone tells which of two registrations was
// called. It records nothing in gSeen and leaves the reference as it came.
void OtherHandler(int32_t*, const uint8_t*, const PA_Rect*, PA_Event* event) {
    event->fMessage = 77;
}

// An application with one area plug-in loaded, a process with its variables and the form and
// dialog services the area call asks.
class AreaCallFixture : public ::testing::Test {
protected:
    AreaCallFixture(const char* bundle, const char* name) : fPlugins{"kzareacalls", bundle, name} {}
    void SetUp() override {
        ASSERT_EQ(1, fPlugins.Loaded());
        // The variable helpers below work in process scope, so a process record with its own
        // variables has to be current before any test sets or reads one.
        fProcess = new taskuser;
        fProcess->processVariables = new VKzVariables;
        fSavedProcess = gCurrentProcessRecord;
        gCurrentProcessRecord = fProcess;
        // The host is given pointers to members of this fixture. TearDown must therefore withdraw
        // both before the fixture is destroyed.
        SetPluginAreaForms(&fForms);
        SetAreaHandlerDialogs(&fDialogs);
        gSeen = HandlerSeen{};
    }
    void TearDown() override {
        SetAreaHandlerDialogs(nullptr);
        SetPluginAreaForms(nullptr);
        // Registrations outlive a test otherwise, and a later fixture could place its dialog
        // members at the same addresses and find them.
        ClearAreaHandlers();
        for (FormRecordHandle record : fRecords)
            DisposeHandle(reinterpret_cast<Handle>(record));
        // The earlier process becomes current again before this one is deleted, so the global
        // never points at a freed record.
        gCurrentProcessRecord = fSavedProcess;
        fProcess->processVariables->Release();
        delete fProcess;
    }

    FormRecordHandle Area(const std::string& variable, const std::string& routine,
                          uint8_t kind = 11) {
        // The fixture keeps the handle and disposes it in TearDown. A record that is disposed
        // during a test must be made with NewAreaRecord instead, or it would be disposed twice.
        fRecords.push_back(NewAreaRecord(variable, routine, kind));
        return fRecords.back();
    }
    // Calls the area with the event and the kind; answers the event as it came back.
    EventRecord Call(FormRecordHandle record, uint16_t what, int16_t kind = kPluginAreaCallEvent,
                     uint32_t message = 1) {
        // The reply is written into the same event that carries the question. The default message
        // of 1 differs from the replies the tests expect, so an event that comes back untouched
        // can be recognised.
        EventRecord event{};
        event.what = what;
        event.message = message;
        CallPluginAreaEvent(reinterpret_cast<Handle>(record), &event, kind);
        return event;
    }
    // The area calls the plug-in received so far (its data slot counts them).
    intptr_t PluginCalls() const { return GetPluginEntry(1)->fDataSlot; }
    // The process variable of that name as a long, and whether it is one.
    bool VariableLong(const std::string& name, int32_t* value) {
        // False means either that there is no such variable or that it holds another type. The
        // value is written whenever the variable exists, so it means something only when the
        // answer is true.
        ValueCell cell{};
        if (!GetVariableValueByName(kVariableScopeProcess, P(name).data(), &cell)) return false;
        *value = cell.uValue.fLongint;
        return cell.fType == ValueKind::kLongint;
    }
    void SetVariableLong(const std::string& name, int32_t value) {
        ValueCell cell{};
        cell.fType = ValueKind::kLongint;
        cell.uValue.fLongint = value;
        SetVariableValueByName(kVariableScopeProcess, P(name).data(), &cell);
    }
    void EnterDialog(const void* dialog) {
        // Sets both what the dialog service reports and the process's own flags, as a handler is
        // looked up only when both agree. Clearing flag 1 alone is enough to stop the lookup,
        // which the test of handler numbers uses.
        fDialogs.current = dialog;
        fProcess->dialogFlags2[0] = 1;
        fProcess->dialogFlags2[1] = 1;
        fProcess->dialogFlags2[2] = 0;
    }

    kztest::PluginFolderFixture fPlugins;
    taskuser* fProcess = nullptr;
    taskuser* fSavedProcess = nullptr;
    TestAreaForms fForms;
    TestDialogs fDialogs;
    std::vector<FormRecordHandle> fRecords;
    // Two separate members, so their addresses differ and can stand for two dialogs. Their values
    // are never read.
    const int fDialogA = 0;
    const int fDialogB = 0;
};

class PluginAreaCalls : public AreaCallFixture {
protected:
    PluginAreaCalls() : AreaCallFixture(KZ_TEST_AREA_PLUGIN_BUNDLE, "TestAreaPlugin") {}
};

// What serves an area and what it is given: the plug-in answers routine * 1000 + the event it
// got, the reference in `when`, the rectangle's corner in `where` and the name's length.
TEST_F(PluginAreaCalls, TheAreaIsServedByTheRoutineItsRecordNames) {
    struct Row {
        const char* label;
        std::string routine; // the routine name of the record
        uint8_t kind;
        // Counts only for a record whose routine name is the single byte 0xFE; the rows that name
        // a routine leave it at 0.
        int16_t routineNumber;
        uint16_t what;
        int16_t callKind;
        uint32_t message; // the reply
        intptr_t pluginCalls;
    };
    // A name of this one byte says that the routine is given by the number in reservedWord1. With
    // 2 there, event 6 goes to the second routine and answers 2 * 1000 + 6 = 2006.
    const std::string byNumber = "\xFE";
    // The thousands of a reply show which routine ran and the rest shows which event it got. Kind
    // 0 turns event 6 into 16, so the first routine answers 1016, while the unknown kind 7 passes
    // 6 through and gives 1006.
    const Row rows[] = {
        {"a name that resolves to nothing", "TA_Nowhere", 11, 0, 6, 1, 4444, 0},
        {"an empty name", "", 11, 0, 6, 1, 4444, 0},
        {"the routine named", "TA_Area", 11, 0, 6, 1, 1006, 1},
        {"the second routine named", "TA_OtherArea", 11, 0, 6, 1, 2006, 1},
        {"kind 10: the first routine of the first plug-in", "TA_Nowhere", 10, 0, 6, 1, 1006, 1},
        {"given by number", byNumber, 11, 2, 6, 1, 2006, 1},
        {"given by a number outside the table", byNumber, 11, 9, 6, 1, 4444, 0},
        {"kind 0 makes the init event", "TA_Area", 11, 0, 6, 0, 1016, 1},
        {"kind 2 makes the deinit event", "TA_Area", 11, 0, 6, 2, 1017, 1},
        {"kind 3 makes the cursor event", "TA_Area", 11, 0, 6, 3, 1018, 1},
        {"any other kind sends the event as it is", "TA_Area", 11, 0, 6, 7, 1006, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        FormRecordHandle area = Area("vArea", row.routine, row.kind);
        Fields(area)->reservedWord1 = row.routineNumber;
        Fields(area)->reservedLong0 = 300;
        // The plug-in's count runs on through all the rows, so each row compares only its own
        // difference.
        const intptr_t before = PluginCalls();
        const EventRecord reply = Call(area, row.what, row.callKind);
        EXPECT_EQ(row.message, uint32_t(reply.message));
        EXPECT_EQ(row.pluginCalls, PluginCalls() - before);
        if (row.pluginCalls) {
            EXPECT_EQ(10, reply.where.v) << "the area's rectangle in its window";
            EXPECT_EQ(20, reply.where.h);
            EXPECT_EQ(5u, reply.modifiers) << "the name, and null as the fifth parameter";
        } else {
            EXPECT_EQ(300, Fields(area)->reservedLong0) << "the reference stays as it was";
            EXPECT_EQ(row.what, reply.what);
        }
    }
}

TEST_F(PluginAreaCalls, InitDeliversReferenceZeroAndClearsBothPairs) {
    FormRecordHandle area = Area("vArea", "TA_Area");
    Fields(area)->reservedLong0 = 1234;
    // Both pair flags start as set, so the zeros found after init can only come from the call and
    // not from the cleared record.
    Fields(area)->reservedByte = 1;
    Fields(area)->reservedWord2 = 1;
    EventRecord reply = Call(area, 0, kPluginAreaCallInit);
    EXPECT_EQ(0u, uint32_t(reply.when)) << "the plug-in was given 0";
    // The plug-in makes its reference from 7000 plus its call count. This is the first call of a
    // freshly loaded module, so the record should now hold 7001 in place of 1234.
    const int32_t made = Fields(area)->reservedLong0;
    EXPECT_EQ(7000 + PluginCalls(), made) << "its own reference came back";
    EXPECT_EQ(0, Fields(area)->reservedByte);
    EXPECT_EQ(0, Fields(area)->reservedWord2);
    // Later events pass the reference the plug-in gave; a mouse-down makes it one more.
    reply = Call(area, eAE_MouseDown);
    EXPECT_EQ(uint32_t(made), uint32_t(reply.when));
    EXPECT_EQ(made + 1, Fields(area)->reservedLong0);
    reply = Call(area, 0, kPluginAreaCallDeinit);
    EXPECT_EQ(uint32_t(made + 1), uint32_t(reply.when)) << "deinit passes the stored reference";
}

TEST_F(PluginAreaCalls, PairedEventsGoOnlyInTurn) {
    struct Row {
        uint16_t what;
        bool delivered;
    };
    // Each pair has a state of its own. Event 41 is dropped at first because no 40 came before it,
    // and a repeated half is dropped until the other half has gone through. The last three rows
    // interleave the pairs: a 40 between select and deselect disturbs neither.
    const Row rows[] = {
        {eAE_Select, true}, {eAE_Select, false}, {eAE_Deselect, true}, {eAE_Deselect, false},
        {41, false},        {40, true},          {40, false},          {41, true},
        {41, false},        {eAE_Select, true},  {40, true},           {eAE_Deselect, true},
    };
    FormRecordHandle area = Area("vArea", "TA_Area");
    Fields(area)->reservedLong0 = 500;
    int step = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(step++);
        const intptr_t before = PluginCalls();
        // The message 3 marks a dropped event, which returns with it unchanged. A delivered one
        // carries the plug-in's answer, 1040 for event 40. A dropped event is therefore not
        // reported as 4444, the answer for an area that nothing serves.
        const EventRecord reply = Call(area, row.what, kPluginAreaCallEvent, 3);
        EXPECT_EQ(row.delivered ? 1 : 0, PluginCalls() - before) << row.what;
        EXPECT_EQ(row.delivered ? 1000u + row.what : 3u, uint32_t(reply.message));
        EXPECT_EQ(500, Fields(area)->reservedLong0) << "a dropped event keeps the reference";
    }
}

TEST_F(PluginAreaCalls, TheVariableNamedLikeTheAreaHoldsTheReference) {
    struct Row {
        const char* label;
        std::string routine;
        bool mirrored;
    };
    const Row rows[] = {
        {"a routine by name", "TA_Area", true},
        {"kind 10 works the same", "TA_Nowhere", true},
        {"a routine given by number", "\xFE", false},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // A new name for each row, so a variable turned into a long by one row cannot make the
        // next row pass.
        const std::string name = "vArea" + std::to_string(n++);
        // The first letter of the label chooses the display kind: only "kind 10 works the same"
        // starts with a k. Rewording a label can change what its row tests.
        FormRecordHandle area = Area(name, row.routine, row.label[0] == 'k' ? 10 : 11);
        Fields(area)->reservedWord1 = 1;
        // A text in the variable first: it becomes the long.
        ValueCell text{};
        // Starting from a text makes both outcomes visible: a mirrored variable has changed its
        // type to long, and the one of a routine given by number is still a text, for which
        // VariableLong answers false.
        ValueParamToText(P("words").data(), text);
        SetVariableValueByName(kVariableScopeProcess, P(name).data(), &text);
        Call(area, 0, kPluginAreaCallInit);
        int32_t value = 0;
        EXPECT_EQ(row.mirrored, VariableLong(name, &value));
        if (row.mirrored) {
            EXPECT_EQ(Fields(area)->reservedLong0, value);
        }
        // The mouse-down makes the plug-in raise its reference by one, so this checks that the
        // variable follows later changes and not just the init.
        Call(area, eAE_MouseDown);
        EXPECT_EQ(row.mirrored, VariableLong(name, &value));
        if (row.mirrored) {
            EXPECT_EQ(Fields(area)->reservedLong0, value);
        }
    }
}

TEST_F(PluginAreaCalls, OnlyAreasNotGivenByNumberAreClippedAndEveryClipComesBack) {
    // Taken before the first call and compared after the second, so a clip left behind by either
    // the clipped or the unclipped call would show.
    RgnHandle before = NewRgn();
    GetClip(before);
    FormRecordHandle named = Area("vArea", "TA_Area");
    Call(named, eAE_Update);
    EXPECT_EQ(1, fForms.visibleAsked);
    FormRecordHandle numbered = Area("vOther", "\xFE");
    Fields(numbered)->reservedWord1 = 1;
    Call(numbered, eAE_Update);
    EXPECT_EQ(1, fForms.visibleAsked) << "an area given by number is not clipped";
    RgnHandle after = NewRgn();
    GetClip(after);
    EXPECT_TRUE(EqualRgn(before, after));
    DisposeRgn(before);
    DisposeRgn(after);
}

TEST_F(PluginAreaCalls, ThePrintBandIsTheRectangleOfItsEvent) {
    // A global the host reads for the print band event alone: that event reports the corner 300,
    // 400, while the update after it gets the area's own top of 10 although the band is still set.
    gPrintBandRect = Rect{300, 400, 500, 600};
    FormRecordHandle area = Area("vArea", "TA_Area");
    const EventRecord band = Call(area, eAE_PrintBand);
    EXPECT_EQ(300, band.where.v);
    EXPECT_EQ(400, band.where.h);
    const EventRecord update = Call(area, eAE_Update);
    EXPECT_EQ(10, update.where.v);
    gPrintBandRect = Rect{0, 0, 0, 0};
}

TEST_F(PluginAreaCalls, ADisabledPluginIsRefusedSilently) {
    FormRecordHandle area = Area("vArea", "TA_Area");
    Fields(area)->reservedLong0 = 321;
    // The routine name still resolves, so only the disabled entry stops the call. The message
    // stays 8 and does not become 4444, which keeps a refused plug-in distinct from an area that
    // has no routine.
    GetPluginEntry(1)->fEnabled = 0;
    const EventRecord reply = Call(area, eAE_MouseDown, kPluginAreaCallEvent, 8);
    EXPECT_EQ(0, PluginCalls());
    EXPECT_EQ(8u, uint32_t(reply.message));
    EXPECT_EQ(321, Fields(area)->reservedLong0);
    GetPluginEntry(1)->fEnabled = 1;
}

// ---- Area handlers of dialogs ----

TEST_F(PluginAreaCalls, ARegisteredHandlerOfTheCurrentDialogServesItsArea) {
    const void* dialog = &fDialogA;
    EnterDialog(dialog);
    // The routine name resolves to nothing, so a reply other than 4444 can come only from the
    // registered handler.
    FormRecordHandle area = Area("vArea", "TA_Nowhere");
    Fields(area)->reservedLong0 = 12;
    const int32_t id = RegisterAreaHandler(dialog, P("vArea").data(), TestHandler);
    ASSERT_NE(0, id);
    // The host finds the handler through the variable named like the area with a # added, which
    // holds the registration's id. The variable without the # is the one that receives the
    // reference.
    SetVariableLong("vArea#", id);
    const EventRecord reply = Call(area, eAE_Update);
    EXPECT_EQ(1, gSeen.calls);
    EXPECT_EQ(12, gSeen.reference);
    EXPECT_EQ("vArea", gSeen.name);
    // The unary plus gives the macro a promoted copy of the field instead of a reference to it.
    EXPECT_EQ(10, +gSeen.rect.fTop);
    EXPECT_EQ(220, +gSeen.rect.fRight);
    EXPECT_EQ(eAE_Update, gSeen.what);
    // Clipped to the area within its visible part.
    EXPECT_EQ(50, gSeen.clip.top);
    EXPECT_EQ(60, gSeen.clip.left);
    EXPECT_EQ(90, gSeen.clip.bottom);
    EXPECT_EQ(100, gSeen.clip.right);
    EXPECT_EQ(99u, uint32_t(reply.message));
    EXPECT_EQ(55, Fields(area)->reservedLong0);
    int32_t value = 0;
    EXPECT_TRUE(VariableLong("vArea", &value));
    EXPECT_EQ(55, value);
    EXPECT_EQ(0, PluginCalls());
}

// A handler that closes its area's form: the record it disposed is not written afterwards, and
// the variable named like the area still gets the reference.
FormRecordHandle gDisposedDuringCall = nullptr;
// Writes the reference after the record is gone, so what it is given has to be storage outside the
// record's block.
void DisposingHandler(int32_t* reference, const uint8_t*, const PA_Rect*, PA_Event* event) {
    DisposeHandle(reinterpret_cast<Handle>(gDisposedDuringCall));
    *reference = 66;
    event->fMessage = 88;
}

TEST_F(PluginAreaCalls, AnAreaWhoseRecordGoesDuringTheCallIsNotWrittenAfterIt) {
    const void* dialog = &fDialogA;
    EnterDialog(dialog);
    // Made without the fixture's Area, because the handler disposes it and TearDown must not
    // dispose it again.
    gDisposedDuringCall = NewAreaRecord("vArea", "TA_Nowhere");
    SetVariableLong("vArea#", RegisterAreaHandler(dialog, P("vArea").data(), DisposingHandler));
    EventRecord event{};
    event.what = eAE_Update;
    CallPluginAreaEvent(reinterpret_cast<Handle>(gDisposedDuringCall), &event,
                        kPluginAreaCallEvent);
    EXPECT_EQ(88u, uint32_t(event.message)) << "the reply still comes back";
    int32_t value = 0;
    EXPECT_TRUE(VariableLong("vArea", &value)) << "the variable still mirrors the reference";
    EXPECT_EQ(66, value);
    gDisposedDuringCall = nullptr;
}

TEST_F(PluginAreaCalls, DesignEventsNeverLookForAHandler) {
    const void* dialog = &fDialogA;
    EnterDialog(dialog);
    FormRecordHandle area = Area("vArea", "TA_Area");
    SetVariableLong("vArea#", RegisterAreaHandler(dialog, P("vArea").data(), TestHandler));
    struct Row {
        uint16_t what;
        bool handler;
    };
    // Both ends of the range 600 to 650 go to the plug-in, as 1600 and 1650, although a valid
    // handler is registered. The neighbours 599 and 651 go to the handler and answer 99.
    const Row rows[] = {{eAE_DesignUpdate, false},
                        {600, false},
                        {625, false},
                        {650, false},
                        {599, true},
                        {651, true},
                        {eAE_Update, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int32_t handled = gSeen.calls;
        const intptr_t plugin = PluginCalls();
        const EventRecord reply = Call(area, row.what);
        EXPECT_EQ(row.handler ? 1 : 0, gSeen.calls - handled);
        EXPECT_EQ(row.handler ? 0 : 1, PluginCalls() - plugin);
        EXPECT_EQ(row.handler ? 99u : 1000u + row.what, uint32_t(reply.message));
    }
}

// Whatever number "<area>#" holds, only the id of a live registration of the current dialog for
// that area calls a handler; anything else calls no handler (and this area has no routine).
TEST_F(PluginAreaCalls, AnyOtherNumberInTheHandlerVariableCallsNothing) {
    const void* dialogA = &fDialogA;
    const void* dialogB = &fDialogB;
    const int32_t live = RegisterAreaHandler(dialogA, P("vArea").data(), TestHandler);
    const int32_t stale = RegisterAreaHandler(dialogA, P("vGone").data(), TestHandler);
    UnregisterAreaHandler(stale);
    const int32_t replaced = RegisterAreaHandler(dialogA, P("vArea2").data(), TestHandler);
    // A second registration for the same dialog and area takes the place of the first and gets a
    // new id. The old id must then find nothing, not the new handler.
    const int32_t replacement = RegisterAreaHandler(dialogA, P("vArea2").data(), OtherHandler);
    const int32_t others = RegisterAreaHandler(dialogB, P("vArea").data(), TestHandler);
    const int32_t otherArea = RegisterAreaHandler(dialogA, P("vSomewhere").data(), TestHandler);
    const int32_t closed = RegisterAreaHandler(dialogB, P("vArea3").data(), TestHandler);
    UnregisterAreaHandlers(dialogB);
    ASSERT_NE(0, live);
    EXPECT_NE(replaced, replacement);

    struct Row {
        const char* label;
        std::string area;
        int32_t value;
        bool inDialog;
        uint32_t message; // 99: TestHandler; 77: OtherHandler; 4444: nothing
    };
    // Cast down to the 32 bits a long variable can hold. The row using it shows that the number is
    // looked up as an id and never called as an address.
    const int32_t address =
        int32_t(reinterpret_cast<intptr_t>(reinterpret_cast<void*>(&TestHandler)));
    const Row rows[] = {
        {"the live id", "vArea", live, true, 99},
        {"the live id outside dialog variables", "vArea", live, false, 4444},
        {"a forged number", "vArea", 123456, true, 4444},
        {"a negative number", "vArea", -7, true, 4444},
        {"the handler's address", "vArea", address, true, 4444},
        {"a stale id", "vGone", stale, true, 4444},
        {"a replaced registration's id", "vArea2", replaced, true, 4444},
        {"its replacement", "vArea2", replacement, true, 77},
        {"another dialog's id for the same area", "vArea", others, true, 4444},
        {"a closed dialog's id", "vArea3", closed, true, 4444},
        {"an id of another area of the dialog", "vArea", otherArea, true, 4444},
        {"zero", "vArea", 0, true, 4444},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row inside the dialog sets the flags again, since the row outside it leaves flag 1
        // cleared. That row changes nothing else: dialog A is still the current one from the row
        // before, so the flag alone decides.
        if (row.inDialog)
            EnterDialog(dialogA);
        else
            fProcess->dialogFlags2[1] = 0;
        gSeen = HandlerSeen{};
        FormRecordHandle area = Area(row.area, "TA_Nowhere");
        Fields(area)->reservedLong0 = 40;
        SetVariableLong(row.area + "#", row.value);
        const EventRecord reply = Call(area, eAE_Update);
        EXPECT_EQ(row.message, uint32_t(reply.message));
        // The row answered by OtherHandler also expects 0 here, because only TestHandler counts
        // its calls.
        EXPECT_EQ(row.message == 99 ? 1 : 0, gSeen.calls);
        if (row.message == 4444) {
            EXPECT_EQ(40, Fields(area)->reservedLong0);
        }
    }
    EXPECT_EQ(0, PluginCalls());
}

TEST_F(PluginAreaCalls, RegistrationsNeedADialogANameAndAHandler) {
    const void* dialog = &fDialogA;
    // Each line spoils one argument in turn. The answer 0 means that nothing was registered, and 0
    // is never a live id, which is why a handler variable holding zero calls nothing.
    EXPECT_EQ(0, RegisterAreaHandler(nullptr, P("vArea").data(), TestHandler));
    EXPECT_EQ(0, RegisterAreaHandler(dialog, P("").data(), TestHandler));
    EXPECT_EQ(0, RegisterAreaHandler(dialog, nullptr, TestHandler));
    EXPECT_EQ(0, RegisterAreaHandler(dialog, P("vArea").data(), nullptr));
    const int32_t first = RegisterAreaHandler(dialog, P("vArea").data(), TestHandler);
    const int32_t second = RegisterAreaHandler(dialog, P("vOther").data(), TestHandler);
    EXPECT_NE(0, first);
    EXPECT_NE(first, second);
    // The id alone is not enough: the same id asked for with another area's name finds nothing.
    EXPECT_EQ(&TestHandler, FindAreaHandler(first, dialog, P("vArea").data()));
    EXPECT_EQ(nullptr, FindAreaHandler(first, dialog, P("vOther").data()));
    // A name of 31 characters keeps them all; the area of 40 is the same area cut.
    const std::string longName(40, 'a');
    // The 40 characters are cut to 31 on registration, so asking with the first 31 finds the
    // handler. Two longer names that agree in their first 31 characters would therefore mean the
    // same area.
    const int32_t cut = RegisterAreaHandler(dialog, P(longName).data(), TestHandler);
    EXPECT_EQ(&TestHandler, FindAreaHandler(cut, dialog, P(longName.substr(0, 31)).data()));
    UnregisterAreaHandlers(dialog);
    EXPECT_EQ(nullptr, FindAreaHandler(first, dialog, P("vArea").data()));
    EXPECT_EQ(nullptr, FindAreaHandler(cut, dialog, P(longName).data()));
}

// ---- Through a plug-in built on the API library ----

class LibraryAreaCalls : public AreaCallFixture {
protected:
    LibraryAreaCalls() : AreaCallFixture(KZ_API_AREA_PLUGIN_BUNDLE, "ApiAreaPlugin") {}
};

TEST_F(LibraryAreaCalls, TheLibrarysReadersAndRepliesMeetTheHostsAreaCall) {
    FormRecordHandle area = Area("vArea", "LA_Area");
    struct Row {
        const char* label;
        uint16_t what;
        int16_t kind;
        uint32_t message; // given
        uint32_t reply;   // the message that came back
        int32_t reference;
    };
    // The rows share one area and depend on their order, because the reference carries over: the
    // focus question expects the 7000 that init stored, and the last row expects the error code
    // left by the row before it. The refused reply leaves its message at the given 5 and reports
    // the error through the reference.
    const Row rows[] = {
        {"init reads the properties and sets the reference", 0, kPluginAreaCallInit, 0, 0, 7000},
        {"is focusable", eAE_IsFocusable, kPluginAreaCallEvent, 0, 101, 7000},
        {"a key goes to the next field", eAE_KeyDown, kPluginAreaCallEvent, 0x61, 110, 0x61},
        {"a reply on the wrong event is refused", eAE_MouseUp, kPluginAreaCallEvent, 5, 5,
         eER_BadEventCall},
        {"an event not taken", eAE_Cursor + 100, kPluginAreaCallEvent, 0, 112, eER_BadEventCall},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const EventRecord reply = Call(area, row.what, row.kind, row.message);
        EXPECT_EQ(row.reply, uint32_t(reply.message));
        EXPECT_EQ(row.reference, Fields(area)->reservedLong0);
    }
    // The init event answered that the properties were read.
    const EventRecord init = Call(area, 0, kPluginAreaCallInit, 0);
    EXPECT_EQ(0x600, init.modifiers);

    // The update reads the area's rectangle and its name.
    const EventRecord update = Call(area, eAE_Update);
    // The plug-in packs the corner it read into the reference as top * 1000 + left, so 10 and 20
    // give 10020.
    EXPECT_EQ(10 * 1000 + 20, Fields(area)->reservedLong0);
    // The length of the name "vArea", as the library's reader returned it to the plug-in.
    EXPECT_EQ(5u, update.modifiers);
}

} // namespace
