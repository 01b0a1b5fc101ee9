// A whole form page drawn in the theme look: a form written as text and compiled, opened in a
// record form context on a real window (its form window, the active one) with its variables
// set, drawn into the window's port and compared with a committed PNG (box glyphs for the
// texts, so the picture is the same on every machine). A few pixels are worked out by hand as
// well, so a golden taken from faulty drawing cannot pass on its own. The form's opening
// attaches the page's objects and resets the buttons' variables, so their values are set after
// it: the golden shows the page as it is shown, the fields and variables in their text views
// with the looks' frames, the focus in the first field, and the theme's default button as its
// own push button with its title and ring. The damaged page is drawn from its records alone.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CharsetTestSupport.h"
#include "FailEachStep.h"
#include "FormEventFixture.h"
#include "FormPageTestSupport.h"
#include "PascalStrings.h"
#include "drawing/quickdraw/StandardColors.h"
#include "forms/definitions/DefaultButtonRedraw.h"
#include "forms/execution/FormMouse.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormResizing.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VFormObject.h"
#include "language/VariableTables.h"
#include "shell/globals/StartupValues.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/WindowTable.h"
#include "textedit/TextBoxFrames.h"
#include "textedit/VTextEngine.h"
#include "toolbox/core/ValueCell.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/PortHelpers.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace kztest {
namespace {

// Page 1 of the form: a group box with labelled variables and a field, check boxes, radio
// buttons, a pop-up, a thermometer, a picture variable, a button and the default button.
const char* const kPageForm =
    "form formObjectName=\"Entry\" look=5\n"
    "page\n"
    "page\n"
    "groupBox bounds=8,8,120,200 text=\"Customer\" fontSize=12 themeVariant=1\n"
    "text bounds=30,16,46,80 text=\"Name\" fontSize=12\n"
    "variable bounds=28,84,48,190 name=\"vName\" variableName=\"vName\" fontSize=12 "
    "themeVariant=1\n"
    "text bounds=58,16,74,80 text=\"Total\" fontSize=12\n"
    "variable bounds=56,84,76,190 name=\"vTotal\" variableName=\"vTotal\" fontSize=12 "
    "displayKind=1 entryOption=0 justification=3\n"
    "text bounds=86,16,102,80 text=\"City\" fontSize=12\n"
    "field bounds=84,84,104,190 name=\"fCity\" fontSize=12 themeVariant=1 fieldNumber=1\n"
    "variable bounds=132,16,150,110 name=\"cPaid\" variableName=\"cPaid\" fontSize=12 "
    "displayKind=4 formatText=\"Paid\"\n"
    "variable bounds=154,16,172,110 name=\"cSent\" variableName=\"cSent\" fontSize=12 "
    "displayKind=4 formatText=\"Sent\"\n"
    "variable bounds=132,120,150,200 name=\"rSmall\" variableName=\"rSmall\" fontSize=12 "
    "displayKind=3 formatText=\"Small\"\n"
    "variable bounds=154,120,172,200 name=\"rLarge\" variableName=\"rLarge\" fontSize=12 "
    "displayKind=3 formatText=\"Large\"\n"
    "variable bounds=184,16,204,150 name=\"aFruit\" variableName=\"aFruit\" fontSize=12 "
    "displayKind=26\n"
    "variable bounds=214,16,230,190 name=\"vProgress\" variableName=\"vProgress\" "
    "displayKind=12 formatText=\"0;100;10;0;0\"\n"
    "variable bounds=8,220,108,380 name=\"vPhoto\" variableName=\"vPhoto\" displayKind=1 "
    "entryOption=0\n"
    "variable bounds=260,220,280,300 name=\"bCancel\" variableName=\"bCancel\" fontSize=12 "
    "displayKind=2 displayOption=1 formatText=\"Cancel\"\n"
    "variable bounds=260,310,280,390 name=\"bOK\" variableName=\"bOK\" fontSize=12 "
    "displayKind=28 displayOption=2 themeLook=5 formatText=\"OK\"\n";

class FormPageDrawingTest : public FormEventFixture {
protected:
    const char* FormText() const override { return kPageForm; }

    void SetUp() override {
        fPage.Start();
        FormEventFixture::SetUp();
        LoadSeparatorStrings(); // the separator of the thermometer's range format
        // The context's form window on the test's window, as opening a form window makes it.
        if (fContext) fContext->SetWindow(new VFormWindow(fWindow));
        // The window is the application's active one.
        ASSERT_NO_FATAL_FAILURE(MakeActiveWindow(fWindow));
    }
    void TearDown() override {
        FormEventFixture::TearDown();
        DisposeWindowTable();
        fPage.Stop();
    }

