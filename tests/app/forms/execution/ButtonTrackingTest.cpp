// Clicks and presses on the buttons of a running form: a form written as text and compiled,
// opened in a record form context on a real window with its variables set; mouse clicks are
// posted on the virtual clock in global coordinates, key presses tracked without an event.
// The values are read back from the process variables.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FormEventFixture.h"
#include "FormPageTestSupport.h"
#include "FormRecordTestSupport.h"
#include "PascalStrings.h"
#include "forms/execution/ControlTrackers.h"
#include "forms/execution/FormMouse.h"
#include "forms/execution/FormResizing.h"
#include "forms/execution/PictureButtons.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/VFormWindow.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/VariableTables.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/ValueCell.h"

namespace kztest {
namespace {

const char* const kButtonsForm =
    "form formObjectName=\"Buttons\" look=5\n"
    "page\n"
    "page\n"
    "variable bounds=10,10,28,100 name=\"rA\" variableName=\"rA\" fontSize=12 displayKind=3 "
    "formatText=\"A\"\n"
    "variable bounds=30,10,48,100 name=\"rB\" variableName=\"rB\" fontSize=12 displayKind=3 "
    "formatText=\"B\"\n"
    "variable bounds=50,10,68,100 name=\"sA\" variableName=\"sA\" fontSize=12 displayKind=3 "
    "formatText=\"S\"\n"
    "variable bounds=80,10,100,100 name=\"hA\" variableName=\"hA\" displayKind=9\n"
    "variable bounds=80,110,100,200 name=\"hB\" variableName=\"hB\" displayKind=9\n"
    "variable bounds=110,10,150,50 name=\"pOne\" variableName=\"pOne\" displayKind=27\n"
    "variable bounds=110,60,150,100 name=\"pPush\" variableName=\"pPush\" displayKind=27\n"
    "variable bounds=110,110,150,150 name=\"pBad\" variableName=\"pBad\" displayKind=27\n"
    "variable bounds=160,10,180,100 name=\"bGo\" variableName=\"bGo\" fontSize=12 "
    "displayKind=2 formatText=\"Go\"\n"
    "variable bounds=190,10,210,100 name=\"tBold\" variableName=\"tBold\" fontSize=12 "
    "displayKind=19 formatText=\"B;;;0;1;0;8;4;4;1;0;0\"\n"
    "variable bounds=220,10,240,100 name=\"uLeft\" variableName=\"uLeft\" fontSize=12 "
    "displayKind=20 formatText=\"L;;;0;1;0;8;4;4;1;0;0\"\n"
    "variable bounds=220,110,240,200 name=\"uRight\" variableName=\"uRight\" fontSize=12 "
    "displayKind=20 formatText=\"R;;;0;1;0;8;4;4;1;0;0\"\n"
    "variable bounds=250,10,290,70 name=\"mPic\" variableName=\"mPic\" displayKind=17\n";

class ButtonTrackingTest : public FormEventFixture {
protected:
    const char* FormText() const override { return kButtonsForm; }

    void SetUp() override {
        fPage.Start();
        FormEventFixture::SetUp();
        kzplat::UseVirtualClock(true);
        if (fContext) fContext->SetWindow(new VFormWindow(fWindow));
        ASSERT_NO_FATAL_FAILURE(MakeActiveWindow(fWindow));
        ASSERT_NO_FATAL_FAILURE(PrepareRecord());
        Open();
        AdaptToWindowSize(fContext, true, false);
        SetPort(GetWindowPort(fWindow));
        const Rect frame{0, 0, 40, 40};
        fPicture = OpenPicture(&frame);
        ASSERT_NE(fPicture, nullptr);
        PaintRect(&frame);
        ClosePicture();
    }
    // Before the form opens: the table and its current record, when the test has one.
    virtual void PrepareRecord() {}

    void TearDown() override {
        UnloadCurrentRecord(fStates);
        if (fRecord) fRecord->tableStates = nullptr;
        if (fPicture) KillPicture(fPicture);
        FormEventFixture::TearDown();
        DisposeWindowTable();
        kzplat::UseVirtualClock(false);
        fPage.Stop();
    }

