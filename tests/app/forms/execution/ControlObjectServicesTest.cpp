// What execution installs for the control objects: their entry views are entry-filtered views
// of the form window, the theme default button's draw handler goes on its control's own target
// (and goes with it), and the tables their fields show are marked in the entry context.
#include <gtest/gtest.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/Controls.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>

#include <cstring>

#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/EntryFilters.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "shell/windows/WindowTable.h"

namespace {

class ControlObjectServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitWindowTable());
        const Rect r{50, 50, 250, 350};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &fWindow), noErr);
        InstallFormObjectContexts();
    }
    void TearDown() override {
        RemoveFormObjectContexts();
        if (fWindow) DisposeWindow(fWindow);
        DisposeWindowTable();
    }
    WindowRef fWindow = nullptr;
};

TEST_F(ControlObjectServicesTest, EntryViewsAreFilteredViewsOfTheFormWindowUnlessDetached) {
    VFormContext context;
    auto* window = new VFormWindow(fWindow);
    context.SetWindow(window);
    FormRecordHandle record = NewActiveObjectRecord();
    ASSERT_NE(record, nullptr);
    auto* owner = new VFormObject(&context, record, 1);
    VFormObject& object = *owner;
    const Rect rect{10, 20, 30, 120};
    struct Case {
        bool detached;
        VView* parent;
    };
    for (const Case& c : {Case{false, window}, Case{true, nullptr}}) {
        VFrameTextEdit* view =
            FormObjectContexts().NewEntryTextView(&context, &object, c.detached, 0x10, rect);
        ASSERT_NE(view, nullptr);
        auto* filtered = dynamic_cast<VFilteredTextEdit*>(view);
        ASSERT_NE(filtered, nullptr);
        EXPECT_EQ(filtered->GetOwner(), &object);
        EXPECT_EQ(view->GetParent(), c.parent);
        const VRect frame(*view);
        EXPECT_EQ(frame.GetLeft(), 20);
        EXPECT_EQ(frame.GetTop(), 10);
        EXPECT_EQ(frame.GetWidth(), 100);
        EXPECT_EQ(frame.GetHeight(), 20);
        delete view;
    }
    // Without a context the view has no window either.
    VFrameTextEdit* loose = FormObjectContexts().NewEntryTextView(nullptr, &object, false, 0, rect);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetParent(), nullptr);
    delete loose;
    delete owner;
    DisposeHandle(reinterpret_cast<Handle>(record));
}

struct DrawCount {
    int calls = 0;
};

OSStatus CountAndPass(EventHandlerCallRef, EventRef, void* data) {
    ++static_cast<DrawCount*>(data)->calls;
    return eventNotHandledErr;
}

TEST_F(ControlObjectServicesTest, TheDefaultButtonDrawHandlerGoesOnItsControlAndWithIt) {
    const Rect box{10, 10, 30, 90};
    ControlRef control =
        NewControl(fWindow, &box, nullptr, true, 0, 0, 1, kControlPushButtonProc, 0);
    ASSERT_NE(control, nullptr);
    // An older handler sees the draw after the installed one passed it on: the control is then
    // drawn by itself.
    DrawCount count;
    const EventTypeSpec draw{kEventClassControl, kEventControlDraw};
    ASSERT_EQ(InstallEventHandler(GetControlEventTarget(control), CountAndPass, 1, &draw, &count,
                                  nullptr),
              noErr);
    FormObjectContexts().InstallDefaultButtonDrawHandler(control, fWindow);
    Draw1Control(control);
    EXPECT_EQ(count.calls, 1);
    // A control that is gone takes its handlers with it (the sanitizers see no leak).
    DisposeControl(control);
    EXPECT_EQ(GetControlEventTarget(control), nullptr);
    FormObjectContexts().InstallDefaultButtonDrawHandler(control, fWindow);
}

TEST_F(ControlObjectServicesTest, FieldsMarkTheirTablesInTheEntryContext) {
    saisierec record(nullptr, Handle(nullptr));
    for (int32_t table : {3, 200, 255})
        FormObjectContexts().MarkEntryTable(&record, table);
    EXPECT_EQ(record.relatedTables[31], 0x08);
    EXPECT_EQ(record.relatedTables[31 - 25], 0x01);
    EXPECT_EQ(record.relatedTables[0], 0x80);
    // Out of the set's range, or without an entry context: nothing.
    uint8_t before[32];
    std::memcpy(before, record.relatedTables, sizeof before);
    FormObjectContexts().MarkEntryTable(&record, -1);
    FormObjectContexts().MarkEntryTable(&record, 256);
    FormObjectContexts().MarkEntryTable(nullptr, 4);
    EXPECT_EQ(std::memcmp(before, record.relatedTables, sizeof before), 0);
}

} // namespace
