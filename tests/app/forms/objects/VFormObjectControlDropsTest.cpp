// Text dropped into a control object's view is not inserted where it lands: it goes as a
// message, with its text, position and option bytes, to the queue of the process that owns
// the form's window; without such a process, or for a view that is not the object's, nothing
// is posted.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>

#include <string>

#include "FormObjectTestSupport.h"
#include "ShellTestSupport.h"
#include "textedit/VFrameTextEdit.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/objects/VFormObject_Control.h"
#include "pluginhost/TextViewDrops.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/VUniString.h"

namespace {

using formobjects::RecordHolder;
using formobjects::RecordingContexts;

class WindowContexts : public RecordingContexts {
public:
    WindowRef GetWindowRef(VFormContext*) override { return window; }
    WindowRef window = nullptr;
};

class ControlDropsTest : public kztest::ShellTest {};

int32_t QueuedCount(int16_t slot) {
    VKzEventQueue* queue = GetSchedulerSlot(slot)->eventQueue;
    return queue ? queue->GetCount() : 0;
}

TEST_F(ControlDropsTest, ADropGoesAsAMessageToTheProcessThatOwnsTheWindow) {
    const int16_t slot = kztest::StartYieldingProcess();
    ASSERT_GT(slot, 0);
    WindowContexts contexts;
    const Rect w{50, 50, 250, 350};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &w, &contexts.window), noErr);
    RecordHolder record(NewActiveObjectRecord());
    VFormObject_Control object(nullptr, record.record, 1);
    const VRect bounds(0, 0, 100, 20);
    auto* view = new VFrameTextEdit(nullptr, 0, &bounds);
    auto* strangerView = new VFrameTextEdit(nullptr, 0, &bounds);
    object.SetTextView(view);
    const UniChar units[] = {'d', 'r', 'o', 'p'};
    const uint8_t flags[3] = {0, 1, 0}; // Option held
    VFrameTextEditDropInfo drop(2, units, int32_t(sizeof units), kDropKindUnicode, true, flags);

    // The window has no process yet: nothing is posted.
    EXPECT_EQ(VFormObject_Control::OnTextViewDrop(view, &drop, &object), 0);
    RegisterWindow(contexts.window, slot, 1, nullptr, 0);
    const int32_t before = QueuedCount(slot);
    // A view that is not the object's, and no object: nothing either.
    EXPECT_EQ(VFormObject_Control::OnTextViewDrop(strangerView, &drop, &object), 0);
    EXPECT_EQ(VFormObject_Control::OnTextViewDrop(view, &drop, nullptr), 0);
    EXPECT_EQ(QueuedCount(slot), before);

    EXPECT_EQ(VFormObject_Control::OnTextViewDrop(view, &drop, &object), 1);
    ASSERT_EQ(QueuedCount(slot), before + 1);
    VKzEvent* last = GetSchedulerSlot(slot)->eventQueue->GetTail();
    auto* message = dynamic_cast<FrameTextEditDropEvent*>(last);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetEventRecord().what, nullEvent);
    std::string text;
    for (int32_t i = 1; i <= message->GetText().GetLength(); ++i)
        text.push_back(char(message->GetText().GetUniChar(i)));
    EXPECT_EQ(text, "drop");
    EXPECT_EQ(message->GetPosition(), 2);
    EXPECT_EQ(message->GetOptions()[kTextDropSameView], 1);
    EXPECT_EQ(message->GetOptions()[kTextDropShift], 0);
    EXPECT_EQ(message->GetOptions()[kTextDropOption], 1);
    EXPECT_EQ(message->GetOptions()[kTextDropCommand], 0);
    // Delivered with no form layer installed, the message inserts nothing.
    EXPECT_FALSE(message->Do());

    object.SetTextView(nullptr);
    delete view;
    delete strangerView;
    UnregisterWindow(contexts.window);
    DisposeWindow(contexts.window);
}

} // namespace