    FormRecordHandle RecordNamed(const char* name) {
        for (FormRecordHandle r = fContext->GetPageObjects(); r;
             r = FormRecordFromRef((*r)->next)) {
            if ((*r)->type != kActiveObjectRecordType) continue;
            if (PascalText(RecordAs<ActiveObjectRecord>(r)->variableName) == name) return r;
        }
        ADD_FAILURE() << "no object " << name;
        return nullptr;
    }
    VFormObject* ObjectNamed(const char* name) {
        FormRecordHandle r = RecordNamed(name);
        return r ? FromRef32As<VFormObject>((*r)->runtimeObject) : nullptr;
    }
    VPictureButtonInfoBlock* InfoOf(const char* name) {
        auto* object = dynamic_cast<VFormObject_PictureMenuButtonBase*>(ObjectNamed(name));
        return object ? object->GetPictureInfo() : nullptr;
    }
    // The button's settings given the test picture cut into `columns` by `rows` frames; null
    // when the object is no picture button.
    VPictureButtonInfoBlock* PictureInfoOf(const char* name, int32_t columns, int32_t rows) {
        VPictureButtonInfoBlock* info = InfoOf(name);
        if (!info) return nullptr;
        info->fPicture = reinterpret_cast<Handle>(fPicture);
        info->fColumns = columns;
        info->fRows = rows;
        return info;
    }
    void SetLong(const char* name, int32_t value) {
        ValueCell cell{};
        cell.fType = ValueKind::kLongint;
        cell.uValue.fLongint = value;
        SetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
    }
    int32_t Long(const char* name) { return ObjectNamed(name)->GetValueAsLong(); }

    // A global point of the window's local one.
    Point Global(int16_t v, int16_t h) {
        SetPort(GetWindowPort(fWindow));
        Point p{v, h};
        LocalToGlobal(&p);
        return p;
    }
    // A press at the local point now, released at the release point 5 ticks later; the
    // mouse-down event as the form receives it.
    EventRecord Click(int16_t v, int16_t h, int16_t upV, int16_t upH) {
        // The events of an earlier click that nothing tracked happen first.
        kzplat::AdvanceTicks(10);
        EventRecord e;
        while (WaitNextEvent(everyEvent, &e, 0, nullptr)) {
        }
        const uint32_t now = TickCount();
        EventRecord down{};
        down.what = mouseDown;
        down.when = now;
        down.where = Global(v, h);
        kzplat::PostEvent(down);
        EventRecord up{};
        up.what = mouseUp;
        up.when = now + 5;
        up.where = Global(upV, upH);
        up.modifiers = btnState;
        kzplat::PostEvent(up);
        EventRecord got{};
        EXPECT_TRUE(GetNextEvent(mDownMask, &got));
        return got;
    }

