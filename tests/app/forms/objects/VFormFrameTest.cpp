// Frame form objects and their owner part: the pending script context handed over and
// dispatched (through a recording owner and through the list box's own object), the frame event
// that arms, sends and retires it, the references and their results, the list box's view hook
// and its saved view settings at destruction, and the colours of colour indexes.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FormObjectTestSupport.h"
#include "PascalStrings.h"
#include "forms/objects/FormGridViews.h"
#include "forms/objects/FrameScripts.h"
#include "forms/objects/VFormFrame.h"
#include "forms/objects/VFormGrid.h"
#include "shell/windows/PaletteColors.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/system/Colors.h"
#include "ui/VFrame.h"

namespace {

using formobjects::RecordHolder;
using formobjects::RecordingContexts;
using kztest::PStr;

// A context that counts its deletion.
class CountedContext : public VFrameScriptContext {
public:
    CountedContext(uint8_t event, VKzPointer* pointer, uint8_t scope, int16_t filter, int* deleted)
        : VFrameScriptContext(event, pointer, scope, filter), fDeleted(deleted) {}
    ~CountedContext() override { ++*fDeleted; }
    int* fDeleted;
};

class CountedRef : public VSubObjectScriptRef {
public:
    CountedRef(const char* name, int16_t id, int* deleted)
        : VSubObjectScriptRef(PStr(name), id, 0, 0, nullptr), fDeleted(deleted) {}
    ~CountedRef() override { ++*fDeleted; }
    int* fDeleted;
};

VKzPointer* VariablePointer(const char* name) {
    PointerBlock block{};
    block.fClass = 1;
    block.fScope = 1;
    block.uValue.fVariable.fName[0] = uint8_t(std::strlen(name));
    std::memcpy(block.uValue.fVariable.fName + 1, name, std::strlen(name));
    return new VKzPointer(block);
}

std::string NameOf(const VKzPointer* pointer) {
    if (!pointer) return "<none>";
    const PointerBlock block = pointer->GetBlock();
    return std::string(reinterpret_cast<const char*>(block.uValue.fVariable.fName + 1),
                       block.uValue.fVariable.fName[0]);
}

// ---- a recording owner ----

// What reached the owner each time it was asked to dispatch.
struct Dispatched {
    int event;
    int scope;
    int methodFilter;
    std::string subObject;
    bool armed;
    bool operator==(const Dispatched&) const = default;
};

class RecordingOwner : public IFrameOwner {
public:
    int32_t DispatchPendingEvent() override {
        const VFrameScriptContext* c = GetScriptContext();
        if (!c) {
            seen.push_back({-1, -1, -1, "", false});
            return 0;
        }
        seen.push_back({c->GetEvent(), c->GetScope(), c->GetMethodFilter(), NameOf(c->GetPointer()),
                        c->IsArmed()});
        return 7;
    }
    std::vector<Dispatched> seen;
};

// How a view reports: the context for the event, target 1 with the column's method id, 2
// without one (0 for an event every column method hears), then the dispatch unless posted.
int32_t Report(IFrameOwner& owner, uint8_t event, VKzPointer* subObject, int16_t methodId,
               bool posted, int* deleted) {
    const uint8_t scope = methodId != 0 ? kScriptScopeMethod : kScriptScopeNone;
    owner.SetScriptContext(new CountedContext(event, subObject, scope, methodId, deleted));
    return posted ? 0 : owner.DispatchPendingEvent();
}

TEST(RecordingFrameOwner, ContextsArriveAsHandedOverAndReplaceThePendingOne) {
    RecordingOwner owner;
    int deleted = 0;
    EXPECT_EQ(Report(owner, 20, VariablePointer("aNames"), 12, false, &deleted), 7);
    EXPECT_EQ(Report(owner, 31, nullptr, 0, false, &deleted), 7);
    EXPECT_EQ(deleted, 1); // the first went when the second was handed over
    // A posted event is only handed over; the one pending before goes.
    EXPECT_EQ(Report(owner, 20, VariablePointer("aQty"), 0, true, &deleted), 0);
    EXPECT_EQ(deleted, 2);
    ASSERT_NE(owner.GetScriptContext(), nullptr);
    EXPECT_EQ(owner.DispatchPendingEvent(), 7);
    const std::vector<Dispatched> expected = {
        {20, 1, 12, "aNames", false}, // target 1: the column's method, then the list box's
        {31, 2, 0, "<none>", false},  // target 2: only the list box's method
        {20, 2, 0, "aQty", false},
    };
    EXPECT_EQ(owner.seen, expected);
    owner.SetScriptContext(nullptr);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(owner.GetScriptContext(), nullptr);
}

TEST(RecordingFrameOwner, TheInterfaceAloneRunsNothing) {
    IFrameOwner owner;
    int deleted = 0;
    owner.SetScriptContext(new CountedContext(4, nullptr, 0, 0, &deleted));
    EXPECT_EQ(owner.DispatchPendingEvent(), 0);
    EXPECT_EQ(deleted, 0);
}

TEST(RecordingFrameOwner, ReferencesAreOwnedAndAnswerTheirResult) {
    int deleted = 0;
    {
        IFrameOwner owner;
        int32_t result = 99;
        EXPECT_FALSE(owner.GetScriptResult(12, &result));
        EXPECT_EQ(result, 0);
        owner.AddScriptRef(new CountedRef("Column1", 12, &deleted));
        owner.AddScriptRef(new CountedRef("Column2", 12, &deleted));
        owner.AddScriptRef(nullptr);
        ASSERT_EQ(owner.CountScriptRefs(), 2);
        owner.GetScriptRef(1)->SetLastResult(5);
        owner.GetScriptRef(2)->SetLastResult(6);
        EXPECT_TRUE(owner.GetScriptResult(12, &result));
        EXPECT_EQ(result, 5); // the first with the id
        EXPECT_FALSE(owner.GetScriptResult(13, &result));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(owner.GetScriptRef(0), nullptr);
        EXPECT_EQ(owner.GetScriptRef(3), nullptr);
        owner.SetScriptContext(new CountedContext(4, nullptr, 0, 0, &deleted));
    }
    EXPECT_EQ(deleted, 3);
}

TEST(RecordingFrameOwner, AReferenceNameIsCutTo31Characters) {
    const std::string longName(40, 'n');
    VSubObjectScriptRef reference(PStr(longName.c_str()), 3, 0x10, 0x2, VariablePointer("a"));
    EXPECT_EQ(reference.GetName()[0], 31);
    EXPECT_EQ(reference.GetMethodId(), 3);
    EXPECT_EQ(reference.GetLastResult(), 0);
    EXPECT_TRUE(reference.GetEventMask().Has(4));
    EXPECT_TRUE(reference.GetEventMask().Has(33));
    EXPECT_EQ(NameOf(reference.GetSubObjectPointer()), "a");
    VSubObjectScriptRef unnamed(nullptr, 0, 0, 0, nullptr);
    EXPECT_EQ(unnamed.GetName()[0], 0);
}

TEST(RecordingFrameOwner, AReferenceGivesItsPointerRecordAndFreesItsLines) {
    VSubObjectScriptRef reference(PStr("col"), 3, 0, 0, VariablePointer("a"));
    PointerBlock out;
    std::memset(&out, 0x5A, sizeof out);
    reference.GetPointer(&out, 4);
    EXPECT_EQ(NameOf(reference.GetSubObjectPointer()), "a");
    EXPECT_EQ(+out.fClass, kPointerClassVariable);
    EXPECT_EQ(out.uValue.fVariable.fName[0], 1);
    EXPECT_EQ(out.uValue.fVariable.fName[1], 'a');
    reference.GetPointer(nullptr, 4);
    // Without a pointer the record is empty.
    VSubObjectScriptRef bare(PStr("col"), 3, 0, 0, nullptr);
    std::memset(&out, 0x5A, sizeof out);
    bare.GetPointer(&out, 4);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&out);
    EXPECT_TRUE(std::all_of(bytes, bytes + 7, [](uint8_t b) { return b == 0; }));
    // The lines go with the reference, replaced lines at once.
    Handle first = NewHandle(8);
    Handle second = NewHandle(8);
    Handle lines = NewHandle(8);
    Handle later = NewHandle(4);
    Handle laterLine = NewHandle(8);
    ASSERT_TRUE(first && second && lines && later && laterLine);
    const uint32_t refs[2] = {ToRef32(first), ToRef32(second)};
    std::memcpy(*lines, refs, sizeof refs);
    const uint32_t laterRef = ToRef32(laterLine);
    std::memcpy(*later, &laterRef, sizeof laterRef);
    {
        VSubObjectScriptRef owner(PStr("col"), 3, 0, 0, nullptr);
        owner.SetLines(lines, 2);
        EXPECT_EQ(owner.GetLineCount(), 2);
        owner.SetLines(later, 1);
        EXPECT_FALSE(IsLiveHandle(lines));
        EXPECT_FALSE(IsLiveHandle(first));
        EXPECT_FALSE(IsLiveHandle(second));
        EXPECT_EQ(owner.GetLines(), later);
    }
    EXPECT_FALSE(IsLiveHandle(later));
    EXPECT_FALSE(IsLiveHandle(laterLine));
}