    // Every object of the page lets go of the views and controls the opening made.
    void DetachPage() {
        for (FormRecordHandle r = fContext->GetPageObjects(); r; r = FormRecordFromRef((*r)->next))
            if (auto* object = FromRef32As<VFormObject>((*r)->runtimeObject))
                object->DetachFromPage(false);
    }
    // Opens the form (which attaches its objects and resets its buttons' variables), adapts it
    // to its window as the first null event does, then gives the buttons their values.
    void OpenShown(const std::vector<std::pair<const char*, int32_t>>& buttons) {
        Open();
        AdaptToWindowSize(fContext, true, false);
        for (const auto& [name, value] : buttons)
            SetLong(name, value);
    }
    // The same with the objects detached again: the page drawn from its records alone.
    void OpenDetached(const std::vector<std::pair<const char*, int32_t>>& buttons) {
        OpenShown(buttons);
        DetachPage();
    }
    void SetLong(const char* name, int32_t value) {
        ValueCell cell{};
        cell.fType = ValueKind::kLongint;
        cell.uValue.fLongint = value;
        SetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
    }
    void SetReal(const char* name, double value) {
        ValueCell cell{};
        cell.fType = ValueKind::kReal;
        cell.uValue.fReal = value;
        SetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
    }
    // A 60 by 40 picture, a filled oval inside a framed rectangle, which the variable takes.
    void SetPicture(const char* name) {
        const Rect frame{0, 0, 40, 60};
        fPicture = OpenPicture(&frame);
        ASSERT_NE(fPicture, nullptr);
        FrameRect(&frame);
        const Rect inner{8, 10, 32, 50};
        PaintOval(&inner);
        ClosePicture();
        ValueCell cell{};
        cell.fType = ValueKind::kPicture;
        cell.uValue.fPicture.fSize = int32_t(GetHandleSize(reinterpret_cast<Handle>(fPicture)));
        cell.uValue.fPicture.fHandle = reinterpret_cast<Handle>(fPicture);
        SetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
    }

