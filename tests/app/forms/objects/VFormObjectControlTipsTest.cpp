// Help tips of form objects: the tip text found from the three tip ids (a string list item of
// the application, clipped to the room given), and a control object's tip shown at its bounds
// in global coordinates only while the mouse is over its window.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "FormObjectTestSupport.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/objects/VFormObject_Control.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/HelpTips.h"

namespace {

using formobjects::RecordHolder;
using formobjects::RecordingContexts;
using formobjects::SetBounds;

// The boolean state names: a string list every application resource file holds.
constexpr int16_t kList = 145;
constexpr int16_t kItem = 1;

std::string Str(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

class WindowContexts : public RecordingContexts {
public:
    WindowRef GetWindowRef(VFormContext*) override { return window; }
    WindowRef window = nullptr;
};

class TipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fAppFile = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GT(fAppFile, 0);
        Str255 item = {0};
        GetIndString(item, kList, kItem);
        fItem = Str(item);
        ASSERT_FALSE(fItem.empty());
        HideHelpTip();
    }
    void TearDown() override {
        HideHelpTip();
        gCurrentProcessRecord = nullptr;
        FlushEvents(everyEvent, 0);
        if (fAppFile > 0) CloseResFile(fAppFile);
    }
    static void MoveMouseTo(int16_t h, int16_t v) {
        EventRecord e{};
        e.what = mouseUp;
        e.where = Point{v, h};
        e.when = TickCount();
        kzplat::PostEvent(e);
        Point now{0, 0};
        GetGlobalMouse(&now);
        ASSERT_EQ(now.h, h);
        ASSERT_EQ(now.v, v);
    }
    short fAppFile = 0;
    std::string fItem;
};

TEST_F(TipsTest, TheTipTextComesFromTheTipIdsAndIsClippedToTheRoom) {
    Str255 text;
    struct Case {
        const char* what;
        int16_t id;
        int16_t list;
        int16_t item;
        int32_t room;
        bool found;
        std::string expected;
    };
    const Case cases[] = {
        {"a string list item", 0, kList, kItem, 256, true, fItem},
        {"clipped to the room less one", 0, kList, kItem, 3, true, fItem.substr(0, 2)},
        {"no room", 0, kList, kItem, 0, false, ""},
        {"no list", 0, 0, kItem, 256, false, ""},
        {"no item", 0, kList, 0, 256, false, ""},
        {"a missing item", 0, kList, 999, 256, false, ""},
        // No structure is open: a tip id finds nothing and the list item answers.
        {"a tip id without a structure", 7, kList, kItem, 256, true, fItem},
        {"a tip id alone", 7, 0, 0, 256, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(text, 0xEE, sizeof text);
        EXPECT_EQ(GetTipTextForObject(c.id, c.list, c.item, text, c.room), c.found);
        EXPECT_EQ(Str(text), c.expected);
    }
    // A built-in dialog's form from the application's resources reads the list item for its id.
    taskuser process;
    process.applicationResourcesMode = 1;
    gCurrentProcessRecord = &process;
    EXPECT_TRUE(GetTipTextForObject(7, kList, kItem, text, 256));
    EXPECT_EQ(Str(text), fItem);
    gCurrentProcessRecord = nullptr;
}

TEST_F(TipsTest, AnObjectsTipShowsAtItsGlobalBoundsOnlyOverItsWindow) {
    WindowContexts contexts;
    const Rect content{100, 100, 400, 500};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &contexts.window), noErr);
    ShowWindow(contexts.window);
    RecordHolder record(NewActiveObjectRecord());
    SetBounds(record.record, 10, 20, 30, 120);
    auto* a = RecordAs<ActiveObjectRecord>(record.record);
    a->helpTips[0] = 0;
    a->helpTips[1] = kList;
    a->helpTips[2] = kItem;
    VFormObject_Control object(nullptr, record.record, 1);

    // The mouse elsewhere: no tip.
    MoveMouseTo(700, 700);
    object.ShowHelpTip(-1);
    EXPECT_EQ(Str(GetHelpTipText()), "");

    MoveMouseTo(150, 150);
    object.ShowHelpTip(-1);
    EXPECT_EQ(Str(GetHelpTipText()), fItem);
    const Rect hot = GetHelpTipHotRect();
    EXPECT_EQ(hot.top, 110);
    EXPECT_EQ(hot.left, 120);
    EXPECT_EQ(hot.bottom, 130);
    EXPECT_EQ(hot.right, 220);
    HideHelpTip();
    EXPECT_EQ(Str(GetHelpTipText()), "");
    // Nothing while the application is in the background.
    gApplicationInBackground = true;
    object.ShowHelpTip(-1);
    gApplicationInBackground = false;
    EXPECT_EQ(Str(GetHelpTipText()), "");

    // Without tip ids, or for a record that is no field or active object: nothing.
    a->helpTips[1] = 0;
    object.ShowHelpTip(-1);
    EXPECT_EQ(Str(GetHelpTipText()), "");
    RecordHolder line(NewLineRecord());
    VFormObject_Control staticObject(nullptr, line.record, 1);
    staticObject.ShowHelpTip(-1);
    EXPECT_EQ(Str(GetHelpTipText()), "");
    DisposeWindow(contexts.window);
}

} // namespace