// ---- the list box's own object ----

// Events sent by form objects, with the method id and the mask answer the object gives.
class EventContexts : public RecordingContexts {
public:
    int32_t RunFormEventMethods(VFormContext*, int32_t event, VFormObject* object) override {
        int32_t effective = 0;
        const bool enabled = object && object->IsEventEnabled(event, &effective);
        sent.push_back({event, object ? object->GetMethodId() : -1, enabled ? effective : -1});
        if (during) during(event);
        return 40 + event;
    }
    struct Sent {
        int32_t event;
        int32_t methodId;
        int32_t runsAs; // -1: the mask refuses it
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent;
    std::function<void(int32_t)> during;
};

FormRecordHandle NewListBoxRecord(int16_t methodId, std::initializer_list<int32_t> events) {
    auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(kListBoxRecordSize));
    (*record)->type = kListBoxRecordType;
    ListBoxRecord* list = RecordAs<ListBoxRecord>(record);
    list->methodId = methodId;
    FormEventMask mask{{0, 0}};
    for (int32_t e : events)
        mask.Set(e, true);
    list->eventMask = mask;
    return record;
}

// A frame object whose dispatch flag the tests may turn off.
class ProbeFrame : public VFormFrame {
public:
    explicit ProbeFrame(FormRecordHandle record) : VFormFrame(nullptr, record, 0) {}
    using VFormFrame::SetDispatchFlag;
};