    PicHandle fPicture = nullptr;
    FormPageServices fPage;
};

TEST_F(ButtonTrackingTest, RadioButtonsGroupByTheFirstLetterOfTheirNames) {
    EXPECT_TRUE(ObjectNamed("rA")->IsSameRadioGroup(ObjectNamed("rB")));
    EXPECT_FALSE(ObjectNamed("rA")->IsSameRadioGroup(ObjectNamed("sA")));
    SetLong("rA", 1);
    SetLong("rB", 0);
    SetLong("sA", 1);
    const EventRecord down = Click(39, 20, 39, 20);
    EXPECT_TRUE(TrackRadioButton(RecordNamed("rB"), &down));
    EXPECT_EQ(1, Long("rB"));
    EXPECT_EQ(0, Long("rA"));
    EXPECT_EQ(1, Long("sA"));
}

TEST_F(ButtonTrackingTest, ARadioButtonReleasedOutsideStillCountsAndKeepsItsValue) {
    SetLong("rA", 1);
    SetLong("rB", 0);
    const EventRecord down = Click(39, 20, 250, 300);
    EXPECT_TRUE(TrackRadioButton(RecordNamed("rB"), &down));
    EXPECT_EQ(0, Long("rB"));
    EXPECT_EQ(1, Long("rA"));
}

TEST_F(ButtonTrackingTest, HighlightAreasToggleAndTurnTheirGroupOff) {
    SetLong("hA", 0);
    SetLong("hB", 1);
    EXPECT_TRUE(TrackHighlightButton(RecordNamed("hA"), true));
    EXPECT_EQ(1, Long("hA"));
    EXPECT_EQ(0, Long("hB"));
    // A second press turns it off: the whole group is then at 0.
    EXPECT_TRUE(TrackHighlightButton(RecordNamed("hA"), true));
    EXPECT_EQ(0, Long("hA"));
    EXPECT_EQ(0, Long("hB"));
    // Released outside: no count, no change.
    const EventRecord down = Click(90, 20, 250, 300);
    (void)down;
    EXPECT_FALSE(TrackHighlightButton(RecordNamed("hA"), false));
    EXPECT_EQ(0, Long("hA"));
    // Released inside by the mouse.
    Click(90, 20, 91, 21);
    EXPECT_TRUE(TrackHighlightButton(RecordNamed("hA"), false));
    EXPECT_EQ(1, Long("hA"));
}

TEST_F(ButtonTrackingTest, APushButtonClickedInsideGetsOne) {
    SetLong("bGo", 0);
    const EventRecord outside = Click(170, 20, 250, 300);
    EXPECT_FALSE(TrackPushButton(RecordNamed("bGo"), &outside));
    EXPECT_EQ(0, Long("bGo"));
    const EventRecord inside = Click(170, 20, 170, 22);
    EXPECT_TRUE(TrackPushButton(RecordNamed("bGo"), &inside));
    EXPECT_EQ(1, Long("bGo"));
}

TEST_F(ButtonTrackingTest, ThreeDimensionalButtonsSetTheirValuesByKind) {
    int16_t pressed = -1, released = -1;
    SetLong("tBold", 0);
    const EventRecord down = Click(200, 20, 200, 22);
    EXPECT_TRUE(TrackThreeDButton(RecordNamed("tBold"), &down, &pressed, &released));
    EXPECT_EQ(1, pressed);
    EXPECT_EQ(1, released);
    EXPECT_EQ(1, Long("tBold"));
    const EventRecord again = Click(200, 20, 200, 20);
    EXPECT_TRUE(TrackThreeDButton(RecordNamed("tBold"), &again, nullptr, nullptr));
    EXPECT_EQ(0, Long("tBold"));
    // Released outside: no part, no change.
    const EventRecord outside = Click(200, 20, 280, 300);
    EXPECT_FALSE(TrackThreeDButton(RecordNamed("tBold"), &outside, &pressed, &released));
    EXPECT_EQ(0, released);
    EXPECT_EQ(0, Long("tBold"));
    // A three-dimensional radio button clears the rest of its group.
    SetLong("uLeft", 1);
    SetLong("uRight", 0);
    const EventRecord right = Click(230, 150, 230, 150);
    EXPECT_TRUE(TrackThreeDButton(RecordNamed("uRight"), &right, nullptr, nullptr));
    EXPECT_EQ(1, Long("uRight"));
    EXPECT_EQ(0, Long("uLeft"));
    // A button of another kind is no three-dimensional button.
    const EventRecord go = Click(170, 20, 170, 20);
    EXPECT_FALSE(TrackThreeDButton(RecordNamed("bGo"), &go, nullptr, nullptr));
}

// A disabled object (its variable's mark) never tracks, from the mouse or the keyboard.
TEST_F(ButtonTrackingTest, ADisabledObjectNeverTracks) {
    auto disable = [](const char* name, int32_t value) {
        ValueCell cell{};
        cell.fType = ValueKind::kLongint;
        cell.uValue.fLongint = value;
        ASSERT_TRUE(SetVariable(nullptr, kVariableScopeProcess, PStr(name), &cell, true));
    };
    disable("rB", 0);
    disable("hA", 0);
    disable("bGo", 0);
    disable("tBold", 0);
    disable("pOne", 0);
    VPictureButtonInfoBlock* info = PictureInfoOf("pOne", 1, 1);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(ObjectNamed("rB")->IsDisabled());
    const EventRecord radio = Click(39, 20, 39, 20);
    EXPECT_FALSE(TrackRadioButton(RecordNamed("rB"), &radio));
    EXPECT_FALSE(TrackHighlightButton(RecordNamed("hA"), true));
    const EventRecord go = Click(170, 20, 170, 20);
    EXPECT_FALSE(TrackPushButton(RecordNamed("bGo"), &go));
    const EventRecord bold = Click(200, 20, 200, 20);
    EXPECT_FALSE(TrackThreeDButton(RecordNamed("tBold"), &bold, nullptr, nullptr));
    EXPECT_FALSE(TrackPictureButton(RecordNamed("pOne"), nullptr));
    for (const char* name : {"rB", "hA", "bGo", "tBold", "pOne"})
        EXPECT_EQ(0, Long(name)) << name;
}

TEST_F(ButtonTrackingTest, AOneCellPictureButtonTogglesBetweenItsTwoFrames) {
    VPictureButtonInfoBlock* info = PictureInfoOf("pOne", 1, 1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(2, PictureButtonFrameCount(*info));
    SetLong("pOne", 0);
    EXPECT_TRUE(TrackPictureButton(RecordNamed("pOne"), nullptr));
    EXPECT_EQ(1, Long("pOne"));
    EXPECT_TRUE(TrackPictureButton(RecordNamed("pOne"), nullptr));
    EXPECT_EQ(0, Long("pOne"));
    // By the mouse as well.
    const EventRecord down = Click(130, 30, 130, 30);
    EXPECT_TRUE(TrackPictureButton(RecordNamed("pOne"), &down));
    EXPECT_EQ(1, Long("pOne"));
    // An animated button does not react to clicks.
    info->fTicks = 10;
    EXPECT_FALSE(TrackPictureButton(RecordNamed("pOne"), nullptr));
    EXPECT_EQ(1, Long("pOne"));
}

TEST_F(ButtonTrackingTest, APushingPictureButtonReturnsToItsFirstFrame) {
    VPictureButtonInfoBlock* info = PictureInfoOf("pPush", 3, 1);
    ASSERT_NE(info, nullptr);
    info->fOptions = kPictureButtonPushes;
    SetLong("pPush", 0);
    EXPECT_TRUE(TrackPictureButton(RecordNamed("pPush"), nullptr));
    EXPECT_EQ(0, Long("pPush"));
    // Without the flag the press steps to the next frame and stays there.
    info->fOptions = 0;
    EXPECT_TRUE(TrackPictureButton(RecordNamed("pPush"), nullptr));
    EXPECT_EQ(1, Long("pPush"));
}

// After its click event a picture button that springs back is a button: while the entry goes
// on its value returns to 0; one that steps through its frames keeps its frame.
TEST_F(ButtonTrackingTest, AfterItsClickEventOnlyASpringingPictureButtonReturnsToZero) {
    VPictureButtonInfoBlock* info = PictureInfoOf("pPush", 3, 1);
    ASSERT_NE(info, nullptr);
    for (const int32_t options : {int32_t(kPictureButtonPushes), 0}) {
        info->fOptions = options;
        SetLong("pPush", 2);
        fContext->entryDone = 0;
        RunObjectClickEvent(fContext, RecordNamed("pPush"), 4);
        EXPECT_EQ(options ? 0 : 2, Long("pPush")) << options;
    }
}

TEST_F(ButtonTrackingTest, APictureButtonAnimatesOnItsTimer) {
    VPictureButtonInfoBlock* info = PictureInfoOf("pOne", 4, 1);
    ASSERT_NE(info, nullptr);
    info->fTicks = 10;
    SetLong("pOne", 3);
    RecordAs<ActiveObjectRecord>(RecordNamed("pOne"))->frameTick = int32_t(TickCount());
    EXPECT_FALSE(AnimatePictureButton(nullptr, RecordNamed("pOne")));
    kzplat::AdvanceTicks(11);
    EXPECT_TRUE(AnimatePictureButton(nullptr, RecordNamed("pOne")));
    EXPECT_EQ(0, Long("pOne")); // wraps at the frame count
}

// Settings a damaged form left without columns or rows divide nothing: the button draws the
// gray frame of a missing picture and tracks nothing, whatever its picture.
TEST_F(ButtonTrackingTest, ADamagedPictureButtonDrawsTheGrayFrameAndTracksNothing) {
    for (const auto& [columns, rows] : {std::pair{0, 1}, {1, 0}, {-3, 2}, {2, -1}}) {
        SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
        VPictureButtonInfoBlock* info = PictureInfoOf("pBad", columns, rows);
        ASSERT_NE(info, nullptr);
        SetLong("pBad", 0);
        EXPECT_EQ(0, PictureButtonFrameCount(*info));
        EXPECT_FALSE(TrackPictureButton(RecordNamed("pBad"), nullptr));
        const EventRecord down = Click(130, 130, 130, 130);
        EXPECT_FALSE(TrackPictureButton(RecordNamed("pBad"), &down));
        EXPECT_EQ(0, Long("pBad"));
        EXPECT_FALSE(AnimatePictureButton(nullptr, RecordNamed("pBad")));

        CGrafPtr port = GetWindowPort(fWindow);
        SetPort(port);
        const Rect all{0, 0, 300, 400};
        EraseRect(&all);
        DrawPictureButton(RecordNamed("pBad"));
        // The gray frame along (110, 110, 150, 150): its pixels alternate along the edge, the
        // inside is left as it was (the picture, all black, is not drawn).
        int black = 0;
        for (int16_t h = 110; h < 150; ++h)
            black += kzplat::PortPixel(port, h, 110) == 0x000000u;
        EXPECT_GT(black, 10);
        EXPECT_LT(black, 30);
        EXPECT_EQ(kzplat::PortPixel(port, 130, 130), 0xFFFFFFu);
    }
}

TEST_F(ButtonTrackingTest, TheKeysMoveBetweenTheRadioButtonsOfAGroupInChainOrder) {
    auto* rA = dynamic_cast<VFormObject_Control*>(ObjectNamed("rA"));
    auto* rB = dynamic_cast<VFormObject_Control*>(ObjectNamed("rB"));
    auto* sA = dynamic_cast<VFormObject_Control*>(ObjectNamed("sA"));
    ASSERT_TRUE(rA && rB && sA);
    FormRecordHandle first = fContext->GetPageObjects();
    EXPECT_EQ(rB, FindAdjacentRadioButton(rA, first, false));
    // Forwards from the last member: the first one of the chain.
    EXPECT_EQ(rA, FindAdjacentRadioButton(rB, first, false));
    // Backwards with none before it: the last one of the chain.
    EXPECT_EQ(rB, FindAdjacentRadioButton(rA, first, true));
    EXPECT_EQ(rA, FindAdjacentRadioButton(rB, first, true));
    // A group of one has nowhere to go.
    EXPECT_EQ(nullptr, FindAdjacentRadioButton(sA, first, false));
    EXPECT_EQ(nullptr, FindAdjacentRadioButton(sA, first, true));
}

// A disabled bevel button with a value in background mode 1 has what lies under it recorded
// and drawn back before the look draws it; enabled, without a value or in another mode it is
// drawn at once. The capture itself gives back what the window showed, and is left out while
// a picture is being recorded.
TEST_F(ButtonTrackingTest, ADisabledBevelButtonWithAValueInBackgroundMode1CapturesItsBackground) {
    auto* bevel = dynamic_cast<VFormObject_BevelButton*>(ObjectNamed("tBold"));
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(0, bevel->GetBackgroundMode());
    CGrafPtr port = GetWindowPort(fWindow);
    Rect bounds{0, 0, 0, 0};
    bevel->GetBoundsInWindow(&bounds, -1);
    const std::string drawnBack = "DrawPicture " + std::to_string(bounds.left) + "," +
                                  std::to_string(bounds.top) + "," + std::to_string(bounds.right) +
                                  "," + std::to_string(bounds.bottom);
    auto capturedWhenDrawn = [&]() {
        kzplat::RecordPort(port, true);
        DrawThreeDButtonObject(bevel->GetRecord());
        const std::vector<std::string> log = kzplat::PortLog(port);
        kzplat::RecordPort(port, false);
        return std::count_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.rfind(drawnBack, 0) == 0;
        });
    };
    struct Row {
        int16_t mode;
        bool disabled;
        int32_t value;
        long captures;
    };
    for (const Row& row : {Row{1, true, 1, 1}, Row{0, true, 1, 0}, Row{2, true, 1, 0},
                           Row{1, false, 1, 0}, Row{1, true, 0, 0}}) {
        SCOPED_TRACE(row.mode * 100 + (row.disabled ? 10 : 0) + row.value);
        bevel->SetBackgroundMode(row.mode);
        bevel->SetDisabled(row.disabled);
        SetLong("tBold", row.value);
        EXPECT_EQ(capturedWhenDrawn(), row.captures);
    }

