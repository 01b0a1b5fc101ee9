// Typing into a running record form with two text objects: the entry context keeps the key
// slot the before-keystroke method rewrites, the objects' focus moves go through the entry
// order, and the undo text, the double-click flag and the focus refusal live in the record
// form context.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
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
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject_Control.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/StartupValues.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VKzEvent.h"
#include "ui/VEngine.h"

namespace {

using formobjects::ViewText;

constexpr int32_t kBeforeKey = 17;
constexpr int32_t kAfterKey = 28;
constexpr int32_t kAfterEdit = 45;

// The application's event being processed, which the text views read their keys from.
VKzEvent* gProcessedEvent = nullptr;

void HostCallback(int32_t selector, EngineBlock* block) {
    if (selector == -561) block->fHandle = reinterpret_cast<PA_Handle>(gProcessedEvent);
}

// A text object whose method, for the key events, records the event and the key slot and,
// for event 17, puts `replaceKey` (when not -1) into the slot.
class TypedObject final : public VFormObject_Control {
public:
    TypedObject(VFormContext* context, FormRecordHandle record, std::vector<std::string>* trace)
        : VFormObject_Control(context, record, 1), fTrace(trace) {}
    bool GetEventMask(FormEventMask* out) override {
        FormEventMask mask{{0, 0}};
        for (int32_t e : {kBeforeKey, kAfterKey, kAfterEdit})
            mask.Set(e, true);
        *out = mask;
        return true;
    }
    int32_t RunObjectMethod(int32_t event) override {
        IFormObjectContexts& contexts = FormObjectContexts();
        const int32_t key = contexts.GetEntryKey(GetFormContext(), -1);
        fTrace->push_back("e" + std::to_string(event) + ":" + std::to_string(key));
        if (event == kBeforeKey && replaceKey >= 0)
            contexts.SetEntryKey(GetFormContext(), replaceKey);
        return 0;
    }
    int32_t replaceKey = -1;

private:
    std::vector<std::string>* fTrace;
};

EventRecord Key(uint8_t c, uint32_t virtualKey = 0) {
    EventRecord e{};
    e.what = keyDown;
    e.message = virtualKey << 8 | c;
    return e;
}

class EntryKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(fWorld.Start(HostCallback));
        InstallFormObjectContexts();

        std::vector<FormRecordHandle> records;
        ASSERT_NO_FATAL_FAILURE(formcontexts::AttachTwoTextObjects(
            fForm, fObjects, records,
            [this](FormRecordHandle r) { return new TypedObject(&fForm, r, &fTrace); }));
        ASSERT_TRUE(FormContextSetFocusObject(&fForm, fObjects[0], kFocusByEntryOrder));
        ASSERT_EQ(0, FocusedIndex());
        fTrace.clear();
    }
    void TearDown() override {
        fForm.focusObject = nullptr;
        for (TypedObject* object : fObjects)
            object->DetachFromPage(false);
        RemoveFormObjectContexts();
        DisposeSharedTextEngines();
        fWorld.Stop();
    }
    int FocusedIndex() const {
        for (size_t i = 0; i < fObjects.size(); ++i)
            if (fForm.focusObject == fObjects[i]->GetRecord()) return int(i);
        return -1;
    }
    // Types the key into the object as the application's current event.
    void Type(TypedObject* object, uint8_t c, uint32_t virtualKey = 0) {
        const EventRecord record = Key(c, virtualKey);
        VKzEvent classic(record);
        gProcessedEvent = &classic;
        object->KeyDown(record);
        gProcessedEvent = nullptr;
    }
    std::string Trace() const {
        std::string s;
        for (const auto& t : fTrace)
            s += (s.empty() ? "" : " ") + t;
        return s;
    }
    formobjects::TextViewWorld fWorld;
    formcontexts::TextObjectForm fForm;
    std::vector<TypedObject*> fObjects;
    std::vector<std::string> fTrace;
};