TEST(FormFrame, ConstructionLeavesNoFrameNoContextAndWantsIdle) {
    RecordHolder record(NewListBoxRecord(7, {4}));
    ProbeFrame frame(record.record);
    EXPECT_EQ(frame.GetContentFrame(), nullptr);
    EXPECT_EQ(frame.GetScriptContext(), nullptr);
    EXPECT_EQ(frame.GetEventDepth(), 0);
    EXPECT_TRUE(frame.GetDispatchFlag());
    EXPECT_TRUE(frame.WantsIdle());
    EXPECT_EQ(frame.GetMethodId(), 7);
}

TEST(FormFrame, DispatchSendsTheContextsEventThroughTheObjectAndDeletesIt) {
    EventContexts contexts;
    RecordHolder record(NewListBoxRecord(7, {4, 20}));
    ProbeFrame frame(record.record);
    int deleted = 0;
    frame.SetScriptContext(new CountedContext(20, VariablePointer("aNames"), 1, 12, &deleted));
    contexts.during = [&](int32_t) {
        ASSERT_NE(frame.GetScriptContext(), nullptr);
        EXPECT_TRUE(frame.GetScriptContext()->IsArmedAt(1));
        EXPECT_EQ(frame.GetEventDepth(), 1);
    };
    EXPECT_EQ(frame.DispatchPendingEvent(), 60);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(frame.GetScriptContext(), nullptr);
    EXPECT_EQ(frame.GetEventDepth(), 0);
    // A double click runs as a click when the mask has only clicks.
    frame.SetScriptContext(new CountedContext(13, nullptr, 2, 0, &deleted));
    frame.DispatchPendingEvent();
    const std::vector<EventContexts::Sent> expected = {{20, 7, 20}, {13, 7, 4}};
    EXPECT_EQ(contexts.sent, expected);
    EXPECT_EQ(deleted, 2);
}