    // The window's pixels come back as they were.
    SetPort(port);
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    const Rect left{bounds.top, bounds.left, bounds.bottom,
                    int16_t(bounds.left + (bounds.right - bounds.left) / 2)};
    PaintRect(&left);
    ForeColor(blackColor);
    const uint32_t redPixel = kzplat::PortPixel(port, left.left + 1, left.top + 1);
    const uint32_t otherPixel = kzplat::PortPixel(port, bounds.right - 2, bounds.bottom - 2);
    EXPECT_NE(redPixel, otherPixel);
    EXPECT_TRUE(CaptureBackgroundAsPicture(bevel));
    EXPECT_EQ(redPixel, kzplat::PortPixel(port, left.left + 1, left.top + 1));
    EXPECT_EQ(otherPixel, kzplat::PortPixel(port, bounds.right - 2, bounds.bottom - 2));
    const Rect frame{0, 0, 10, 10};
    PicHandle recording = OpenPicture(&frame);
    ASSERT_NE(recording, nullptr);
    EXPECT_FALSE(CaptureBackgroundAsPicture(bevel));
    ClosePicture();
    KillPicture(recording);
    EXPECT_FALSE(CaptureBackgroundAsPicture(nullptr));
}

// The table's one field is a boolean, shown as a check box; the form method hears the click
// event.
const char* const kBooleanForm = "form formObjectName=\"Flags\" look=5 eventMask=0x10,0\n"
                                 "page\n"
                                 "page\n"
                                 "field bounds=20,20,40,140 name=\"fPaid\" fontSize=12 "
                                 "fieldNumber=1 formatText=\"Paid\"\n";

class BooleanFieldTest : public ButtonTrackingTest {
protected:
    const char* FormText() const override { return kBooleanForm; }
    void PrepareRecord() override {
        ASSERT_NO_FATAL_FAILURE(GiveTableFields(fDescriptor, {{FieldType::kBoolean, 0, 0}}, 2));
        fBuffer = LoadCurrentRecord(fStates, fDescriptor);
        ASSERT_NE(fBuffer, nullptr);
        RemakeRecordForm(fContext, fRecord, fStates, fDescriptor, fWindow);
    }
    FormRecordHandle Field() {
        for (FormRecordHandle r = fContext->GetPageObjects(); r; r = FormRecordFromRef((*r)->next))
            if ((*r)->type == kFieldRecordType) return r;
        ADD_FAILURE() << "no field";
        return nullptr;
    }
    int32_t FieldValue() {
        FormRecordHandle r = Field();
        return r ? FromRef32As<VFormObject>((*r)->runtimeObject)->GetValueAsLong() : -1;
    }
    int ClickEvents() const {
        int n = 0;
        for (const std::string& line : fTrace)
            n += line.size() >= 8 && line.compare(line.size() - 8, 8, " event 4") == 0;
        return n;
    }

