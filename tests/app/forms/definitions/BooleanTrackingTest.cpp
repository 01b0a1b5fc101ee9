// Boolean fields changed by the keyboard and by a scripted mouse: the keys that toggle, the
// state names and the title's own letters (which win), and clicks on either radio button.
#include <gtest/gtest.h>

#include <kzmac/Events.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>

#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "forms/definitions/BooleanTracking.h"
#include "looks/core/VI_Manager.h"
#include "shell/helpers/StringHelpers.h"

namespace {

using kztest::PStr;

// Top and left of the test window in global coordinates. Mouse events carry global points, so a
// point inside fBox is posted with this added: local h 20 goes out as 120.
constexpr int16_t kOrigin = 100;

// Gives each test a new resource file with the state names, a window that is the current port, and
// a look manager. The click test needs the port as well, because StringWidth measures with the
// current port's font.
class BooleanTrackingTest : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        ResetIndStringCache();
        // State names that disagree with the titles below: "No" for true, "Yes" for false.
        const std::string path = fFolder.Path("Names.rsrc");
        ASSERT_EQ(noErr, kzplat::CreateResFileAtPath(path.c_str()));
        fRef = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GT(fRef, 0);
        // The length is passed because the list begins with a zero byte, where a plain C string
        // would end. Two bytes of count, three for "No" and four for "Yes" make the 9.
        AddResource(kztest::NewHandleWith(std::string("\x00\x02\x02No\x03Yes", 9)), kStringListType,
                    kBooleanStateNamesList, reinterpret_cast<const unsigned char*>(""));
        fWindow = kzplat::NewTestWindow(Rect{kOrigin, kOrigin, 300, 400});
        ASSERT_NE(fWindow, nullptr);
        SetPort(GetWindowPort(fWindow));
        CreateLookManager();
        ASSERT_NE(gLookManager, nullptr);
    }
    void TearDown() override {
        DisposeLookManager();
        kzplat::DisposeTestWindow(fWindow);
        // TearDown runs even when an assertion stopped SetUp, so fRef may never have become a
        // valid reference.
        if (fRef > 0) CloseResFile(fRef);
        ResetIndStringCache();
    }
    static EventRecord Key(char c) {
        EventRecord e{};
        e.what = keyDown;
        // Goes through uint8_t so that a character above 127 is not sign-extended into the upper
        // bits of the message.
        e.message = static_cast<uint8_t>(c);
        return e;
    }

    kztest::TempFolder fFolder{"looks-boolean"};
    short fRef = -1;
    WindowRef fWindow = nullptr;
    const Rect fBox{10, 10, 30, 200};
};

TEST_F(BooleanTrackingTest, KeysSetTheValue) {
    struct Case {
        char key;
        int32_t value;
        const char* title;
        bool threeState;
        int32_t result;
    };
    // The title's part before the semicolon stands for true, the part after it for false. With
    // "Y;N", 'n' turns 1 into 0 although the state name "No" means true. The title "Y" has no
    // second part, so 'n' falls back to the state names and gives 1.
    const Case cases[] = {
        {' ', -1, "", true, 1},
        {' ', 0, "", true, 1},
        {' ', 1, "", true, 0},
        {28, 1, "", false, 0},
        {31, 0, "", false, 1},
        {'n', 0, "", false, 1}, // "No" is true
        {'y', 1, "", false, 0},
        {'x', 1, "", false, 1},
        // The title's letters come last and win over the state names.
        {'n', 1, "Y;N", false, 0},
        {'y', 0, "Y;N", false, 1},
        {'N', 1, "Yes;No", false, 0},
        {'q', 0, "Y;N", false, 0},
        {'y', 0, "Y;", false, 1},
        {'n', 1, "Y", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + " " + std::to_string(c.value) + " " + c.title);
        const EventRecord key = Key(c.key);
        bool handled = false;
        EXPECT_EQ(c.result, TrackBooleanObject(&key, &fBox, c.value, PStr(c.title), nullptr,
                                               c.threeState, &handled));
        // Holds for 'x' and 'q' too: a key that matches nothing keeps the value but still counts
        // as handled.
        EXPECT_TRUE(handled);
    }
    // Other events leave the value and the flag alone.
    EventRecord update{};
    update.what = updateEvt;
    bool handled = false;
    EXPECT_EQ(1, TrackBooleanObject(&update, &fBox, 1, PStr(""), nullptr, false, &handled));
    EXPECT_FALSE(handled);
}

TEST_F(BooleanTrackingTest, AClickOnEitherItemToggles) {
    const int16_t second = static_cast<int16_t>(fBox.left + StringWidth(PStr("Yes")) + 40 + 10);
    struct Case {
        int16_t h;
        bool releasedOutside;
        int32_t value;
        bool threeState;
        int32_t result;
        bool handled;
    };
    // The item hit does not choose the value: h 20 lies on the first item and turns 0 into 1 as
    // well as 1 into 0. With three states the clicks go round 0, 1, -1 and back to 0.
    const Case cases[] = {
        {20, false, 0, false, 1, true},     {20, false, 1, false, 0, true},
        {second, false, 1, false, 0, true}, {second, false, 0, false, 1, true},
        {20, true, 0, false, 0, false},     {20, false, -1, true, 0, true},
        {20, false, 0, true, 1, true},      {20, false, 1, true, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + " " + std::to_string(c.value));
        const uint32_t now = TickCount();
        EventRecord down{};
        down.what = mouseDown;
        down.when = now;
        down.where = Point{int16_t(kOrigin + 20), int16_t(kOrigin + c.h)};
        EventRecord up = down;
        up.what = mouseUp;
        up.when = now + 5;
        up.modifiers = btnState;
        // Local v becomes 150, well below the box's bottom of 30, so the release cancels the
        // click.
        if (c.releasedOutside) up.where.v = kOrigin + 150;
        kzplat::PostEvent(down);
        kzplat::PostEvent(up);
        EventRecord taken;
        // Takes only the press. The release stays queued, where the tracking finds it.
        ASSERT_TRUE(GetNextEvent(mDownMask, &taken));
        // Starts as the opposite of the expected answer, so a flag that is never written fails the
        // case.
        bool handled = !c.handled;
        EXPECT_EQ(c.result, TrackBooleanObject(&taken, &fBox, c.value, PStr("Yes;No"), nullptr,
                                               c.threeState, &handled));
        EXPECT_EQ(c.handled, handled);
        EventRecord rest;
        // Empties the queue, so that a leftover release cannot end the next case's click.
        while (WaitNextEvent(everyEvent, &rest, 100, nullptr)) {
        }
    }
}

} // namespace