TEST(FormFrame, WithoutAContextNothingIsSentForNoEventButOtherEventsGoUnchanged) {
    EventContexts contexts;
    RecordHolder record(NewListBoxRecord(7, {35}));
    ProbeFrame frame(record.record);
    EXPECT_EQ(frame.DispatchPendingEvent(), 0);
    EXPECT_EQ(frame.SendFrameEvent(kFrameEventNone), 0);
    EXPECT_TRUE(contexts.sent.empty());
    EXPECT_EQ(frame.SendFrameEvent(35), 75);
    ASSERT_EQ(contexts.sent.size(), 1u);
    EXPECT_EQ(contexts.sent[0].event, 35);
}

TEST(FormFrame, AContextWithNoEventOfItsOwnSendsTheFrameEvent) {
    EventContexts contexts;
    RecordHolder record(NewListBoxRecord(7, {}));
    ProbeFrame frame(record.record);
    int deleted = 0;
    frame.SetScriptContext(new CountedContext(kFrameEventNone, nullptr, 2, 0, &deleted));
    frame.SendFrameEvent(15);
    ASSERT_EQ(contexts.sent.size(), 1u);
    EXPECT_EQ(contexts.sent[0].event, 15);
    EXPECT_EQ(contexts.sent[0].runsAs, -1); // the mask refuses it; the methods decide
    EXPECT_EQ(deleted, 1);
}

TEST(FormFrame, WithTheDispatchFlagOffNothingIsSentAndTheContextWaits) {
    EventContexts contexts;
    RecordHolder record(NewListBoxRecord(7, {20}));
    ProbeFrame frame(record.record);
    int deleted = 0;
    frame.SetScriptContext(new CountedContext(20, nullptr, 2, 0, &deleted));
    frame.SetDispatchFlag(false);
    EXPECT_EQ(frame.DispatchPendingEvent(), 0);
    EXPECT_TRUE(contexts.sent.empty());
    EXPECT_EQ(deleted, 0);
    EXPECT_FALSE(frame.GetScriptContext()->IsArmed());
    frame.SetDispatchFlag(true);
    EXPECT_EQ(frame.DispatchPendingEvent(), 60);
    EXPECT_EQ(deleted, 1);
}

// A method that reports again: the nested dispatch arms the new context, sends it and deletes
// it at its own end; the outer call finds its context gone and leaves the new state alone.
TEST(FormFrame, ANestedDispatchOwnsTheContextStoredDuringTheEvent) {
    EventContexts contexts;
    RecordHolder record(NewListBoxRecord(7, {14, 20}));
    ProbeFrame frame(record.record);
    int deleted = 0;
    std::vector<int32_t> depths;
    contexts.during = [&](int32_t event) {
        depths.push_back(frame.GetEventDepth());
        if (event != 20) return;
        frame.SetScriptContext(new CountedContext(14, nullptr, 2, 0, &deleted));
        EXPECT_EQ(deleted, 1); // the outer one went
        EXPECT_EQ(frame.DispatchPendingEvent(), 54);
        EXPECT_EQ(frame.GetScriptContext(), nullptr);
        EXPECT_EQ(deleted, 2);
    };
    frame.SetScriptContext(new CountedContext(20, nullptr, 2, 0, &deleted));
    EXPECT_EQ(frame.DispatchPendingEvent(), 60);
    const std::vector<int32_t> expectedDepths = {1, 2};
    EXPECT_EQ(depths, expectedDepths);
    EXPECT_EQ(contexts.sent.size(), 2u);
    EXPECT_EQ(frame.GetEventDepth(), 0);
    EXPECT_EQ(deleted, 2);
}

// A context stored during an event and not dispatched waits for the next frame event, which
// arms it: it is not the running call's to delete.
TEST(FormFrame, AContextStoredDuringAnEventWaitsForTheNextFrameEvent) {
    EventContexts contexts;
    RecordHolder record(NewListBoxRecord(7, {14, 35}));
    ProbeFrame frame(record.record);
    int deleted = 0;
    contexts.during = [&](int32_t event) {
        if (event == 35) frame.SetScriptContext(new CountedContext(14, nullptr, 2, 0, &deleted));
    };
    frame.SendFrameEvent(35);
    ASSERT_NE(frame.GetScriptContext(), nullptr);
    EXPECT_FALSE(frame.GetScriptContext()->IsArmed());
    EXPECT_EQ(deleted, 0);
    contexts.during = nullptr;
    frame.SendFrameEvent(37);
    ASSERT_EQ(contexts.sent.size(), 2u);
    EXPECT_EQ(contexts.sent[1].event, 14);
    EXPECT_EQ(deleted, 1);
}