    PicHandle fPicture = nullptr; // the variable's
    FormPageServices fPage;
};

TEST_F(FormPageDrawingTest, ThePageInTheThemeLook) {
    SetTextVariable("vName", "Ada");
    SetReal("vTotal", 12.5);
    SetPicture("vPhoto");
    OpenShown({{"cPaid", 1}, {"cSent", 0}, {"rSmall", 0}, {"rLarge", 1}, {"vProgress", 40}});

    CGrafPtr port = GetWindowPort(fWindow);
    SetPort(port);
    const Rect all{0, 0, 300, 400};
    EraseRect(&all);
    fContext->Draw(nullptr);

    // Hand-worked pixels. The 60 by 40 picture is scaled into (8, 220, 108, 380), 2.5 times
    // down and 8/3 across: its frame's left edge at h 220, its oval (8, 10, 32, 50) at
    // (28, 246.7, 88, 353.3), so black at its centre (58, 300) and white above it at v 18.
    EXPECT_EQ(kzplat::PortPixel(port, 220, 58), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 300, 58), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 300, 18), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(port, 235, 58), 0xFFFFFFu);
    // The field's frame (theme variant) just outside its left edge, white inside.
    EXPECT_EQ(kzplat::PortPixel(port, 83, 94), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 150, 94), 0xFFFFFFu);
    // The checked box's cross through its centre; the radio button that is on has its dot,
    // the other none.
    EXPECT_EQ(kzplat::PortPixel(port, 24, 140), 0x000000u);
    EXPECT_NE(kzplat::PortPixel(port, 128, 163), kzplat::PortPixel(port, 128, 141));
    // The thermometer (214, 16, 230, 190) at 40 of 0 to 100: its theme progress bar is
    // (215, 17, 229, 187), 14 high with the room its format leaves; the fill inside its frame
    // runs from h 18 for 40 * 168 / 100 = 67 pixels, so to h 84, the rest light.
    EXPECT_EQ(kzplat::PortPixel(port, 18, 222), 0x3875D7u);
    EXPECT_EQ(kzplat::PortPixel(port, 84, 222), 0x3875D7u);
    EXPECT_EQ(kzplat::PortPixel(port, 85, 222), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(port, 185, 222), 0xFFFFFFu);
    // The window's background where no object lies.
    const uint32_t background = kzplat::PortPixel(port, 395, 295);
    EXPECT_EQ(kzplat::PortPixel(port, 300, 150), background);
    // The default button (260, 310, 280, 390): its ring, two rounded frames in the ring colour
    // along its edges (h 310, 311 and 388, 389 across its middle), the button's fill inside,
    // the background outside; the Cancel button (260, 220, 280, 300) has a plain frame.
    EXPECT_EQ(kzplat::PortPixel(port, 309, 270), background);
    EXPECT_EQ(kzplat::PortPixel(port, 310, 270), 0x3875D7u);
    EXPECT_EQ(kzplat::PortPixel(port, 311, 270), 0x3875D7u);
    EXPECT_EQ(kzplat::PortPixel(port, 312, 270), 0xF8F8F8u);
    EXPECT_EQ(kzplat::PortPixel(port, 389, 270), 0x3875D7u);
    EXPECT_EQ(kzplat::PortPixel(port, 390, 270), background);
    EXPECT_NE(kzplat::PortPixel(port, 220, 270), 0x3875D7u);

    TempFolder temp("kzformpage");
    const std::string path = temp.Path("form_page_theme.png");
    ASSERT_EQ(kzplat::WritePortPNG(port, path.c_str()), noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
        WriteFileBytes(std::string(out) + "/form_page_theme.png", ReadFileBytes(path));
    EXPECT_EQ(ReadFileBytes(path),
              ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/forms/form_page_theme.png"));
}

// The page with its objects attached, as a shown page has them: the enterable variable and the
// field draw through their text views, inside the looks' frame their theme variant asks for.
TEST_F(FormPageDrawingTest, AttachedViewsDrawTheirTextInsideTheirFrames) {
    SetTextVariable("vName", "Ada");
    SetReal("vTotal", 12.5);
    // The opening attaches the page's objects.
    Open();
    CGrafPtr port = GetWindowPort(fWindow);
    SetPort(port);
    const Rect all{0, 0, 300, 400};
    EraseRect(&all);
    fContext->Draw(nullptr);
    // Ink of "Ada" (three box glyphs from h 86) and of "12.5" in their views, white beyond.
    auto inkIn = [&](int16_t top, int16_t bottom, int16_t left, int16_t right) {
        int count = 0;
        for (int16_t v = top; v < bottom; ++v)
            for (int16_t h = left; h < right; ++h)
                count += kzplat::PortPixel(port, h, v) != 0xFFFFFFu;
        return count;
    };
    EXPECT_GT(inkIn(30, 46, 85, 110), 0);
    EXPECT_EQ(inkIn(30, 46, 150, 189), 0);
    EXPECT_GT(inkIn(58, 74, 85, 110), 0);
    // The frames of the variable and of the field just outside their left edges; the plain
    // variable (no theme variant) has none: the group box's background shows there.
    EXPECT_EQ(kzplat::PortPixel(port, 83, 38), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 83, 94), 0x000000u);
    EXPECT_NE(kzplat::PortPixel(port, 83, 66), 0x000000u);
    // The field's view is empty and white inside its frame.
    EXPECT_EQ(inkIn(86, 102, 85, 189), 0);
}