    Handle fBuffer = nullptr; // the current record's, freed with its state
};

TEST_F(BooleanFieldTest, AClickOnABooleanFieldWritesTheRecordAndSendsTheClickEvent) {
    ASSERT_EQ(0, FieldValue());
    fTrace.clear();
    const EventRecord inside = Click(30, 30, 31, 32);
    EXPECT_TRUE(TrackBooleanField(Field(), &inside));
    EXPECT_EQ(1, FieldValue());
    EXPECT_EQ(1, ClickEvents());
    EXPECT_EQ(0, RecordAs<FieldRecord>(Field())->modified);
    // Released outside: nothing changes, no event.
    const EventRecord outside = Click(30, 30, 250, 300);
    EXPECT_FALSE(TrackBooleanField(Field(), &outside));
    EXPECT_EQ(1, FieldValue());
    EXPECT_EQ(1, ClickEvents());
    // Clicked again: back to false.
    const EventRecord again = Click(30, 30, 30, 30);
    EXPECT_TRUE(TrackBooleanField(Field(), &again));
    EXPECT_EQ(0, FieldValue());
    EXPECT_EQ(2, ClickEvents());
    // No event, no field of another kind, no damaged record.
    EXPECT_FALSE(TrackBooleanField(Field(), nullptr));
    EXPECT_FALSE(TrackBooleanField(nullptr, &again));
}

// A picture pop-up menu over a 60 x 40 picture (white with a black outline) cut into 3 x 2
// cells of 20 pixels, with margins of 4.
class PictureMenuTest : public ButtonTrackingTest {
protected:
    void SetUp() override {
        ButtonTrackingTest::SetUp();
        SetPort(GetWindowPort(fWindow));
        const Rect frame{0, 0, 40, 60};
        fOutline = OpenPicture(&frame);
        ASSERT_NE(fOutline, nullptr);
        FrameRect(&frame);
        ClosePicture();
        fInfo = InfoOf("mPic");
        ASSERT_NE(fInfo, nullptr);
        fInfo->fPicture = reinterpret_cast<Handle>(fOutline);
        fInfo->fColumns = 3;
        fInfo->fRows = 2;
        fInfo->fMarginH = fInfo->fMarginV = 4;
        SetLong("mPic", 1);
    }
    void TearDown() override {
        if (fOutline) KillPicture(fOutline);
        ButtonTrackingTest::TearDown();
    }
    // The global point of cell (from 1) at (dh, dv) inside it, for a menu popped up at where.
    static Point InCell(Point where, int cell, int dh, int dv) {
        return Point{int16_t(where.v + 4 + ((cell - 1) / 3) * 20 + dv),
                     int16_t(where.h + 4 + ((cell - 1) % 3) * 20 + dh)};
    }
    PicHandle fOutline = nullptr;
    VPictureButtonInfoBlock* fInfo = nullptr;
};

TEST_F(PictureMenuTest, AScriptedChoiceSetsTheValueToTheChosenCell) {
    const EventRecord down = Click(260, 20, 260, 20);
    kzplat::ScriptPopUp(InCell(down.where, 5, 5, 5));
    ObjectNamed("mPic")->TrackMouse(down);
    EXPECT_EQ(5, Long("mPic"));
    ASSERT_EQ(1u, kzplat::MenuRuns().size());
    const kzplat::MenuRun& run = kzplat::MenuRuns()[0];
    EXPECT_EQ(2578, run.menu);
    EXPECT_EQ(MenuResult((2578 << 16) | 5), run.answer);
    // At the click, the picture and twice the margins.
    EXPECT_EQ(down.where.v, run.bounds.top);
    EXPECT_EQ(down.where.h, run.bounds.left);
    EXPECT_EQ(down.where.v + 48, run.bounds.bottom);
    EXPECT_EQ(down.where.h + 68, run.bounds.right);
    // The cell under the pointer in a 3-pixel black frame inside a white one; the value's cell
    // (1) in a 2-pixel gray frame; the inside of a cell white.
    const Point five = InCell(down.where, 5, 0, 0);
    EXPECT_EQ(0x000000u, run.PixelAt(five.h, five.v));
    EXPECT_EQ(0x000000u, run.PixelAt(int16_t(five.h + 2), int16_t(five.v + 2)));
    EXPECT_EQ(0xFFFFFFu, run.PixelAt(int16_t(five.h + 3), int16_t(five.v + 3)));
    EXPECT_EQ(0xFFFFFFu, run.PixelAt(int16_t(five.h - 1), int16_t(five.v + 5)));
    const Point one = InCell(down.where, 1, 0, 0);
    int black = 0;
    for (int d = 0; d < 4; ++d)
        black += run.PixelAt(int16_t(one.h + 8 + d), int16_t(one.v + 1)) == 0 ? 1 : 0;
    EXPECT_GT(black, 0);
    EXPECT_LT(black, 4);
    EXPECT_EQ(0xFFFFFFu, run.PixelAt(int16_t(one.h + 10), int16_t(one.v + 10)));
    // The menu is gone again.
    EXPECT_EQ(nullptr, GetMenuHandle(2578));
}

TEST_F(PictureMenuTest, NothingChosenOrTheSameCellKeepsTheValue) {
    const Point at = Global(260, 20);
    kzplat::ScriptPopUp(0);
    EXPECT_FALSE(PopUpPictureMenu(RecordNamed("mPic"), at));
    EXPECT_EQ(1, Long("mPic"));
    kzplat::ScriptPopUp(InCell(at, 1, 10, 10));
    EXPECT_TRUE(PopUpPictureMenu(RecordNamed("mPic"), at));
    EXPECT_EQ(1, Long("mPic"));
    // A point in the margin is no cell.
    kzplat::ScriptPopUp(Point{int16_t(at.v + 1), int16_t(at.h + 1)});
    EXPECT_FALSE(PopUpPictureMenu(RecordNamed("mPic"), at));
    kzplat::ScriptPopUp(6);
    EXPECT_TRUE(TrackPictureMenu(RecordNamed("mPic"), at));
    EXPECT_EQ(6, Long("mPic"));
}

TEST_F(PictureMenuTest, NearTheDesktopsEdgeTheMenuOpensAboveAndLeftOfTheClick) {
    const Point corner{760, 1020};
    kzplat::ScriptPopUp(2);
    EXPECT_TRUE(PopUpPictureMenu(RecordNamed("mPic"), corner));
    ASSERT_EQ(1u, kzplat::MenuRuns().size());
    const Rect& r = kzplat::MenuRuns()[0].bounds;
    EXPECT_EQ(760 - 53, r.top);
    EXPECT_EQ(1020 - 73, r.left);
    EXPECT_EQ(2, Long("mPic"));
}

TEST_F(PictureMenuTest, ADamagedGridOrAMissingPicturePopsNothing) {
    const Point at = Global(260, 20);
    struct Row {
        int32_t columns, rows;
        bool picture;
    };
    const Row rows[] = {{0, 2, true}, {3, 0, true}, {-3, 2, true}, {3, -1, true}, {3, 2, false}};
    size_t scripted = 0;
    for (const Row& row : rows) {
        fInfo->fColumns = row.columns;
        fInfo->fRows = row.rows;
        fInfo->fPicture = row.picture ? reinterpret_cast<Handle>(fOutline) : nullptr;
        kzplat::ScriptPopUp(1);
        ++scripted;
        EXPECT_FALSE(PopUpPictureMenu(RecordNamed("mPic"), at)) << row.columns << "x" << row.rows;
        // The choice was never taken: no menu ran.
        EXPECT_EQ(scripted, kzplat::PopUpChoicesLeft());
        EXPECT_TRUE(kzplat::MenuRuns().empty());
        EXPECT_EQ(1, Long("mPic"));
    }
}

// The picture's frame is read as stored (big-endian): a cell lands exactly on its rectangle.
TEST_F(PictureMenuTest, ACellOfThePictureFallsOntoItsRectangle) {
    const Rect area{0, 0, 20, 20};
    GWorldPtr world = nullptr;
    ASSERT_EQ(noErr, NewGWorld(&world, 32, &area, nullptr, nullptr, 0));
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    SetGWorld(world, nullptr);
    auto pixel = [&](int h, int v) {
        PixMapHandle map = GetGWorldPixMap(world);
        const auto* base = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(map));
        return *reinterpret_cast<const uint32_t*>(base + v * GetPixRowBytes(map) + h * 4) &
               0xFFFFFFu;
    };
    // Cell 1 holds the outline's top-left corner, cell 5 a piece of its bottom edge only.
    EraseRect(&area);
    DrawPictureGridCell(nullptr, *fInfo, area, 1, false);
    EXPECT_EQ(0x000000u, pixel(0, 0));
    EXPECT_EQ(0x000000u, pixel(10, 0));
    EXPECT_EQ(0xFFFFFFu, pixel(10, 10));
    EraseRect(&area);
    DrawPictureGridCell(nullptr, *fInfo, area, 5, false);
    EXPECT_EQ(0x000000u, pixel(10, 19));
    EXPECT_EQ(0xFFFFFFu, pixel(0, 0));
    EXPECT_EQ(0xFFFFFFu, pixel(10, 10));
    SetGWorld(port, device);
    DisposeGWorld(world);
}