// The context being sent is replaced by one that is only stored: the call that armed the first
// no longer owns anything, and the stored one waits, unarmed, for the next frame event.
TEST(FormFrame, AContextReplacedWhileItsEventRunsLeavesTheNewOnePending) {
    EventContexts contexts;
    RecordHolder record(NewListBoxRecord(7, {14, 20}));
    ProbeFrame frame(record.record);
    int deleted = 0;
    contexts.during = [&](int32_t event) {
        if (event == 20) frame.SetScriptContext(new CountedContext(14, nullptr, 2, 0, &deleted));
    };
    frame.SetScriptContext(new CountedContext(20, nullptr, 2, 0, &deleted));
    EXPECT_EQ(frame.DispatchPendingEvent(), 60);
    EXPECT_EQ(deleted, 1);
    ASSERT_NE(frame.GetScriptContext(), nullptr);
    EXPECT_EQ(frame.GetScriptContext()->GetEvent(), 14);
    EXPECT_FALSE(frame.GetScriptContext()->IsArmed());
    contexts.during = nullptr;
    EXPECT_EQ(frame.DispatchPendingEvent(), 54);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(frame.GetScriptContext(), nullptr);
}

TEST(FormFrame, EveryFrameEventClearsTheResults) {
    EventContexts contexts;
    RecordHolder record(NewListBoxRecord(7, {}));
    ProbeFrame frame(record.record);
    int deleted = 0;
    frame.AddScriptRef(new CountedRef("Column1", 12, &deleted));
    frame.GetScriptRef(1)->SetLastResult(5);
    frame.SendFrameEvent(kFrameEventNone);
    int32_t result = -1;
    EXPECT_TRUE(frame.GetScriptResult(12, &result));
    EXPECT_EQ(result, 0);
}

TEST(FormFrame, OnlyAWholeListBoxRecordGivesItsMethodId) {
    auto shortRecord = reinterpret_cast<FormRecordHandle>(NewHandleClear(70));
    (*shortRecord)->type = kListBoxRecordType;
    {
        ProbeFrame frame(shortRecord);
        EXPECT_EQ(frame.GetMethodId(), 0);
    }
    DisposeHandle(reinterpret_cast<Handle>(shortRecord));
}

// ---- the list box's view hook and its saved settings ----

// Views made by counting frames; the order of what the object did as it went.
class RecordingViews : public IFormGridViews {
public:
    RecordingViews() { SetFormGridViews(this); }
    ~RecordingViews() override { SetFormGridViews(nullptr); }
    VFrame* MakeView(VFormGrid& grid) override {
        log.push_back("make");
        made = &grid;
        return new VFrame(nullptr, nullptr);
    }
    void DeleteView(VFormGrid& grid, VFrame* view) override {
        const auto* list = RecordAs<ListBoxRecord>(grid.GetRecord());
        log.push_back(std::string("delete, settings ") + (list->storedState ? "kept" : "gone") +
                      ", frame field " + (grid.GetContentFrame() ? "set" : "clear"));
        delete view;
    }
    void BindSelectionVariable(VFrame* view, ConstStr255Param name, int32_t scope) override {
        log.push_back("bind " + std::string(reinterpret_cast<const char*>(name + 1), name[0]) +
                      " scope " + std::to_string(scope) + (view ? "" : " without a view"));
    }
    void SettleVariableNames(VFrame*) override { log.push_back("settle"); }
    std::vector<std::string> log;
    VFormGrid* made = nullptr;
};

TEST(FormGridView, WithoutAnInstalledViewMakerTheListBoxHasNoView) {
    RecordHolder record(NewListBoxRecord(7, {}));
    VFormGrid grid(nullptr, record.record, 0);
    EXPECT_EQ(grid.GetContentFrame(), nullptr);
    EXPECT_EQ(grid.GetColumnCount(nullptr), 0);
}