// The default button attached in the theme look is the window's default push button, drawn
// by its handler once the page is on the screen: the button with its title, and the default
// ring (two rounded frames in the ring colour along its edges), through the offscreen world
// its 'SREC' block keeps; the page's other button has no ring.
TEST_F(FormPageDrawingTest, TheAttachedDefaultButtonDrawsItsTitleAndRing) {
    Open(); // attaches the page's objects
    ControlRef control = nullptr;
    for (FormRecordHandle r = fContext->GetPageObjects(); r; r = FormRecordFromRef((*r)->next))
        if ((*r)->type == kActiveObjectRecordType &&
            RecordAs<ActiveObjectRecord>(r)->displayKind == 28)
            control =
                static_cast<ControlRef>(FromRef32(RecordAs<ActiveObjectRecord>(r)->controlRef));
    ASSERT_NE(control, nullptr);
    ControlRef defaultButton = nullptr;
    GetWindowDefaultButton(fWindow, &defaultButton);
    EXPECT_EQ(defaultButton, control);
    CGrafPtr port = GetWindowPort(fWindow);
    for (int round = 0; round < 2; ++round) {
        SetPort(port);
        const Rect all{0, 0, 300, 400};
        EraseRect(&all);
        fContext->Draw(nullptr);
        const uint32_t background = kzplat::PortPixel(port, 300, 150);
        // The button (260, 310, 280, 390): the ring at h 310, 311 and 388, 389 across its
        // middle, the button's fill inside, the form's background left of it (its right edge
        // is the form's, 390 wide after the opening).
        EXPECT_EQ(kzplat::PortPixel(port, 309, 270), background) << round;
        EXPECT_EQ(kzplat::PortPixel(port, 310, 270), 0x3875D7u) << round;
        EXPECT_EQ(kzplat::PortPixel(port, 311, 270), 0x3875D7u) << round;
        EXPECT_EQ(kzplat::PortPixel(port, 312, 270), 0xF8F8F8u) << round;
        EXPECT_EQ(kzplat::PortPixel(port, 388, 270), 0x3875D7u) << round;
        EXPECT_EQ(kzplat::PortPixel(port, 389, 270), 0x3875D7u) << round;
        EXPECT_NE(kzplat::PortPixel(port, 390, 270), 0x3875D7u) << round;
        // The title "OK": two box glyphs' ink in the button's middle.
        int ink = 0;
        for (int16_t v = 262; v < 278; ++v)
            for (int16_t h = 320; h < 380; ++h)
                ink += kzplat::PortPixel(port, h, v) == 0x000000u;
        EXPECT_GT(ink, 20) << round;
        // The Cancel button (260, 220, 280, 300) has a plain frame.
        EXPECT_NE(kzplat::PortPixel(port, 220, 270), 0x3875D7u) << round;
        // The block keeps a live world and no pending request.
        uint32_t ref = 0;
        ASSERT_EQ(GetControlProperty(control, kRedrawRequestCreator, kRedrawRequestTag, sizeof ref,
                                     nullptr, &ref),
                  noErr);
        Handle block = HandleFromRef(ref);
        ASSERT_NE(block, nullptr);
        ASSERT_GE(GetHandleSize(block), 32);
        uint32_t world = 0;
        int32_t request = -1;
        std::memcpy(&world, *block, sizeof world);
        std::memcpy(&request, *block + kRedrawBlockRequest, sizeof request);
        EXPECT_NE(FromRef32(world), nullptr);
        EXPECT_EQ(request, 0);
    }
    // While the other button is the current object, the default button shows no ring.
    for (FormRecordHandle r = fContext->GetPageObjects(); r; r = FormRecordFromRef((*r)->next))
        if ((*r)->type == kActiveObjectRecordType &&
            RecordAs<ActiveObjectRecord>(r)->displayKind == 2)
            fContext->focusObject = r;
    ASSERT_NE(fContext->focusObject, nullptr);
    fContext->Draw(nullptr);
    EXPECT_NE(kzplat::PortPixel(port, 310, 270), 0x3875D7u);
    EXPECT_NE(kzplat::PortPixel(port, 311, 270), 0x3875D7u);
    fContext->focusObject = nullptr;
}

// A page of damaged objects: a font size of 0, display kinds no drawing knows, and picture
// variables holding a 9-byte picture, one with an empty frame and one with an inverted frame.
const char* const kBadPageForm =
    "form formObjectName=\"Entry\"\n"
    "page\n"
    "page\n"
    "variable bounds=10,10,30,150 name=\"vZero\" variableName=\"vZero\" fontSize=0\n"
    "variable bounds=40,10,60,150 name=\"vShort\" variableName=\"vShort\" displayKind=1 "
    "entryOption=0\n"
    "variable bounds=70,10,110,150 name=\"vEmpty\" variableName=\"vEmpty\" displayKind=1 "
    "entryOption=0\n"
    "variable bounds=120,10,160,150 name=\"vInverted\" variableName=\"vInverted\" "
    "displayKind=1 entryOption=0\n"
    "variable bounds=170,10,190,150 name=\"vOdd\" variableName=\"vOdd\" fontSize=12\n"
    "variable bounds=200,10,220,150 name=\"vOdder\" variableName=\"vOdder\" fontSize=0 "
    "displayKind=2 formatText=\"Go\"\n";

class BadFormPageTest : public FormPageDrawingTest {
protected:
    const char* FormText() const override { return kBadPageForm; }