TEST_F(EntryKeysTest, AnObjectsForwardMoveTakesTheFocusToTheSecondFieldAndOnAround) {
    // What a typed Tab that asks to advance makes the object call: direction 1.
    FormObjectContexts().MoveFocus(&fForm, 1);
    EXPECT_EQ(1, FocusedIndex());
    FormObjectContexts().MoveFocus(&fForm, 1);
    EXPECT_EQ(0, FocusedIndex());
    EXPECT_EQ(0, fForm.focusChangeDepth);
}

TEST_F(EntryKeysTest, EnterMovesTheFocusToTheSecondFieldAndIsNotTyped) {
    Type(fObjects[0], 3);
    EXPECT_EQ(1, FocusedIndex());
    EXPECT_EQ("", ViewText(fObjects[0]));
    EXPECT_EQ("", ViewText(fObjects[1]));
    // The method saw Enter in the slot; nothing typed sent the after-key events.
    EXPECT_EQ("e17:3", Trace());
}

TEST_F(EntryKeysTest, TheMethodsReplacementOfTheKeyIsWhatIsTyped) {
    fObjects[0]->replaceKey = 0;
    Type(fObjects[0], 'q', 12);
    EXPECT_EQ("e17:113", Trace());
    EXPECT_EQ("", ViewText(fObjects[0]));
    EXPECT_TRUE(fObjects[0]->IsModified());
    EXPECT_EQ(0, FocusedIndex());

    fObjects[0]->replaceKey = 'Z';
    fTrace.clear();
    Type(fObjects[0], 'q', 12);
    EXPECT_EQ("Z", ViewText(fObjects[0]));
    EXPECT_EQ("e17:113 e28:90 e45:90", Trace());
}

TEST_F(EntryKeysTest, TheUndoTextTheDoubleClickFlagAndTheRefusalLiveInTheRecordForm) {
    IFormObjectContexts& contexts = FormObjectContexts();
    Handle text = NewHandle(3);
    ASSERT_NE(nullptr, text);
    std::memcpy(*text, "abc", 3);
    contexts.SaveEntryText(&fForm, text);
    EXPECT_TRUE(contexts.IsUndoPresent(&fForm));
    Handle saved = contexts.GetSavedEntryText(&fForm);
    ASSERT_NE(nullptr, saved);
    EXPECT_NE(text, saved);
    EXPECT_EQ(0, std::memcmp(*saved, "abc", 3));
    DisposeHandle(text);
    // The flag alone goes off and on; dropping the text clears both, flag or not.
    contexts.SetUndoFlag(&fForm, false);
    EXPECT_FALSE(contexts.IsUndoPresent(&fForm));
    EXPECT_EQ(nullptr, contexts.GetSavedEntryText(&fForm));
    contexts.DisposeSavedText(&fForm);
    EXPECT_EQ(nullptr, fForm.savedValue);
    EXPECT_EQ(0, fForm.hasSavedValue);

    fForm.buttonStatesDirty = 0;
    fForm.menuStatesDirty = 0;
    contexts.AfterEdit(&fForm);
    EXPECT_EQ(1, fForm.buttonStatesDirty);
    EXPECT_EQ(1, fForm.menuStatesDirty);

    contexts.SetDoubleClick(&fForm, true);
    EXPECT_TRUE(contexts.IsDoubleClick(&fForm));
    contexts.SetDoubleClick(&fForm, false);
    EXPECT_FALSE(contexts.IsDoubleClick(&fForm));

    // A rejection refuses the focus once.
    EXPECT_FALSE(contexts.FocusRefused(&fForm, fObjects[0]));
    fForm.entryRejected = 1;
    EXPECT_TRUE(contexts.FocusRefused(&fForm, fObjects[0]));
    EXPECT_FALSE(contexts.FocusRefused(&fForm, fObjects[0]));
}

} // namespace