// A view made while one implementation was installed goes back to it, not to the one installed
// when the list box goes.
TEST(FormGridView, TheViewGoesBackToItsMakerWhateverIsInstalledLater) {
    RecordingViews maker;
    RecordHolder record(NewListBoxRecord(7, {}));
    auto grid = std::make_unique<VFormGrid>(nullptr, record.record, 0);
    ASSERT_NE(grid->GetContentFrame(), nullptr);
    {
        RecordingViews later;
        grid.reset();
        EXPECT_TRUE(later.log.empty());
    }
    ASSERT_EQ(maker.log.size(), 4u);
    EXPECT_EQ(maker.log[3].rfind("delete", 0), 0u);
}

TEST(FormGridView, TheInstalledMakerMakesAndDeletesTheView) {
    RecordingViews views;
    RecordHolder record(NewListBoxRecord(7, {}));
    Handle settings = NewHandle(16);
    RecordAs<ListBoxRecord>(record.record)->storedState = ToRef32(settings);
    {
        VFormGrid grid(nullptr, record.record, 0);
        EXPECT_EQ(views.made, &grid);
        EXPECT_NE(grid.GetContentFrame(), nullptr);
    }
    const std::vector<std::string> expected = {"make", "bind  scope 0", "settle",
                                               "delete, settings gone, frame field clear"};
    EXPECT_EQ(views.log, expected);
    EXPECT_EQ(+RecordAs<ListBoxRecord>(record.record)->storedState, 0u);
    EXPECT_FALSE(IsLiveHandle(settings));
}

// Building binds the selection to the record's variable, its name read only as far as its field
// holds, then settles the references; once, from the constructor.
TEST(FormGridView, BuildingBindsTheRecordsVariableThenSettlesTheNames) {
    struct Case {
        std::string name;
        uint8_t scope;
        std::string bound;
    };
    const Case cases[] = {
        {"picked", 1, "bind picked scope 1"},
        {"<>shared", 2, "bind <>shared scope 2"},
        {std::string(40, 'n'), 1, "bind " + std::string(31, 'n') + " scope 1"},
    };
    for (const Case& c : cases) {
        RecordingViews views;
        RecordHolder record(NewListBoxRecord(7, {}));
        ListBoxRecord* list = RecordAs<ListBoxRecord>(record.record);
        list->variableName[0] = uint8_t(c.name.size());
        std::memcpy(list->variableName + 1, c.name.data(),
                    std::min<size_t>(c.name.size(), kFormRecordNameSize - 1));
        list->variableScope = c.scope;
        VFormGrid grid(nullptr, record.record, 0);
        EXPECT_TRUE(grid.IsBuilt());
        EXPECT_EQ(grid.GetDropColumn(), -1);
        const std::vector<std::string> expected = {"make", c.bound, "settle"};
        EXPECT_EQ(views.log, expected) << c.name;
    }
}

// Without a view nothing is bound, and the object does not count as built.
TEST(FormGridView, WithoutAViewNothingIsBound) {
    RecordHolder record(NewListBoxRecord(7, {}));
    VFormGrid grid(nullptr, record.record, 0);
    EXPECT_FALSE(grid.IsBuilt());
    EXPECT_EQ(grid.GetDropColumn(), -1);
}

// The drag scrap object the record holds goes with the object and its field is cleared, so that
// the record's disposal does not delete it again.
class CountedScrap : public VObject {
public:
    explicit CountedScrap(int* deleted) : fDeleted(deleted) {}
    ~CountedScrap() override { ++*fDeleted; }
    int* fDeleted;
};

