// Text dropped into a form object's view, as the process that owns the form's window receives
// the message: the object gets the focus, its view takes the text at the drop position and its
// method form event 45; a window that shows no form, or an object that is not the record's on
// that form, takes nothing.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "TextObjectsTestSupport.h"
#include "TextViewTestWorld.h"
#include "textedit/VFrameTextEdit.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/TextViewDropDelivery.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject_Control.h"
#include "looks/core/VI_Manager.h"
#include "pluginhost/TextViewDrops.h"
#include "shell/globals/StartupValues.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "ui/VEngine.h"

namespace {

using formobjects::ViewText;

constexpr int32_t kDropEvent = 45;

// Ignores whatever the engine asks of its host; the drops tested here need no answer from it.
void HostCallback(int32_t, EngineBlock*) {}

// A real control whose method is replaced by a log. Every object made here writes to the same
// vector, so the log tells which events ran and in what order, but not on which object.
class DropObject final : public VFormObject_Control {
public:
    DropObject(VFormContext* context, FormRecordHandle record, std::vector<int32_t>* events)
        : VFormObject_Control(context, record, 1), fEvents(events) {}
    // The mask starts empty and gets event 45 alone, so no other event is reported as enabled.
    bool GetEventMask(FormEventMask* out) override {
        FormEventMask mask{{0, 0}};
        mask.Set(kDropEvent, true);
        *out = mask;
        return true;
    }
    int32_t RunObjectMethod(int32_t event) override {
        fEvents->push_back(event);
        return 0;
    }

private:
    // Borrowed from the fixture, which must outlive the object.
    std::vector<int32_t>* fEvents;
};

class TextViewDropsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(fWorld.Start(HostCallback));
        ASSERT_TRUE(InitWindowTable());
        const Rect w{50, 50, 250, 350};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &w, &fWindow), noErr);
        InstallFormObjectContexts();

        ASSERT_NO_FATAL_FAILURE(formcontexts::AttachTwoTextObjects(
            fForm, fObjects, fRecords,
            [this](FormRecordHandle r) { return new DropObject(&fForm, r, &fEvents); }));
        // Focus starts on the first object while the tests drop on the second, so an accepted drop
        // shows as a focus change and a refused one as none.
        ASSERT_TRUE(FormContextSetFocusObject(&fForm, fObjects[0], 1));
        RegisterWindow(fWindow, 0, 0, nullptr, 0);
        // This ties the window to the form; registering the window alone does not.
        SetWindowAttachedObject(static_cast<VFormContext*>(&fForm), fWindow);
        // Drops whatever the setup logged, so the tests see only events caused by a drop.
        fEvents.clear();
    }
    // The window lets go of the form and the objects leave their page while the window still
    // exists; the window goes before the table that lists it.
    void TearDown() override {
        SetWindowAttachedObject(nullptr, fWindow);
        fForm.focusObject = nullptr;
        for (DropObject* object : fObjects)
            object->DetachFromPage(false);
        RemoveFormObjectContexts();
        DisposeSharedTextEngines();
        // TearDown also runs after a failed ASSERT in SetUp, when the window may never have been
        // made.
        if (fWindow) DisposeWindow(fWindow);
        DisposeWindowTable();
        fWorld.Stop();
    }
    // Window, record and target are passed separately so that a test can make them disagree. The
    // message is dispatched at once, and the result is true when Dispatch returns nonzero.
    bool Drop(WindowRef window, FormRecordHandle record, VFormObject* target, const char* text,
              int32_t position, bool sameView = false, bool option = false) {
        VText t;
        // Each byte becomes one UniChar, so the text must be plain ASCII.
        for (const char* c = text; *c; ++c)
            t.AppendUniChar(UniChar(*c));
        // Byte 0 carries sameView and byte 2 option: option alone gives {0, 0, 1, 0}.
        const uint8_t options[4] = {uint8_t(sameView), 0, uint8_t(option), 0};
        auto* message = new FrameTextEditDropEvent(window, record, target, t, position, options);
        const bool inserted = message->Dispatch(0) != 0;
        // The result was read before this, since the message may be gone afterwards.
        message->Release();
        return inserted;
    }

    formobjects::TextViewWorld fWorld;
    WindowRef fWindow = nullptr;
    formcontexts::TextObjectForm fForm;
    // Runs parallel to fRecords: the same index in both gives an object and its own record.
    std::vector<DropObject*> fObjects;
    std::vector<FormRecordHandle> fRecords;
    std::vector<int32_t> fEvents;
};

TEST_F(TextViewDropsTest, TheDroppedTextGoesIntoTheObjectWhichTakesTheFocusAndEventFortyFive) {
    EXPECT_TRUE(Drop(fWindow, fRecords[1], fObjects[1], "xyz", 0));
    EXPECT_EQ(fForm.focusObject, fRecords[1]);
    EXPECT_EQ(ViewText(fObjects[1]), "xyz");
    EXPECT_EQ(fEvents, std::vector<int32_t>{kDropEvent});
    // A second drop lands at its position.
    fEvents.clear();
    // Position 1 in "xyz" lies between x and y, hence "x-yz"; the object already has the focus
    // this time and still gets its event.
    EXPECT_TRUE(Drop(fWindow, fRecords[1], fObjects[1], "-", 1));
    EXPECT_EQ(ViewText(fObjects[1]), "x-yz");
    EXPECT_EQ(fEvents, std::vector<int32_t>{kDropEvent});
}

TEST_F(TextViewDropsTest, AWindowWithoutItsFormOrAStrangerObjectTakesNothing) {
    WindowRef other = nullptr;
    const Rect w{60, 60, 160, 160};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &w, &other), noErr);
    // Registered like the fixture's window but never attached to a form, so the missing form is
    // what sets it apart.
    RegisterWindow(other, 0, 0, nullptr, 0);
    struct Case {
        const char* what;
        WindowRef window;
        FormRecordHandle record;
        VFormObject* target;
    };
    // Carries the right record and form, so only its identity differs from the object the form
    // holds.
    DropObject stranger(&fForm, fRecords[1], &fEvents);
    // Each case changes one argument of the drop that succeeds in the test above. State is not
    // reset between cases, so anything one lets through also shows in the next.
    for (const Case& c : {Case{"no window", nullptr, fRecords[1], fObjects[1]},
                          Case{"a window without a form", other, fRecords[1], fObjects[1]},
                          Case{"another record's object", fWindow, fRecords[0], fObjects[1]},
                          Case{"an object the form does not hold", fWindow, fRecords[1], &stranger},
                          Case{"no target", fWindow, fRecords[1], nullptr}}) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Drop(c.window, c.record, c.target, "xyz", 0));
        EXPECT_EQ(fForm.focusObject, fRecords[0]);
        EXPECT_EQ(ViewText(fObjects[0]), "");
        EXPECT_EQ(ViewText(fObjects[1]), "");
        EXPECT_TRUE(fEvents.empty());
    }
    // A window that is gone.
    DisposeWindow(other);
    // The variable still holds the old reference, so this is not the null window case again.
    EXPECT_FALSE(Drop(other, fRecords[1], fObjects[1], "xyz", 0));
    EXPECT_EQ(ViewText(fObjects[1]), "");
    // Nothing installed: the message delivers nothing.
    RemoveFormObjectContexts();
    // The arguments are those of a valid drop; only the removed contexts can make it fail.
    EXPECT_FALSE(Drop(fWindow, fRecords[1], fObjects[1], "xyz", 0));
    // Restores what SetUp installed, since TearDown removes it again.
    InstallFormObjectContexts();
    EXPECT_EQ(ViewText(fObjects[1]), "");
}

} // namespace