    // A picture variable over a handle of the bytes given (the variable takes it).
    void SetPictureBytes(const char* name, const Bytes& bytes) {
        Handle h = NewHandleWith(bytes);
        ASSERT_NE(h, nullptr);
        ValueCell cell{};
        cell.fType = ValueKind::kPicture;
        cell.uValue.fPicture.fSize = int32_t(bytes.size());
        cell.uValue.fPicture.fHandle = h;
        SetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
    }
    void SetUpValues() {
        SetTextVariable("vZero", "zero");
        // A picture's size word, then a frame cut short.
        SetPictureBytes("vShort", Bytes{0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00});
        // Size, frame (top, left, bottom, right), then the version opcode and the end.
        SetPictureBytes("vEmpty", Bytes{0x00, 0x0E, 0x00, 0x05, 0x00, 0x05, 0x00, 0x05, 0x00, 0x05,
                                        0x11, 0x01, 0x00, 0xFF});
        SetPictureBytes("vInverted", Bytes{0x00, 0x0E, 0x00, 0x28, 0x00, 0x3C, 0x00, 0x00, 0x00,
                                           0x00, 0x11, 0x01, 0x00, 0xFF});
        SetTextVariable("vOdd", "odd");
    }
    // Pokes display kinds no drawing knows into the loaded records of vOdd and vOdder.
    void ForgeKinds() {
        for (FormRecordHandle r = fContext->GetPageObjects(); r;
             r = FormRecordFromRef((*r)->next)) {
            if ((*r)->type != kActiveObjectRecordType) continue;
            ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(r);
            const std::string name(reinterpret_cast<const char*>(a->variableName + 1),
                                   a->variableName[0]);
            if (name == "vOdd") a->displayKind = 15;
            if (name == "vOdder") a->displayKind = 200;
        }
    }
};

// The damaged objects draw inside their own rectangles at most, and nothing breaks.
TEST_F(BadFormPageTest, DamagedObjectsDrawNothingOutsideTheirRectangles) {
    SetUpValues();
    OpenDetached({});
    ForgeKinds();
    CGrafPtr port = GetWindowPort(fWindow);
    SetPort(port);
    const Rect all{0, 0, 300, 400};
    ForeColor(blackColor);
    BackColor(whiteColor);
    EraseRect(&all);
    fContext->Draw(nullptr);
    // Right of the objects (their rectangles end at h 150, a ring or frame a few pixels
    // beyond) the window keeps its background, and so do the bands between the pictures.
    const uint32_t background = kzplat::PortPixel(port, 395, 295);
    for (int16_t v = 0; v < 300; v += 3)
        for (int16_t h = 160; h < 400; h += 7)
            ASSERT_EQ(kzplat::PortPixel(port, h, v), background) << h << "," << v;
    for (int16_t h = 10; h < 150; h += 5) {
        EXPECT_EQ(kzplat::PortPixel(port, h, 114), background) << h;
        EXPECT_EQ(kzplat::PortPixel(port, h, 165), background) << h;
    }
    // Drawn again, moved to page 1 again and closed: still no fault.
    fContext->Draw(nullptr);
    fContext->SetCurrentPage(1);
    fContext->Draw(nullptr);
}

// Opening the page (its objects attached, their views and controls made) and drawing it with
// each allocation failing in turn leaves no block behind.
TEST_F(FormPageDrawingTest, OpeningAndDrawingThePageWithEachAllocationFailing) {
    SetTextVariable("vName", "Ada");
    SetLong("cPaid", 1);
    SetLong("rLarge", 1);
    SetLong("vProgress", 40);
    SetPicture("vPhoto");
    CGrafPtr port = GetWindowPort(fWindow);
    // A refused opening shows its alert text, which the string cache keeps once read: read the
    // texts first so that what the cache keeps is not counted against the opening.
    for (auto [list, item] : {std::pair{91, 14}, {160, 1}, {56, 5}, {56, 6}}) {
        Str255 text;
        GetIndStringCached(text, int16_t(list), int16_t(item));
    }
    FailEachStepSpec spec;
    spec.operation = [&] {
        auto* context = new TestRecordForm(fDescriptor);
        if (!context) return false;
        context->window = fWindow;
        context->formNumber = 1;
        EventRecord e = MakeEvent(FormMessage::OpenForm);
        HandleFormWindowEvent(context, &e);
        const bool opened = context->live && context->GetPageObjects();
        SetPort(port);
        context->Draw(nullptr);
        EventRecord close = MakeEvent(FormMessage::CloseForm);
        HandleFormWindowEvent(context, &close);
        delete context;
        return opened;
    };
    // A failure early in the opening shows an alert whose texts the process caches from their
    // first use on: one run with that step failing makes the cache before the counted runs (a
    // block lost at that step would still show in its counted run).
    kzplat::FailStep(kzplat::StepKind::Allocation, 4);
    spec.operation();
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_GT(FailEachStep(spec), 0);
}

} // namespace
} // namespace kztest