TEST_F(PictureMenuTest, ADisabledPictureMenuNeverPops) {
    ValueCell cell{};
    cell.fType = ValueKind::kLongint;
    cell.uValue.fLongint = 1;
    ASSERT_TRUE(SetVariable(nullptr, kVariableScopeProcess, PStr("mPic"), &cell, true));
    ASSERT_TRUE(ObjectNamed("mPic")->IsDisabled());
    kzplat::ScriptPopUp(3);
    EXPECT_FALSE(PopUpPictureMenu(RecordNamed("mPic"), Global(260, 20)));
    EXPECT_TRUE(kzplat::MenuRuns().empty());
    EXPECT_EQ(1, Long("mPic"));
}

TEST(PictureGridTest, CellsAreCutByRepeatedDivision) {
    struct Row {
        Rect rect;
        int32_t cell, columns, rows;
        Point gaps;
        bool exists;
        Rect expected;
    };
    const Row rows[] = {
        {{0, 0, 20, 30}, 1, 3, 2, {0, 0}, true, {0, 0, 10, 10}},
        {{0, 0, 20, 30}, 6, 3, 2, {0, 0}, true, {10, 20, 20, 30}},
        // 31 wide in 3: the right edge moves in to 30, the last column gets the pixel back.
        {{0, 0, 20, 31}, 2, 3, 1, {0, 0}, true, {0, 10, 20, 20}},
        {{0, 0, 20, 31}, 3, 3, 1, {0, 0}, true, {0, 20, 20, 31}},
        // Gaps move the next cells on.
        {{0, 0, 20, 30}, 2, 3, 1, {0, 2}, true, {0, 12, 20, 21}},
        {{0, 0, 20, 30}, 3, 3, 1, {0, 2}, true, {0, 23, 20, 30}},
        {{0, 0, 20, 30}, 0, 3, 2, {0, 0}, false, {}},
        {{0, 0, 20, 30}, 7, 3, 2, {0, 0}, false, {}},
        {{0, 0, 20, 30}, 1, 0, 2, {0, 0}, false, {}},
        {{0, 0, 20, 30}, 1, 3, 0, {0, 0}, false, {}},
        {{0, 0, 20, 30}, 1, -1, -1, {0, 0}, false, {}},
    };
    for (const Row& row : rows) {
        Rect got{-1, -1, -1, -1};
        EXPECT_EQ(row.exists,
                  GetGridCellRect(row.rect, row.cell, row.columns, row.rows, row.gaps, &got))
            << row.cell << " of " << row.columns << "x" << row.rows;
        if (!row.exists) continue;
        EXPECT_EQ(row.expected.top, got.top) << row.cell;
        EXPECT_EQ(row.expected.left, got.left) << row.cell;
        EXPECT_EQ(row.expected.bottom, got.bottom) << row.cell;
        EXPECT_EQ(row.expected.right, got.right) << row.cell;
    }
    const Rect grid{0, 0, 20, 30};
    EXPECT_EQ(1, FindGridCellAtPoint(grid, 3, 2, Point{0, 0}, -1));
    EXPECT_EQ(6, FindGridCellAtPoint(grid, 3, 2, Point{15, 25}, -1));
    EXPECT_EQ(2, FindGridCellAtPoint(grid, 3, 2, Point{9, 10}, -1));
    EXPECT_EQ(-1, FindGridCellAtPoint(grid, 3, 2, Point{20, 5}, -1));
    EXPECT_EQ(-1, FindGridCellAtPoint(grid, 0, 2, Point{5, 5}, -1));
    EXPECT_EQ(-1, FindGridCellAtPoint(grid, 3, -2, Point{5, 5}, -1));
}

} // namespace
} // namespace kztest