TEST(FormGridView, TheDragScrapObjectIsDeletedOnceWithTheObject) {
    int deleted = 0;
    auto record = NewListBoxRecord(7, {});
    RecordAs<ListBoxRecord>(record)->dragDrop = ToRef32(new CountedScrap(&deleted));
    delete new VFormGrid(nullptr, record, 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(+RecordAs<ListBoxRecord>(record)->dragDrop, 0u);
    DisposeFormRecords(&record, false);
    EXPECT_EQ(deleted, 1);
}

// The settings go with the object and the field is cleared, so that the record's disposal does
// not free them a second time: a handle made afterwards (which may take the freed one's place)
// survives the disposal of the record.
TEST(FormGridView, TheSavedSettingsAreFreedOnceWhenTheObjectAndItsRecordGo) {
    auto record = NewListBoxRecord(7, {});
    Handle settings = NewHandle(16);
    ASSERT_NE(settings, nullptr);
    RecordAs<ListBoxRecord>(record)->storedState = ToRef32(settings);
    delete new VFormGrid(nullptr, record, 0);
    EXPECT_FALSE(IsLiveHandle(settings));
    EXPECT_EQ(+RecordAs<ListBoxRecord>(record)->storedState, 0u);
    Handle later = NewHandle(16);
    ASSERT_NE(later, nullptr);
    DisposeFormRecords(&record, false);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_TRUE(IsLiveHandle(later));
    DisposeHandle(later);
}

// A stale or forged number in the field is no handle: the memory manager refuses it.
TEST(FormGridView, AFieldNamingNoLiveHandleIsOnlyCleared) {
    RecordHolder record(NewListBoxRecord(7, {}));
    Handle freed = NewHandle(8);
    DisposeHandle(freed);
    RecordAs<ListBoxRecord>(record.record)->storedState = ToRef32(freed);
    delete new VFormGrid(nullptr, record.record, 0);
    EXPECT_EQ(+RecordAs<ListBoxRecord>(record.record)->storedState, 0u);
}

// ---- colours of colour indexes ----

// A palette of three entries: two of any 16-bit components and one whose components are bytes
// times 257.
Handle ThreeEntryPalette() {
    const uint16_t entries[3][3] = {
        {0x1234, 0x5678, 0x9ABC}, {0xFFFF, 0x8080, 0x01FF}, {0xDDDD, 0x0808, 0x0606}};
    Handle h = NewHandleClear(16 + 3 * 16);
    auto* b = reinterpret_cast<uint8_t*>(*h);
    b[1] = 3;
    for (int e = 0; e < 3; ++e)
        for (int c = 0; c < 3; ++c) {
            b[16 + e * 16 + c * 2] = uint8_t(entries[e][c] >> 8);
            b[16 + e * 16 + c * 2 + 1] = uint8_t(entries[e][c]);
        }
    return h;
}

TEST(PaletteIndexColors, RowsPackedByTheHighByte) {
    Handle palette = ThreeEntryPalette();
    ReplaceApplicationPalette(palette);
    DisposeHandle(palette);
    struct Row {
        int32_t index;
        int32_t packed;
        const char* what;
    };
    const Row rows[] = {
        {0, 0x000000, "standard black"},
        {1, 0xFFFFFF, "standard white"},
        {2, 0x0608DD, "standard red 0xDD0806"},
        {7, 0x05F3FC, "standard yellow 0xFCF305"},
        {8, 0x000000, "past the standard colours"},
        {256, 0x9A5612, "entry 0: the high bytes of 1234 5678 9ABC"},
        {257, 0x0180FF, "entry 1: the high bytes of FFFF 8080 01FF"},
        {258, 0x0608DD, "entry 2: bytes times 257, high and low byte alike"},
        {259, 0x000000, "past the palette's entries"},
        {-1, -1, "a marker: no colour"},
        {-2, -2, "a marker"},
        {-255, -255, "a row without a colour of its own"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(PackedColorValue(VFormObject::PaletteIndexToColor(r.index)), r.packed);
    }
    ReplaceApplicationPalette(nullptr);
}

// 1000 and 1001 are the look's automatic text and background colours (look colours 25 and 17);
// without a look colour they are black and white.
TEST(PaletteIndexColors, TheAutomaticIndexesAreTheLooksColours) {
    ASSERT_LT(GetLookColor(25), 0);
    EXPECT_EQ(PackedColorValue(VFormObject::PaletteIndexToColor(1000)), 0x000000);
    EXPECT_EQ(PackedColorValue(VFormObject::PaletteIndexToColor(1001)), 0xFFFFFF);
    // A look whose colour 25 is 0x00334455 (red 0x55) and 17 is 0x00AABBCC.
    const LookColorSource saved = GetLookColorSource();
    SetLookColorSource([](int32_t index, int32_t* color) {
        *color = index == 25 ? 0x334455 : index == 17 ? 0xAABBCC : 0;
        return true;
    });
    EXPECT_EQ(PackedColorValue(VFormObject::PaletteIndexToColor(1000)), 0x334455);
    EXPECT_EQ(PackedColorValue(VFormObject::PaletteIndexToColor(1001)), 0xAABBCC);
    SetLookColorSource(saved);
}

} // namespace
