// The control form object: its shared engines, its view options, enterability, justification,
// radio groups, the theme default button and its draw handler's property, moves with a damaged
// line height, the room it claims around its rectangle, and the style settings sent to the
// shared engines once.
#include <gtest/gtest.h>
#include <kzmac/Appearance.h>
#include <kzmac/Controls.h>
#include <kzmac/DateTimeUtils.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "FormObjectTestSupport.h"
#include "TableDescriptorBytes.h"
#include "access/RecordBuffers.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/DefaultValueTexts.h"
#include "language/FieldValues.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/StartupValues.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/LayoutExtras.h"
#include "storage/Tables.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using formobjects::RecordHolder;
using formobjects::RecordingContexts;
using formobjects::SetBounds;

// Byte offsets into the block behind GetExtendedProperties. The tests write these bytes directly
// through the handle, so the constants have to agree with the layout the control object reads.
constexpr int32_t kExtrasVertical = 7;
constexpr int32_t kExtrasEnterable = 34;
// Start of a Pascal string: the length byte sits at 36 and the characters begin at 37. The default
// "12.5" is therefore the byte 4 at 36 followed by four characters at 37 to 40.
constexpr int32_t kLayoutDefaultValue = 36;

// Variable tables of the context's own.
class WindowContexts : public RecordingContexts {
public:
    // Hands out the same table that ReadVariable and WriteVariable use, so a value written by a
    // test is the one the object sees, and what the object stores can be read back by name.
    IVariableContext* GetVariableContext(VFormContext*) override { return &variables; }
    bool IsBuiltInDialog(VFormContext*) override { return dialog; }
    formobjects::OwnVariables variables;
    bool dialog = false;
    WindowRef GetWindowRef(VFormContext*) override { return window; }
    // No record is being edited as far as the context is concerned, so the objects under test act
    // as ones without the focus unless a test hands them an entry record itself.
    FormRecordHandle GetCurrentEntryRecord(VFormContext*) override { return nullptr; }
    int32_t GetCurrentPage(VFormContext*) override { return 1; }
    WindowRef window = nullptr;
};

// Reaches the entry record the focus would make.
class TestControl : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;
    // Stores the handle without disposing the one held before. From then on the object owns the
    // record and disposes of it in its destructor, so a caller that wants to dispose of it itself
    // must first set null here.
    void SetTextRecord(TEHandle record) { fTextRecord = record; }
};

// A field 100 wide and 40 high at (10, 10) being edited: Edit gives it a vertical scroll bar (a
// control beside it) and an entry record of the text at `lineHeight` pixels a line. The record
// takes `shape` before the object is made; everything goes with the holder.
struct EditedField {
    // Members are initialized in their order of declaration, not in the order written here: the
    // holder takes the shaped record, field copies its handle, and the object is made last from
    // that handle.
    explicit EditedField(void (*shape)(FieldRecord*))
        : holder(Shaped(shape)), field(holder.record), object(nullptr, field, 1) {}
    // The body runs before the members are destroyed. The object must give up the entry record
    // first, or its own destructor would dispose of it a second time; the record's control
    // reference is zeroed before the control goes, so it never names a disposed control.
    ~EditedField() {
        object.SetTextRecord(nullptr);
        if (te) TEDispose(te);
        RecordAs<FieldRecord>(field)->controlRef = 0;
        if (control) DisposeControl(control);
    }
    // A copy would hold the same entry record and control, and both destructors would dispose of
    // them.
    EditedField(const EditedField&) = delete;
    EditedField& operator=(const EditedField&) = delete;
    // Call it under ASSERT_NO_FATAL_FAILURE.
    void Edit(WindowRef window, const char* text, int16_t lineHeight) {
        // The ASSERT macros return from Edit alone, not from the test that calls it. That is why
        // callers wrap the call: without the wrapper a test would go on with a null control or
        // entry record.
        Handle extras = object.GetExtendedProperties(true);
        ASSERT_NE(extras, nullptr);
        (*extras)[kExtrasVertical] = 1;
        // The bar touches the field's right edge at 110, is 16 wide and shares its top and bottom,
        // so a move of the field can be checked against the control's bounds.
        const Rect bar{10, 110, 50, 126};
        const uint8_t empty[1] = {0};
        // A plain push button takes the place of the scroll bar. The tests that use this helper
        // look at nothing but its bounds, so its kind and its value range of 0 to 1 do not matter.
        control = NewControl(window, &bar, empty, true, 0, 0, 1, kControlPushButtonProc, 0);
        ASSERT_NE(control, nullptr);
        // The record keeps a 32-bit reference rather than a pointer. This is where the object
        // finds the control when it is moved.
        RecordAs<FieldRecord>(field)->controlRef = ToRef32(control);
        const Rect view{10, 10, 50, 110};
        te = TENew(&view, &view);
        ASSERT_NE(te, nullptr);
        // TESetText copies the characters into the record's own handle, so the caller's string
        // need not outlive the call.
        TESetText(text, int32_t(std::strlen(text)), te);
        (*te)->lineHeight = lineHeight;
        // Handed over last, when text and line height are in place. A failed assertion above
        // leaves the object without an entry record, and the destructor then disposes only of what
        // was made.
        object.SetTextRecord(te);
    }
    // Static because it runs inside the constructor's initializer list, before any member exists.
    // The bounds are set before the shape function is called, so a shape may override them as well
    // as fonts and scroll position.
    static FormRecordHandle Shaped(void (*shape)(FieldRecord*)) {
        FormRecordHandle r = NewFieldRecord();
        SetBounds(r, 10, 10, 50, 110);
        shape(RecordAs<FieldRecord>(r));
        return r;
    }

    // The order of these three matters: the object is built from field and field from the holder.
    // Destruction runs the other way, so the object is gone before the holder lets go of the
    // record it refers to.
    RecordHolder holder;
    FormRecordHandle field;
    TestControl object;
    ControlRef control = nullptr;
    TEHandle te = nullptr;
};

// Makes an active object's record with a kind and a variable name. The name is stored as a Pascal
// string after the whole array is zeroed, so nothing of the new record's former name is left
// behind it. The length is not checked, so a name must fit the array together with its length
// byte.
FormRecordHandle Active(uint8_t kind, const char* name = "v") {
    FormRecordHandle r = NewActiveObjectRecord();
    RecordAs<ActiveObjectRecord>(r)->displayKind = kind;
    auto* a = RecordAs<ActiveObjectRecord>(r);
    std::memset(a->variableName, 0, sizeof a->variableName);
    a->variableName[0] = uint8_t(std::strlen(name));
    std::memcpy(a->variableName + 1, name, std::strlen(name));
    return r;
}

// Sets up what the control object draws and attaches with: the application's resources,
// separators, looks, a current offscreen port and a window. GoogleTest runs TearDown even when an
// assertion in SetUp fails, which is why the file, world and window are tested before they are
// released.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Opened for reading and kept open for the whole test; it is closed last, after the looks
        // and engines are gone.
        fAppFile = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GT(fAppFile, 0);
        LoadSeparatorStrings();
        CreateLookManager();
        ASSERT_NE(gLookManager, nullptr);
        // The port and device are saved before the switch to the new world, because TearDown must
        // make them current again before that world is disposed of.
        GetGWorld(&fSavedPort, &fSavedDevice);
        const Rect bounds{0, 0, 200, 200};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
        // Rect lists top, left, bottom, right: the window's content is 300 high and 400 wide.
        const Rect w{100, 100, 400, 500};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &w, &fContexts.window), noErr);
    }
    void TearDown() override {
        // The engines are shared by all control objects and outlive them, so they are disposed of
        // here. Otherwise the next test would start with engines and cached settings from this
        // one.
        DisposeSharedTextEngines();
        if (fContexts.window) DisposeWindow(fContexts.window);
        SetGWorld(fSavedPort, fSavedDevice);
        if (fWorld) DisposeGWorld(fWorld);
        DisposeLookManager();
        if (fAppFile > 0) CloseResFile(fAppFile);
    }
    // Puts a look's handler into an active object's record. The manager keeps the handler; the
    // record has just a reference, so it must not be used after DisposeLookManager.
    void UseLook(int16_t look, FormRecordHandle record) {
        VI_Handler* handler = gLookManager->GetHandler(look);
        ASSERT_NE(handler, nullptr);
        // The reference is taken from the VObject base pointer. With several bases that address
        // can differ from the handler's own, so the cast must name the type the reader converts
        // back to.
        RecordAs<ActiveObjectRecord>(record)->lookHandler = ToRef32(static_cast<VObject*>(handler));
    }

    WindowContexts fContexts;
    short fAppFile = 0;
    GWorldPtr fWorld = nullptr;
    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
};

// An entry record still held when the object goes (its context deleted without a close) goes
// with it, text and all.
TEST_F(ControlTest, AnEntryRecordStillHeldGoesWithTheObject) {
    RecordHolder record(Active(0));
    { TestControl first(nullptr, record.record, 1); } // the shared engines made
    // Counted once the shared engines exist. They stay allocated after an object goes, so a count
    // taken before the first object would rise for that reason alone and hide what this test
    // measures.
    const size_t blocks = kzplat::ArenaBlocksInUse();
    {
        TestControl object(nullptr, record.record, 1);
        const Rect text{10, 10, 50, 110};
        TEHandle te = TENew(&text, &text);
        ASSERT_NE(te, nullptr);
        TESetText("abc", 3, te);
        // No null is set afterwards, unlike in EditedField: here the object's destructor is what
        // has to dispose of the record.
        object.SetTextRecord(te);
    }
    // Equality covers the entry record, the handle with its three characters and whatever blocks
    // the object made for itself.
    EXPECT_EQ(blocks, kzplat::ArenaBlocksInUse());
}

TEST_F(ControlTest, TheSharedEnginesAreMadeOnceAndMadeAgainAfterDisposal) {
    // Brings the test to a known start, with no engine, whatever ran before.
    DisposeSharedTextEngines();
    EXPECT_EQ(VFormObject_Control::GetCurrentSharedEngine(), nullptr);
    RecordHolder record(Active(0));
    {
        // Constructing a control object is what makes both engines. The multi-line one is the
        // current one afterwards, and the second object below finds both and makes none.
        VFormObject_Control first(nullptr, record.record, 1);
        VFrameTextEdit* single = VFormObject_Control::GetSharedEngine(false);
        VFrameTextEdit* multi = VFormObject_Control::GetSharedEngine(true);
        ASSERT_NE(single, nullptr);
        ASSERT_NE(multi, nullptr);
        EXPECT_EQ(VFormObject_Control::GetCurrentSharedEngine(), multi);
        VFormObject_Control second(nullptr, record.record, 1);
        EXPECT_EQ(VFormObject_Control::GetSharedEngine(false), single);
        EXPECT_EQ(VFormObject_Control::GetSharedEngine(true), multi);
    }
    DisposeSharedTextEngines();
    EXPECT_EQ(VFormObject_Control::GetSharedEngine(false), nullptr);
    EXPECT_EQ(VFormObject_Control::GetSharedEngine(true), nullptr);
    EXPECT_EQ(VFormObject_Control::GetCurrentSharedEngine(), nullptr);
    // The caches go back to first use together with the engines. If they kept their old contents,
    // a new engine would be taken to have received settings that went to the disposed one.
    EXPECT_TRUE(VFormObject_Control::GetSharedEngineCache(false).firstUse);
    EXPECT_TRUE(VFormObject_Control::GetSharedEngineCache(true).firstUse);
    VFormObject_Control again(nullptr, record.record, 1);
    EXPECT_NE(VFormObject_Control::GetCurrentSharedEngine(), nullptr);
}

// Font size 13: ascent 13, descent 3, leading 0, a line height of 16.
TEST_F(ControlTest, ViewOptionsFollowTheLineHeightAndTheScrollBars) {
    struct Case {
        int16_t height;
        bool vertical;
        bool multiLine;
    };
    // With lines of 16 pixels, 24 is one and a half lines and turns wrapping on, while 23 does
    // not. The third case is a single line high, yet multi-line, because the vertical scroll bar
    // alone is enough.
    const Case cases[] = {{24, false, true}, {23, false, false}, {16, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        RecordHolder record(Active(0));
        RecordAs<ActiveObjectRecord>(record.record)->fontSize = 13;
        SetBounds(record.record, 10, 10, int16_t(10 + c.height), 110);
        VFormObject_Control object(nullptr, record.record, 1);
        if (c.vertical) {
            Handle extras = object.GetExtendedProperties(true);
            ASSERT_NE(extras, nullptr);
            (*extras)[kExtrasVertical] = 1;
        }
        // The view is returned to the caller and not kept by the object, so the test deletes it at
        // the end of each pass.
        VFrameTextEdit* view = object.CreateTextView(false, nullptr);
        ASSERT_NE(view, nullptr);
        const uint32_t options = view->GetOptions();
        EXPECT_EQ((options & kTextEditWordWrap) != 0, c.multiLine);
        EXPECT_EQ((options & kTextEditMultiLine) != 0, c.multiLine);
        // Horizontal auto-scrolling is the opposite of wrapping: a view has one or the other.
        EXPECT_EQ((options & kTextEditAutoScrollHorizontal) != 0, !c.multiLine);
        EXPECT_EQ((options & kTextEditVerticalScrollBar) != 0, c.vertical);
        EXPECT_NE(options & kTextEditVisible, 0u);
        EXPECT_NE(options & kTextEditDragAndDrop, 0u);
        EXPECT_EQ(options & kTextEditDrawingSuspended, 0u);
        const VRect frame(*view);
        // The field is 110 - 10 = 100 wide. With a vertical bar the view's frame is wider by the
        // bar's width, so the text keeps its 100 pixels.
        EXPECT_EQ(frame.GetWidth(), 100 + (c.vertical ? GetScrollBarWidth() : 0));
        delete view;
    }
}

TEST_F(ControlTest, SetEnterableSwapsKindsOneAndZero) {
    RecordHolder record(Active(1));
    // Kind 1 is the variable that cannot be entered and kind 0 the one that can. SetEnterable
    // changes the kind in the record itself, so IsEnterable and the record are compared after each
    // call.
    VFormObject_Control object(nullptr, record.record, 1);
    EXPECT_FALSE(object.IsEnterable());
    object.SetEnterable(true);
    EXPECT_EQ(RecordAs<ActiveObjectRecord>(record.record)->displayKind, 0);
    EXPECT_TRUE(object.IsEnterable());
    object.SetEnterable(false);
    EXPECT_EQ(RecordAs<ActiveObjectRecord>(record.record)->displayKind, 1);
    EXPECT_FALSE(object.IsEnterable());
    // Asked for without creating it: the block is there because SetEnterable made it. Its flag and
    // the record's kind have to say the same, here 0 and kind 1.
    Handle extras = object.GetExtendedProperties(false);
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ((*extras)[kExtrasEnterable], 0);
    // A button is no entry kind: its kind stays.
    RecordHolder button(Active(2));
    VFormObject_Control press(nullptr, button.record, 1);
    press.SetEnterable(true);
    EXPECT_EQ(RecordAs<ActiveObjectRecord>(button.record)->displayKind, 2);
}

TEST_F(ControlTest, JustificationTenGivesTheDefaultAlignment) {
    RecordHolder record(Active(0));
    SetBounds(record.record, 10, 10, 30, 110);
    VFormObject_Control object(nullptr, record.record, 1);
    // The alignment is checked on the view, and there is no view before the page is attached.
    object.AttachToPage(false);
    VFrameTextEdit* view = object.GetTextView();
    ASSERT_NE(view, nullptr);
    // Codes 11, 10 and 9 have alignments 3, 1 and 2. The others, 0 and 8, fall back to 1 like code
    // 10, but the record keeps the code as given, so GetJustification returns 0 or 8 and not 10.
    const struct {
        int16_t code;
        int32_t alignment;
    } cases[] = {{11, 3}, {10, 1}, {9, 2}, {0, 1}, {8, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        object.SetJustification(c.code);
        EXPECT_EQ(view->GetAlignment(), c.alignment);
        EXPECT_EQ(object.GetJustification(), c.code);
    }
    // A button's record keeps its code.
    RecordHolder button(Active(2));
    // Written straight into the record, because SetJustification leaves the code of a button
    // alone; that is the very thing checked next.
    RecordAs<ActiveObjectRecord>(button.record)->justification = 8;
    VFormObject_Control press(nullptr, button.record, 1);
    press.SetJustification(11);
    EXPECT_EQ(press.GetJustification(), 8);
    object.DetachFromPage(false);
    // The view went with the page, so the local pointer taken above must not be used from here on.
    EXPECT_EQ(object.GetTextView(), nullptr);
}

TEST_F(ControlTest, RadioButtonsGroupByTheFirstLetterOfTheirVariables) {
    RecordHolder r1(Active(3, "r1"));
    RecordHolder r2(Active(3, "R2"));
    RecordHolder s1(Active(3, "s1"));
    RecordHolder box(Active(4, "r3"));
    RecordHolder h1(Active(9, "h"));
    RecordHolder h2(Active(9, "H"));
    // Kinds 3 and 9 form groups; the box of kind 4 is in none, not even with itself, although its
    // name begins with "r".
    VFormObject_Control a(nullptr, r1.record, 1), b(nullptr, r2.record, 1),
        c(nullptr, s1.record, 1), d(nullptr, box.record, 1), e(nullptr, h1.record, 1),
        f(nullptr, h2.record, 1);
    // Shares its record with R2, so kind and letter would match. The answer is still no, because
    // the other object is not a control form object.
    VFormObject plain(nullptr, r2.record, 1);
    // "r1" and "R2" match on their first letter with case ignored; the rest of the name is not
    // compared. The question is put both ways round to show that the order does not matter.
    EXPECT_TRUE(a.IsSameRadioGroup(&b));
    EXPECT_TRUE(b.IsSameRadioGroup(&a));
    EXPECT_FALSE(a.IsSameRadioGroup(&c));
    EXPECT_FALSE(a.IsSameRadioGroup(&d));
    EXPECT_FALSE(d.IsSameRadioGroup(&d));
    EXPECT_TRUE(e.IsSameRadioGroup(&f));
    EXPECT_FALSE(a.IsSameRadioGroup(&e));
    EXPECT_FALSE(a.IsSameRadioGroup(&plain));
}

TEST_F(ControlTest, TheThemeDefaultButtonIsTheWindowsDefaultButtonUntilDetached) {
    RecordHolder record(Active(28));
    SetBounds(record.record, 20, 20, 40, 100);
    // Look 5 is the theme look. In the looks 1 to 4 the same record gets no control at all, as a
    // later test shows.
    UseLook(5, record.record);
    VFormObject_Control object(nullptr, record.record, 1);
    object.AttachToPage(false);
    ControlRef control = object.GetRecordControl();
    ASSERT_NE(control, nullptr);
    ControlRef defaultButton = nullptr;
    ASSERT_EQ(GetWindowDefaultButton(fContexts.window, &defaultButton), noErr);
    EXPECT_EQ(defaultButton, control);
    EXPECT_EQ(GetControlProcID(control), 368); // the push button
    // The control's reference value leads back to the form record, so code that is given nothing
    // but the control can find the object's record.
    EXPECT_EQ(GetControlReference(control), long(ToRef32(reinterpret_cast<Handle>(record.record))));
    EXPECT_EQ(GetControl32BitMaximum(control), 1);
    Rect bounds{};
    GetControlBounds(control, &bounds);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right, 100);

    // The draw handler's property: a block holding a live world.
    GWorldPtr world = nullptr;
    const Rect r{0, 0, 20, 80};
    ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
    // The block is cleared and its first four bytes then hold the world's reference. The property
    // does not contain this block, only a 32-bit reference to it, so two steps lead from the
    // control to the world.
    Handle block = NewHandleClear(kDefaultButtonPropertyMinSize);
    const uint32_t worldRef = ToRef32(world);
    std::memcpy(*block, &worldRef, sizeof worldRef);
    const uint32_t blockRef = ToRef32(block);
    ASSERT_EQ(SetControlProperty(control, kDefaultButtonPropertyCreator, kDefaultButtonPropertyTag,
                                 sizeof blockRef, &blockRef),
              noErr);

    // A move carries the button along.
    object.Offset(Rect{20, 20, 40, 100}, Rect{30, 25, 55, 115});
    GetControlBounds(control, &bounds);
    EXPECT_EQ(bounds.top, 30);
    EXPECT_EQ(bounds.left, 25);
    EXPECT_EQ(bounds.bottom, 55);
    EXPECT_EQ(bounds.right, 115);

    object.DetachFromPage(false);
    // A world that no longer exists has no pixel map. The detach disposed of it through the
    // property, so the test must not dispose of it again.
    EXPECT_EQ(GetGWorldPixMap(world), nullptr);
    EXPECT_FALSE(IsValidControlHandle(control));
    EXPECT_EQ(object.GetRecordControl(), nullptr);
    EXPECT_EQ(RecordAs<ActiveObjectRecord>(record.record)->controlRef, 0u);
    // The variable still holds the old control from the first call, so the null below must have
    // come from the window, which no longer names a default button.
    ASSERT_EQ(GetWindowDefaultButton(fContexts.window, &defaultButton), noErr);
    EXPECT_EQ(defaultButton, nullptr);
}

// Drawn once, the theme's default button holds the redraw block the drawing made; the detach
// disposes of that block and removes the property before the control goes.
TEST_F(ControlTest, TheDefaultButtonsRedrawBlockMadeByTheDrawingGoesAtTheDetach) {
    RecordHolder record(Active(28));
    SetBounds(record.record, 20, 20, 40, 100);
    UseLook(5, record.record);
    VFormObject_Control object(nullptr, record.record, 1);
    object.AttachToPage(false);
    ControlRef control = object.GetRecordControl();
    ASSERT_NE(control, nullptr);
    uint32_t size = 0;
    // Before the first drawing the property does not exist, so the block found later can come from
    // nothing but Draw.
    EXPECT_NE(GetControlPropertySize(control, kDefaultButtonPropertyCreator,
                                     kDefaultButtonPropertyTag, &size),
              noErr);

    object.Draw(nullptr, true);
    ASSERT_EQ(GetControlPropertySize(control, kDefaultButtonPropertyCreator,
                                     kDefaultButtonPropertyTag, &size),
              noErr);
    // The size is checked before the value is read into a 32-bit variable: what the property holds
    // is a reference to the block, not the block.
    ASSERT_EQ(size, sizeof(uint32_t));
    uint32_t ref = 0;
    ASSERT_EQ(GetControlProperty(control, kDefaultButtonPropertyCreator, kDefaultButtonPropertyTag,
                                 sizeof ref, nullptr, &ref),
              noErr);
    // Kept in a local, because the property through which the block is reached goes away with the
    // detach, and the block's end has to be checked after that.
    Handle block = HandleFromRef(ref);
    ASSERT_TRUE(kzplat::IsLiveHandle(block));
    EXPECT_EQ(GetHandleSize(block), kDefaultButtonPropertyMinSize);
    int32_t request = 0;
    // Copied out byte by byte, so the position inside the block need not be aligned for a 32-bit
    // integer.
    std::memcpy(&request, *block + 28, sizeof request);
    EXPECT_EQ(request, 1);

    // Drawn again at the same place: the same block, no second one.
    object.Draw(nullptr, true);
    uint32_t again = 0;
    ASSERT_EQ(GetControlProperty(control, kDefaultButtonPropertyCreator, kDefaultButtonPropertyTag,
                                 sizeof again, nullptr, &again),
              noErr);
    // The references are compared, not the contents: a new block on each drawing would leave the
    // former one without an owner.
    EXPECT_EQ(again, ref);

    object.DetachFromPage(false);
    // The detach reaches the block through the control's property, so it has to dispose of the
    // block while the control still exists.
    EXPECT_FALSE(kzplat::IsLiveHandle(block));
    EXPECT_FALSE(IsValidControlHandle(control));
    EXPECT_EQ(RecordAs<ActiveObjectRecord>(record.record)->controlRef, 0u);
}

TEST_F(ControlTest, ADefaultButtonOutsideTheThemeLookHasNoControl) {
    for (int16_t look : {1, 2, 3, 4}) {
        SCOPED_TRACE(look);
        RecordHolder record(Active(28));
        SetBounds(record.record, 20, 20, 40, 100);
        UseLook(look, record.record);
        VFormObject_Control object(nullptr, record.record, 1);
        object.AttachToPage(false);
        EXPECT_EQ(object.GetRecordControl(), nullptr);
        object.DetachFromPage(false);
    }
}

// Whatever code holding the control put in the property, only a live offscreen world in a block
// of the handler's size is disposed, and nothing is read past a short block.
TEST_F(ControlTest, AForgedDefaultButtonPropertyDisposesNothingItDoesNotOwn) {
    // A valid port that belongs to the window and is no offscreen world. Disposing of it as a
    // world would take the window's port away.
    CGrafPtr windowPort = GetWindowPort(fContexts.window);
    ASSERT_TRUE(IsValidPort(windowPort));
    int notAHandle = 0;
    GWorldPtr liveWorld = nullptr;
    const Rect r{0, 0, 10, 10};
    ASSERT_EQ(NewGWorld(&liveWorld, 32, &r, nullptr, nullptr, 0), noErr);
    // Four values the property may hold: a full-sized block naming the window's port, a reference
    // to something that is no handle, a block that is too short, and a value that is not the size
    // of a reference.
    enum Forgery { kWindowPort, kNotAHandle, kShortBlock, kOddSize };
    for (Forgery forgery : {kWindowPort, kNotAHandle, kShortBlock, kOddSize}) {
        SCOPED_TRACE(int(forgery));
        RecordHolder record(Active(28));
        SetBounds(record.record, 20, 20, 40, 100);
        UseLook(5, record.record);
        VFormObject_Control object(nullptr, record.record, 1);
        object.AttachToPage(false);
        ControlRef control = object.GetRecordControl();
        ASSERT_NE(control, nullptr);
        Handle block = nullptr;
        uint32_t ref = 0;
        switch (forgery) {
        case kWindowPort: {
            block = NewHandleClear(kDefaultButtonPropertyMinSize);
            const uint32_t portRef = ToRef32(windowPort);
            std::memcpy(*block, &portRef, sizeof portRef);
            ref = ToRef32(block);
            break;
        }
        case kNotAHandle:
            // The address of a local integer: it can be turned into a reference but is no handle,
            // so it must be recognized before anything is read through it.
            ref = ToRef32(&notAHandle);
            break;
        case kShortBlock: {
            // Too short for the handler's block: neither read nor disposed.
            block = NewHandleClear(4);
            // The short block names a live world on purpose. Its contents would pass, so it is the
            // size of the block alone that keeps the world from being disposed of.
            const uint32_t worldRef = ToRef32(liveWorld);
            std::memcpy(*block, &worldRef, sizeof worldRef);
            ref = ToRef32(block);
            break;
        }
        case kOddSize:
            break;
        }
        // Two bytes cannot hold a 32-bit reference. This case stores its own value and leaves
        // block and ref at null.
        if (forgery == kOddSize) {
            const uint8_t two[2] = {1, 2};
            ASSERT_EQ(SetControlProperty(control, kDefaultButtonPropertyCreator,
                                         kDefaultButtonPropertyTag, sizeof two, two),
                      noErr);
        } else {
            ASSERT_EQ(SetControlProperty(control, kDefaultButtonPropertyCreator,
                                         kDefaultButtonPropertyTag, sizeof ref, &ref),
                      noErr);
        }
        object.DetachFromPage(false);
        // A size of 4 with no memory error shows that the handle is still live; having been left
        // alone, it is disposed of here by its maker.
        if (forgery == kShortBlock) {
            // Not the handler's block: left to whoever made it.
            EXPECT_EQ(GetHandleSize(block), 4);
            EXPECT_EQ(MemError(), noErr);
            DisposeHandle(block);
        }
        // Whatever the property held, the control itself still goes. The port, the world and the
        // integer are looked at after each case, so a failure is reported with the case that
        // caused it.
        EXPECT_FALSE(IsValidControlHandle(control));
        EXPECT_TRUE(IsValidPort(windowPort));
        EXPECT_NE(GetGWorldPixMap(liveWorld), nullptr);
        EXPECT_EQ(notAHandle, 0);
    }
    DisposeGWorld(liveWorld);
}

// The scroll position is in pixels, whole lines: a field made taller while being edited keeps it
// so, within the lines its text can still scroll.
TEST_F(ControlTest, AMovedEditedFieldKeepsItsScrollPositionInWholeLinesOfPixels) {
    // 20 pixels are two lines of the 10 pixels given to Edit below. The field is 40 high and shows
    // four of its twelve lines.
    EditedField edited([](FieldRecord* f) { f->scrollPosition = 20; });
    ASSERT_NO_FATAL_FAILURE(
        edited.Edit(fContexts.window, "1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12", 10));
    // Two lines taller: the position moves two lines on, from 2 to 4 of at most 12 - 6.
    edited.object.Offset(Rect{10, 10, 50, 110}, Rect{10, 10, 70, 110});
    // Four lines of 10 pixels. Six of the twelve lines are visible at the new height of 60, so the
    // limit is 6 lines or 60 pixels and the new position is not cut back.
    EXPECT_EQ(RecordAs<FieldRecord>(edited.field)->scrollPosition, 40);
}

// A damaged record's font leaves the entry record a line height of 0: the move counts it as 1.
TEST_F(ControlTest, AMoveWithALineHeightOfZeroCountsItAsOne) {
    // The record's font size and the entry record's line height are both 0. Working out a number
    // of lines means dividing by the line height, which is why 0 has to count as 1.
    EditedField edited([](FieldRecord* f) {
        f->fontSize = 0;
        f->scrollPosition = 0;
    });
    ASSERT_NO_FATAL_FAILURE(edited.Edit(
        fContexts.window, "one two three four five six seven eight nine ten eleven twelve", 0));

    edited.object.Offset(Rect{10, 10, 50, 110}, Rect{10, 10, 90, 110});
    // Only the lower limit is checked, since the number of lines depends on where the text wraps.
    // That the move went through is shown by the entry record and the control, which both reach
    // the new bottom of 90.
    EXPECT_GE(RecordAs<FieldRecord>(edited.field)->scrollPosition, 0);
    EXPECT_EQ((*edited.te)->viewRect.bottom, 90);
    Rect moved{};
    GetControlBounds(edited.control, &moved);
    EXPECT_EQ(moved.bottom, 90);
    // The field grew downwards and its right edge stayed at 110, so the bar beside it must not
    // move sideways.
    EXPECT_EQ(moved.left, 110);
}

TEST_F(ControlTest, ContentRectangleByLookAndKind) {
    // Theme pop-ups: more than 23 high the pop-up outline, else the arrow's.
    for (int16_t height : {24, 23}) {
        SCOPED_TRACE(height);
        RecordHolder record(Active(5));
        SetBounds(record.record, 10, 10, int16_t(10 + height), 110);
        UseLook(5, record.record);
        VFormObject_Control object(nullptr, record.record, 1);
        Rect content{};
        object.GetContentRect(&content, false);
        const Rect p{10, 10, int16_t(10 + height), 110};
        ThemeButtonDrawInfo info{kThemeStateActive, 0, kThemeAdornmentNone};
        ThemeButtonKind kind = kThemePopupButton;
        if (height <= 23) {
            kind = kThemeArrowButton;
            info.adornment = kThemeAdornmentArrowDownArrow;
        }
        Rect expected{};
        // The expected value is built from the platform's own background bounds rather than from
        // fixed numbers, because those bounds depend on the theme.
        ASSERT_EQ(GetThemeButtonBackgroundBounds(&p, kind, &info, &expected), noErr);
        // A negative inset grows the rectangle by 2 on each side. The union that follows ensures
        // that the result covers the object's own rectangle, even if the theme's bounds are
        // smaller somewhere.
        InsetRect(&expected, -2, -2);
        UnionRect(&expected, &p, &expected);
        EXPECT_EQ(content.top, expected.top);
        EXPECT_EQ(content.left, expected.left);
        EXPECT_EQ(content.bottom, expected.bottom);
        EXPECT_EQ(content.right, expected.right);
    }
    // An unfocused button in the Windows-like looks: grown by 1.
    for (int16_t look : {2, 3}) {
        SCOPED_TRACE(look);
        RecordHolder record(Active(2));
        SetBounds(record.record, 10, 10, 30, 110);
        UseLook(look, record.record);
        VFormObject_Control object(nullptr, record.record, 1);
        Rect content{};
        object.GetContentRect(&content, false);
        EXPECT_EQ(content.top, 9);
        EXPECT_EQ(content.left, 9);
        EXPECT_EQ(content.bottom, 31);
        EXPECT_EQ(content.right, 111);
    }
    // A range indicator 10 high claims 25.
    RecordHolder range(Active(12));
    SetBounds(range.record, 10, 10, 20, 110);
    UseLook(5, range.record);
    VFormObject_Control indicator(nullptr, range.record, 1);
    Rect content{};
    indicator.GetContentRect(&content, false);
    EXPECT_EQ(content.top, 10);
    EXPECT_EQ(content.bottom, 35);
    // A field with a vertical scroll bar, focus included.
    RecordHolder field(NewFieldRecord());
    SetBounds(field.record, 10, 10, 30, 110);
    VFormObject_Control entry(nullptr, field.record, 1);
    Handle extras = entry.GetExtendedProperties(true);
    ASSERT_NE(extras, nullptr);
    (*extras)[kExtrasVertical] = 1;
    // The focus adds 5 on each side and the scroll bar its width on the right: left 10 - 5 = 5,
    // bottom 30 + 5 = 35, right 110 plus the bar plus 5.
    entry.GetContentRect(&content, true);
    EXPECT_EQ(content.left, 5);
    EXPECT_EQ(content.right, 110 + GetScrollBarWidth() + 5);
    EXPECT_EQ(content.bottom, 35);
}

TEST_F(ControlTest, EqualSettingsAreSentToTheEngineOnce) {
    // Two records with the same settings and a third that differs from them in its font alone, so
    // the number of settings sent tells exactly what was compared.
    RecordHolder first(Active(1));
    RecordHolder second(Active(1));
    RecordHolder other(Active(1));
    RecordAs<ActiveObjectRecord>(other.record)->fontNumber = 4;
    VFormObject_Control a(nullptr, first.record, 1), b(nullptr, second.record, 1),
        c(nullptr, other.record, 1);
    VText text;
    text.FromCString("Hello", kCharSetMac);
    // 50 pixels high, enough for several lines, so this text goes through the multi-line engine.
    const Rect rect{10, 10, 60, 110};
    a.DrawTextInRect(text, rect, 0, nullptr);
    // A reference, not a copy: the counts read below are the cache's current ones after each
    // drawing.
    const SharedEngineCache& cache = VFormObject_Control::GetSharedEngineCache(true);
    EXPECT_FALSE(cache.firstUse);
    const int32_t afterFirst = cache.sends;
    EXPECT_GE(afterFirst, 7);
    b.DrawTextInRect(text, rect, 0, nullptr);
    // The cache belongs to the engine and not to an object, so the second object finds its
    // settings already in place and sends none.
    EXPECT_EQ(cache.sends, afterFirst);
    c.DrawTextInRect(text, rect, 0, nullptr);
    // One setting more: the font. The others are equal to those of the two earlier drawings and
    // are not sent again.
    EXPECT_EQ(cache.sends, afterFirst + 1);
    EXPECT_EQ(cache.font, 4);
    // A single-line rectangle uses the other engine.
    const Rect line{10, 10, 20, 110};
    // At 10 pixels high the other engine is used. Each engine has a cache of its own, so the
    // multi-line count below stays where it was.
    a.DrawTextInRect(text, line, 0, nullptr);
    EXPECT_EQ(VFormObject_Control::GetCurrentSharedEngine(),
              VFormObject_Control::GetSharedEngine(false));
    EXPECT_EQ(VFormObject_Control::GetSharedEngineCache(true).sends, afterFirst + 1);
}

TEST_F(ControlTest, AHiddenVariableGetsItsViewWhenShown) {
    RecordHolder record(Active(0));
    SetBounds(record.record, 10, 10, 30, 110);
    (*record.record)->flags |= kFormRecordHiddenFlag;
    VFormObject_Control object(nullptr, record.record, 1);
    object.AttachToPage(false);
    // Attaching a hidden variable makes no view but notes that one is due; ApplyVisibility makes
    // it the first time the object is shown.
    EXPECT_EQ(object.GetTextView(), nullptr);
    EXPECT_TRUE(object.IsViewDeferred());
    (*record.record)->flags &= uint8_t(~kFormRecordHiddenFlag);
    object.ApplyVisibility(false, nullptr);
    VFrameTextEdit* view = object.GetTextView();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->GetOptions() & kTextEditVisible, 0u);
    EXPECT_EQ(((*record.record)->flags & kFormRecordHiddenFlag), 0);
    // Hiding keeps the view and clears its visible option, so the pointer stays valid and is used
    // again below. The view is deleted at the detach.
    object.ApplyVisibility(true, nullptr);
    EXPECT_EQ(view->GetOptions() & kTextEditVisible, 0u);
    object.DetachFromPage(false);
    EXPECT_EQ(object.GetTextView(), nullptr);
}

TEST_F(ControlTest, TextKindsFormatTextAndTheExtraLong) {
    // Goes through each kind from 0 to 31, so a kind that wrongly joins or leaves the set is
    // reported with its number.
    for (int kind = 0; kind <= 31; ++kind) {
        SCOPED_TRACE(kind);
        RecordHolder record(Active(uint8_t(kind)));
        VFormObject_Control object(nullptr, record.record, 1);
        const bool text = kind == 2 || kind == 7 || kind == 8 || kind == 16 || kind == 21 ||
                          kind == 25 || kind == 26 || kind == 28 || kind == 30 || kind == 31;
        EXPECT_EQ(object.IsTextKind(), text);
    }
    // A field has no display kind of its own, so it counts as no text kind whatever its record
    // holds.
    RecordHolder field(NewFieldRecord());
    VFormObject_Control entry(nullptr, field.record, 1);
    EXPECT_FALSE(entry.IsTextKind());

    RecordHolder button(Active(2));
    VFormObject_Control press(nullptr, button.record, 1);
    // A Pascal string with its length in front. The hexadecimal escape ends at "O", which is no
    // hexadecimal digit; a title beginning with a letter from A to F would be swallowed by it.
    const uint8_t title[] = "\x02OK";
    press.SetFormatText(title);
    Str255 back{};
    press.GetFormatText(back);
    ASSERT_EQ(back[0], 2);
    EXPECT_EQ(back[1], 'O');
    EXPECT_EQ(back[2], 'K');
    EXPECT_TRUE(press.IsDirty());

    // The value is split over three bytes: the low 16 bits, 0x2345, in the first two with the high
    // byte first, and the 1 above them in the third.
    press.SetExtLong(0x12345);
    Handle extras = press.GetExtendedProperties(false);
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(uint8_t((*extras)[0]), 0x23);
    EXPECT_EQ(uint8_t((*extras)[1]), 0x45);
    EXPECT_EQ((*extras)[2], 1);
    press.SetExtLong(-1);
    // A negative value leaves 0 in the third byte, not the upper bits of -1. The handle is read
    // again here, so the byte is the one in place after the second call.
    EXPECT_EQ((*extras)[2], 0);
}

TEST_F(ControlTest, APasswordViewStartsNoDrag) {
    RecordHolder plain(Active(0));
    RecordHolder password(Active(0));
    // A password field is recognized by its font number alone; in all else the two records are
    // alike, so the differing answers below come from the font.
    RecordAs<ActiveObjectRecord>(password.record)->fontNumber = kPasswordFontNumber;
    for (FormRecordHandle record : {plain.record, password.record}) {
        SetBounds(record, 10, 10, 30, 110);
    }
    VFormObject_Control a(nullptr, plain.record, 1), b(nullptr, password.record, 1);
    // Without a view there is nothing to drag from, so the answer is no until the page is
    // attached.
    EXPECT_FALSE(a.CanStartDrag());
    a.AttachToPage(false);
    b.AttachToPage(false);
    ASSERT_NE(a.GetTextView(), nullptr);
    ASSERT_NE(b.GetTextView(), nullptr);
    EXPECT_TRUE(a.CanStartDrag());
    EXPECT_FALSE(b.CanStartDrag());
    a.DetachFromPage(false);
    b.DetachFromPage(false);
}

// Line height 16: a view 20 high is single-line; made 40 high it turns multi-line and, without
// the focus, shows its value again.
TEST_F(ControlTest, ASingleLineViewMadeTallTurnsMultiLineAndReloadsItsText) {
    RecordHolder record(Active(0));
    RecordAs<ActiveObjectRecord>(record.record)->fontSize = 13;
    SetBounds(record.record, 10, 10, 30, 110);
    VFormObject_Control object(nullptr, record.record, 1);
    object.AttachToPage(false);
    VFrameTextEdit* view = object.GetTextView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetOptions() & kTextEditMultiLine, 0u);
    VText typed;
    typed.FromCString("typed", kCharSetMac);
    // Goes into the view alone and not into the variable, so it can be told later whether the view
    // was loaded again from its value.
    view->SetText(typed, false);
    // From 20 to 40 pixels: past one and a half lines of 16, which is 24, so the view changes its
    // options. It is the same view before and after, which is why the pointer is still used.
    object.Offset(Rect{10, 10, 30, 110}, Rect{10, 10, 50, 110});
    EXPECT_NE(view->GetOptions() & kTextEditMultiLine, 0u);
    EXPECT_NE(view->GetOptions() & kTextEditWordWrap, 0u);
    VText shown;
    view->GetText(shown, 0, -1);
    EXPECT_EQ(shown.GetLength(), 0); // the variable's value: none
    const VRect frame(*view);
    EXPECT_EQ(frame.GetHeight(), 40);
    // Back to 20 high and moved at the same time: the view turns single-line again and has to
    // follow to left 20 and top 15.
    object.Offset(Rect{10, 10, 50, 110}, Rect{15, 20, 35, 120});
    EXPECT_EQ(view->GetOptions() & kTextEditMultiLine, 0u);
    const VRect moved(*view);
    EXPECT_EQ(moved.GetLeft(), 20);
    EXPECT_EQ(moved.GetTop(), 15);
    object.DetachFromPage(false);
}

// Whatever allocation fails while a page is shown and left, nothing is left behind: no view,
// no control, no block.
TEST_F(ControlTest, AttachingAndDetachingWhileMemoryRunsOutLeavesNothingBehind) {
    RecordHolder variable(Active(0));
    SetBounds(variable.record, 10, 10, 30, 110);
    RecordHolder button(Active(28));
    SetBounds(button.record, 40, 10, 60, 110);
    UseLook(5, button.record);
    RecordHolder field(NewFieldRecord());
    SetBounds(field.record, 70, 10, 110, 110);
    // The three records take different ways through the attach: a variable with a text view, a
    // theme default button with a control, and a field.
    for (FormRecordHandle record : {variable.record, button.record, field.record}) {
        SCOPED_TRACE(int((*record)->type));
        kztest::FailEachStepSpec spec;
        spec.operation = [&] {
            // Made with new inside the operation, so that the object's own allocation is among
            // those that can fail. A null result is an accepted outcome: nothing was made, so
            // nothing has to be undone.
            auto* object = new VFormObject_Control(nullptr, record, 1);
            if (!object) return true;
            object->AttachToPage(false);
            object->Offset(Rect{10, 10, 30, 110}, Rect{12, 14, 40, 120});
            object->ApplyVisibility(true, nullptr);
            object->ApplyVisibility(false, nullptr);
            object->DetachFromPage(false);
            // Checked while the object still exists. It must have let go of view and control at
            // the detach, and not count on its destructor to do so.
            EXPECT_EQ(object->GetTextView(), nullptr);
            EXPECT_EQ(object->GetRecordControl(), nullptr);
            delete object;
            return true;
        };
        EXPECT_GT(kztest::FailEachStep(spec), 0);
    }
}

// The whole cell is cleared before its kind is set, so the value starts as zero for the kind
// chosen: false, 0 or an empty date.
ValueCell Cell(ValueKind kind) {
    ValueCell c;
    std::memset(&c, 0, sizeof c);
    c.fType = kind;
    return c;
}

// Reads a process variable by its C name. The buffer holds a length byte and at most 31
// characters, and the cell starts as undefined, so that is what comes back if GetVariable writes
// nothing.
ValueCell ReadVariable(WindowContexts& contexts, const char* name) {
    uint8_t p[32] = {uint8_t(std::strlen(name))};
    std::memcpy(p + 1, name, std::strlen(name));
    ValueCell out = Cell(ValueKind::kUndefined);
    GetVariable(&contexts.variables, kVariableScopeProcess, p, &out);
    return out;
}

// A void function, because ASSERT_TRUE returns from it; a failure is reported but does not stop
// the calling test by itself.
void WriteVariable(WindowContexts& contexts, const char* name, const ValueCell& cell) {
    uint8_t p[32] = {uint8_t(std::strlen(name))};
    std::memcpy(p + 1, name, std::strlen(name));
    ASSERT_TRUE(SetVariable(&contexts.variables, kVariableScopeProcess, p, &cell));
}

// Outside a dialog every button variable is set to 0; in a dialog a boolean of a button stays,
// and only what is no number becomes 0.
TEST_F(ControlTest, UpdateFromValueResetsButtonVariablesOnlyOutsideDialogs) {
    for (bool dialog : {false, true}) {
        SCOPED_TRACE(dialog);
        fContexts.dialog = dialog;
        // The two passes share the fixture's variable table, so each has names of its own.
        // Otherwise the second would begin with what the first left behind.
        const char* buttonName = dialog ? "vButtonD" : "vButton";
        const char* rangeName = dialog ? "vRangeD" : "vRange";
        RecordHolder record(Active(2, buttonName));
        RecordHolder range(Active(12, rangeName));
        ValueCell on = Cell(ValueKind::kBoolean);
        on.uValue.fBoolean = 1;
        WriteVariable(fContexts, buttonName, on);
        // A date is no number, so the range indicator has to replace it both inside and outside a
        // dialog.
        ValueCell date = Cell(ValueKind::kDate);
        WriteVariable(fContexts, rangeName, date);
        VFormObject_Control button(nullptr, record.record, 1), indicator(nullptr, range.record, 1);
        button.UpdateFromValue(false);
        indicator.UpdateFromValue(false);
        const ValueCell b = ReadVariable(fContexts, buttonName);
        const ValueCell r = ReadVariable(fContexts, rangeName);
        // The variable keeps its kind: 0 is false.
        EXPECT_EQ(b.fType, ValueKind::kBoolean);
        const int boolean = b.uValue.fBoolean;
        // Outside a dialog true is reset to false; in a dialog it stays true, although the button
        // is the same.
        EXPECT_EQ(boolean, dialog ? 1 : 0);
        // Unlike the button's boolean, this variable does change its kind: the date becomes a long
        // integer of 0.
        EXPECT_EQ(r.fType, ValueKind::kLongint);
        const int32_t rangeValue = r.uValue.fLongint;
        EXPECT_EQ(rangeValue, 0);
    }
}

// An undefined variable whose default holds only digits, the separator and spaces becomes a
// real; one with a letter a text.
TEST_F(ControlTest, ADigitsOnlyDefaultMakesAnUndefinedVariableAReal) {
    const struct {
        const char* name;
        const char* text;
        ValueKind kind;
    } cases[] = {{"vReal", "12.5", ValueKind::kReal}, {"vText", "12a", ValueKind::kText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RecordHolder record(Active(0, c.name));
        VFormObject_Control object(nullptr, record.record, 1);
        Handle extras = object.GetExtendedProperties(true);
        ASSERT_NE(extras, nullptr);
        (*extras)[kLayoutDefaultValue] = char(std::strlen(c.text));
        // The characters follow the length byte, so the copy starts one byte further on. No
        // terminator is written, because the length alone ends the text.
        std::memcpy(*extras + kLayoutDefaultValue + 1, c.text, std::strlen(c.text));
        object.UpdateFromValue(true);
        ValueCell v = ReadVariable(fContexts, c.name);
        EXPECT_EQ(v.fType, c.kind);
        if (c.kind == ValueKind::kReal) {
            const double real = v.uValue.fReal;
            // 12.5 has an exact binary value, so the comparison does not depend on rounding.
            EXPECT_DOUBLE_EQ(real, 12.5);
        }
    }
}

// A text field's live scroll bar: made to the right of the field from the field's text, with
// the definition the process uses and the live action procedure; moved with the field and
// disposed with the page. Fields mark their tables in the entry context.
class FieldContexts : public WindowContexts {
public:
    Handle GetTableDescriptor(VFormContext*) override { return table; }
    Handle GetCurrentRecordBuffer(VFormContext*) override { return buffer; }
    void ComputeTextScrollValues(const uint8_t* text, int32_t length, const Rect& rect,
                                 int16_t font, int16_t size, int16_t, int32_t scroll,
                                 int32_t* value, int32_t* maximum) override {
        // The text comes with a length and need not end in a zero byte, so the length is used to
        // copy it. The fixed results stored below, 3 and 9, let a test tell that the bar took its
        // value and maximum from here.
        measured.assign(reinterpret_cast<const char*>(text), size_t(length));
        measuredRect = rect;
        measuredFont = font;
        measuredSize = size;
        measuredScroll = scroll;
        *value = 3;
        *maximum = 9;
    }
    ControlActionUPP GetLiveScrollActionProc() override { return action; }
    void MarkEntryTable(VFormContext*, int32_t t) override { marked.push_back(t); }
    Handle table = nullptr;
    Handle buffer = nullptr;
    std::string measured;
    Rect measuredRect{0, 0, 0, 0};
    int16_t measuredFont = 0;
    int16_t measuredSize = 0;
    // -1 stands for not measured yet, since the scroll position the test expects is 2.
    int32_t measuredScroll = -1;
    // A lambda without captures converts to a plain function pointer. It does nothing; the tests
    // compare its address with the action found on the bar.
    ControlActionUPP action = [](ControlRef, ControlPartCode) {};
    std::vector<int32_t> marked;
};

// Records the scroll bar clicks the field hands over.
class ScrollBarContexts : public FieldContexts {
public:
    // Notes the click and returns at once, so no test waits for a mouse button to be let go.
    void TrackObjectScrollBar(FormRecordHandle record, Point click, ControlRef control,
                              int16_t part) override {
        tracked.push_back({record, click, control, part});
    }
    struct Track {
        FormRecordHandle record;
        Point click;
        ControlRef control;
        int16_t part;
    };
    std::vector<Track> tracked;
};

TEST_F(ControlTest, AClickOnAFieldsScrollBarTracksTheBarAndNothingElse) {
    ASSERT_NE(CreateIntlManagerRoot(kLanguageNotSet), nullptr);
    ScrollBarContexts contexts;
    // This local context answers the object's calls here, so it needs the fixture's window. The
    // window still belongs to the fixture, which disposes of it.
    contexts.window = fContexts.window;
    contexts.table = kztest::MakeTableDescriptor({{FieldType::kText, 0, 0}}, 12);
    NewRecordBuffer(contexts.table, &contexts.buffer, nullptr);
    ASSERT_NE(contexts.buffer, nullptr);
    FormRecordHandle f = NewFieldRecord();
    RecordHolder record(f);
    // Field numbers start at 1: this is the first and only field of the descriptor above.
    RecordAs<FieldRecord>(f)->fieldNumber = 1;
    RecordAs<FieldRecord>(f)->fontNumber = 4;
    RecordAs<FieldRecord>(f)->fontSize = 12;
    SetBounds(f, 10, 20, 50, 120);
    VFormObject_Control object(nullptr, f, 1);
    Handle extras = object.GetExtendedProperties(true);
    ASSERT_NE(extras, nullptr);
    (*extras)[kExtrasVertical] = 1;
    // Called directly and not through AttachToPage, because a field that wants a text view would
    // get that instead of a bar.
    object.AttachFieldScrollBar(Rect{10, 20, 50, 120});
    ControlRef bar = object.GetRecordControl();
    ASSERT_NE(bar, nullptr);
    // A click in the bar (local 30, 125) and one in the field's text (30, 60).
    const struct {
        // A Point lists the vertical coordinate first. The field ends at 120, so horizontal 125
        // lies within the bar and 60 within the text; both are at height 30.
        Point local;
        bool onBar;
    } cases[] = {{{30, 125}, true}, {{30, 60}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onBar);
        contexts.tracked.clear();
        EventRecord e{};
        e.what = mouseDown;
        e.where = c.local;
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // LocalToGlobal works with the current port, which in this fixture is the offscreen world.
        // The window's port has to be current for the conversion, and the former one is put back
        // before the click is handled.
        SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(contexts.window)));
        LocalToGlobal(&e.where);
        SetPort(saved);
        object.Click(e);
        // Asserted and not just expected, since the first entry is read next and does not exist if
        // nothing was tracked.
        ASSERT_EQ(contexts.tracked.size(), c.onBar ? 1u : 0u);
        if (c.onBar) {
            EXPECT_EQ(contexts.tracked[0].record, f);
            EXPECT_EQ(contexts.tracked[0].control, bar);
            // The event carried global coordinates, and the click arrives converted back to the
            // window's own: 125 across and 30 down, as put in.
            EXPECT_EQ(contexts.tracked[0].click.h, 125);
            EXPECT_EQ(contexts.tracked[0].click.v, 30);
            EXPECT_NE(contexts.tracked[0].part, kControlNoPart);
        }
    }
    object.DetachFromPage(false);
    // Disposing of the buffer needs its table's descriptor, so the descriptor goes after it.
    DisposeRecordBuffer(contexts.table, contexts.buffer);
    DisposeHandle(contexts.table);
    DisposeIntlManagerRoot();
}

TEST_F(ControlTest, ATextFieldsScrollBarIsALiveBarBesideItMovedAndDisposedWithThePage) {
    ASSERT_NE(CreateIntlManagerRoot(kLanguageNotSet), nullptr);
    FieldContexts contexts;
    contexts.window = fContexts.window;
    // text at 0 (no fixed place), alpha(10) at 0.
    contexts.table =
        kztest::MakeTableDescriptor({{FieldType::kText, 0, 0}, {FieldType::kAlpha, 10, 0}}, 12);
    NewRecordBuffer(contexts.table, &contexts.buffer, nullptr);
    ASSERT_NE(contexts.buffer, nullptr);
    {
        // Exactly five characters and no terminator; the size in the cell says how long the text
        // is.
        Handle h = NewHandle(5);
        std::memcpy(*h, "lines", 5);
        ValueCell cell;
        cell.fType = ValueKind::kText;
        cell.fFiller = 0;
        cell.uValue.fText.fSize = 5;
        cell.uValue.fText.fHandle = h;
        ASSERT_EQ(StoreCellInFieldOfSameKind(contexts.table, contexts.buffer, 1, cell, nullptr), 0);
        // Disposed of at once, yet the bar is later measured with "lines": storing the cell gave
        // the field a text of its own.
        DisposeHandle(h);
    }
    struct Case {
        int16_t field;
        bool vertical;
        bool made;
    };
    // Two things are needed for a bar: a text field and the vertical flag. The second case lacks
    // the flag, and the third is an alpha field, which gets none in spite of it.
    const Case cases[] = {{1, true, true}, {1, false, false}, {2, true, false}};
    for (const Case& c : cases) {
        // Field and flag in one number: the cases show up as 11, 10 and 21.
        SCOPED_TRACE(c.field * 10 + c.vertical);
        FormRecordHandle f = NewFieldRecord();
        RecordHolder record(f);
        RecordAs<FieldRecord>(f)->fieldNumber = c.field;
        RecordAs<FieldRecord>(f)->tableNumber = 0;
        RecordAs<FieldRecord>(f)->fontNumber = 4;
        RecordAs<FieldRecord>(f)->fontSize = 12;
        RecordAs<FieldRecord>(f)->scrollPosition = 2;
        SetBounds(f, 10, 20, 50, 120);
        VFormObject_Control object(nullptr, f, 1);
        Handle extras = object.GetExtendedProperties(true);
        ASSERT_NE(extras, nullptr);
        (*extras)[kExtrasVertical] = c.vertical ? 1 : 0;
        const Rect bounds{10, 20, 50, 120};
        object.AttachFieldScrollBar(bounds);
        ControlRef bar = object.GetRecordControl();
        if (!c.made) {
            EXPECT_EQ(bar, nullptr);
            continue;
        }
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(GetControlProcID(bar), kLiveScrollBarProc);
        EXPECT_EQ(GetControlAction(bar), contexts.action);
        EXPECT_EQ(GetControlReference(bar), long(ToRef32(reinterpret_cast<Handle>(f))));
        EXPECT_EQ(GetControl32BitValue(bar), 3);
        EXPECT_EQ(GetControl32BitMinimum(bar), 0);
        EXPECT_EQ(GetControl32BitMaximum(bar), 9);
        EXPECT_TRUE(IsControlVisible(bar));
        EXPECT_EQ(contexts.measured, "lines");
        EXPECT_EQ(contexts.measuredRect.right, 120);
        EXPECT_EQ(contexts.measuredFont, 4);
        EXPECT_EQ(contexts.measuredSize, 12);
        EXPECT_EQ(contexts.measuredScroll, 2);
        Rect r{};
        GetControlBounds(bar, &r);
        EXPECT_EQ(r.top, 10);
        // The bar begins where the field ends, at 120, and has the field's top and bottom.
        EXPECT_EQ(r.left, 120);
        EXPECT_EQ(r.bottom, 50);
        EXPECT_EQ(r.right, 120 + GetScrollBarWidth());

        // Moved by (5, 7), 10 wider and 4 taller: the bar follows the right edge.
        object.Offset(Rect{10, 20, 50, 120}, Rect{17, 25, 61, 135});
        GetControlBounds(bar, &r);
        EXPECT_EQ(r.top, 17);
        // The field's new right edge, 120 + 5 for the move + 10 for the width. Moving the bar by 5
        // alone would leave it inside the field.
        EXPECT_EQ(r.left, 135);
        EXPECT_EQ(r.bottom, 61);
        EXPECT_EQ(r.right, 135 + GetScrollBarWidth());

        object.DetachFromPage(false);
        EXPECT_FALSE(IsValidControlHandle(bar));
        EXPECT_EQ(RecordAs<FieldRecord>(f)->controlRef, 0u);
    }

    // A field that wants a text view gets it rather than a bar; its table is marked.
    {
        FormRecordHandle f = NewFieldRecord();
        RecordHolder record(f);
        RecordAs<FieldRecord>(f)->fieldNumber = 1;
        // A table number that nothing else in this test uses, so the mark can come from this field
        // alone.
        RecordAs<FieldRecord>(f)->tableNumber = 6;
        SetBounds(f, 10, 20, 50, 120);
        VFormObject_Control object(nullptr, f, 1);
        Handle extras = object.GetExtendedProperties(true);
        ASSERT_NE(extras, nullptr);
        (*extras)[kExtrasVertical] = 1;
        object.AttachToPage(false);
        EXPECT_EQ(object.GetRecordControl(), nullptr);
        EXPECT_NE(object.GetTextView(), nullptr);
        // The context has served the earlier cases too. A single mark shows that attaching a bar
        // directly marks no table and attaching to the page marks it once.
        ASSERT_EQ(contexts.marked.size(), 1u);
        EXPECT_EQ(contexts.marked[0], 6);
        object.DetachFromPage(false);
    }

    // The process's definition is the one bars are made with; one the platform cannot make
    // leaves the field without a bar.
    SetScrollBarDefinition(16);
    {
        FormRecordHandle f = NewFieldRecord();
        RecordHolder record(f);
        RecordAs<FieldRecord>(f)->fieldNumber = 1;
        VFormObject_Control object(nullptr, f, 1);
        Handle extras = object.GetExtendedProperties(true);
        ASSERT_NE(extras, nullptr);
        (*extras)[kExtrasVertical] = 1;
        object.AttachFieldScrollBar(Rect{10, 20, 50, 120});
        EXPECT_EQ(object.GetRecordControl(), nullptr);
    }
    // The definition holds for the whole process, so it is put back; otherwise later tests would
    // not get a scroll bar either.
    SetScrollBarDefinition(kLiveScrollBarProc);
    DisposeRecordBuffer(contexts.table, contexts.buffer);
    DisposeHandle(contexts.table);
    DisposeIntlManagerRoot();
}

TEST_F(ControlTest, DataSourcesAreTheFieldsTokenOrTheVariablesName) {
    RecordHolder variable(Active(0, "vCount"));
    RecordAs<ActiveObjectRecord>(variable.record)->interprocess = 1;
    VFormObject_Control active(nullptr, variable.record, 1);
    PointerBlock block;
    // Filled with a pattern first, so that a member the call forgets to write shows up as 0xAB
    // bytes and not as a lucky zero.
    std::memset(&block, 0xAB, sizeof block);
    active.GetDataSourceRef(&block);
    EXPECT_EQ(block.fClass, kPointerClassVariable);
    // The record's interprocess flag decides the scope: 1 gives scope 2 here, and 0 gives scope 1
    // further down.
    EXPECT_EQ(block.fScope, 2);
    EXPECT_EQ(int32_t(block.uValue.fVariable.fIndice), -1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.uValue.fVariable.fName + 1),
                          block.uValue.fVariable.fName[0]),
              "vCount");
    RecordAs<ActiveObjectRecord>(variable.record)->interprocess = 0;
    active.GetDataSourceRef(&block);
    EXPECT_EQ(block.fScope, 1);

    FieldContexts contexts;
    contexts.table = kztest::MakeTableDescriptor({{FieldType::kAlpha, 10, 0}}, 12);
    FormRecordHandle f = NewFieldRecord();
    RecordHolder field(f);
    RecordAs<FieldRecord>(f)->fieldNumber = 1;
    RecordAs<FieldRecord>(f)->tableNumber = 0;
    VFormObject_Control entry(nullptr, f, 1);
    std::memset(&block, 0xAB, sizeof block);
    entry.GetDataSourceRef(&block);
    EXPECT_EQ(block.fClass, kPointerClassTableOrField);
    // The record's own table number is 0, yet the reference names the table by the number in its
    // descriptor.
    EXPECT_EQ(block.uValue.fTableField.fTable, DescriptorTableNumber(contexts.table));
    EXPECT_EQ(block.uValue.fTableField.fField, 1);
    EXPECT_EQ(block.uValue.fTableField.fNbSubTables, 0);
    // Without its source the reference is cleared.
    RecordAs<FieldRecord>(f)->fieldNumber = 7;
    // Field 7 does not exist in a descriptor with one field. The pattern is written again so that
    // clearing the block can be told from leaving it untouched.
    std::memset(&block, 0xAB, sizeof block);
    entry.GetDataSourceRef(&block);
    const PointerBlock cleared{};
    // Compared byte by byte over the whole block, so nothing of the pattern may be left, not even
    // in parts this kind of reference does not use.
    EXPECT_EQ(std::memcmp(&block, &cleared, sizeof block), 0);
    DisposeHandle(contexts.table);
}

// "#D" and "#H" in a default text stand for today and now; another letter after "#" goes with
// it; a text without "#" or ending with it stays.
TEST_F(ControlTest, DefaultTextsExpandTheDateAndTheTime) {
    uint32_t now = 0;
    // Read before any default is expanded, so the times found later can be equal or a little later
    // but not earlier.
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    const struct {
        const char* in;
        ValueKind kind;
        const char* out; // null: not compared
    } rows[] = {
        {"plain", ValueKind::kText, "plain"}, {"end#", ValueKind::kText, "end#"},
        {"a#Xb", ValueKind::kText, "a#Xb"},   {"#N", ValueKind::kText, ""},
        {"#D", ValueKind::kDate, nullptr},    {"x#h", ValueKind::kTime, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.in);
        Str255 text = {0};
        text[0] = uint8_t(std::strlen(row.in));
        std::memcpy(text + 1, row.in, text[0]);
        // The text is changed in place and the return value says what it has become. "#N" leaves
        // an empty text, and "x#h" shows that the tag may be in lower case and need not come
        // first.
        EXPECT_EQ(ExpandDefaultValueTag(text, 0, nullptr), row.kind);
        if (row.out) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), row.out);
        }
    }

    // Undefined variables take the kind of the expansion and hold today and the time now.
    struct Case {
        const char* name;
        const char* text;
        ValueKind kind;
    };
    // Each case has a variable of its own, because the default is applied to an undefined one; a
    // second use of a name would find the value of the first.
    for (const Case& c :
         {Case{"vDay", "#D", ValueKind::kDate}, Case{"vNow", "#H", ValueKind::kTime},
          Case{"vWord", "#Q1", ValueKind::kText}, Case{"vNumber", "12", ValueKind::kReal}}) {
        SCOPED_TRACE(c.text);
        RecordHolder record(Active(0, c.name));
        VFormObject_Control object(nullptr, record.record, 1);
        Handle extras = object.GetExtendedProperties(true);
        ASSERT_NE(extras, nullptr);
        (*extras)[kLayoutDefaultValue] = char(std::strlen(c.text));
        std::memcpy(*extras + kLayoutDefaultValue + 1, c.text, std::strlen(c.text));
        object.UpdateFromValue(true);
        ValueCell v = ReadVariable(fContexts, c.name);
        ASSERT_EQ(v.fType, c.kind);
        if (c.kind == ValueKind::kDate) {
            const CellDate d = v.uValue.fDate;
            EXPECT_EQ(d.fDay, today.day);
            EXPECT_EQ(d.fMonth, today.month);
            EXPECT_EQ(d.fYear, today.year);
        } else if (c.kind == ValueKind::kTime) {
            const int32_t seconds = v.uValue.fTime;
            // Times are seconds since midnight: 13:05:09 is 46800 + 300 + 9 = 47109. Up to five
            // seconds may pass between reading the clock and filling the variable.
            const int32_t expected = today.hour * 3600 + today.minute * 60 + today.second;
            EXPECT_GE(seconds, expected);
            EXPECT_LE(seconds, expected + 5);
        } else if (c.kind == ValueKind::kReal) {
            const double real = v.uValue.fReal;
            EXPECT_DOUBLE_EQ(real, 12.0);
        }
    }
}

// Array kinds reload their choices with the value, tab controls and hierarchical pop-ups their
// hierarchical data; a tab control lays out its tabs when attached and when moved on the page
// shown.
class ChoiceContexts : public WindowContexts {
public:
    // The three calls are only counted, so the test sees which ones a kind causes and how often.
    void ReloadArrayChoices(FormRecordHandle) override { ++arrays; }
    void ReloadHierarchicalData(FormRecordHandle) override { ++lists; }
    void LayoutTabControl(FormRecordHandle) override { ++layouts; }
    int arrays = 0;
    int lists = 0;
    int layouts = 0;
};

TEST_F(ControlTest, ChoicesHierarchiesAndTabsAreReloadedByKind) {
    struct Case {
        uint8_t kind;
        int arrays;
        int lists;
        int layouts;
    };
    // The columns are kind, array reloads, list reloads and tab layouts. Kind 16, the tab control,
    // is the only one with all three, and lays out twice: once at the attach and once at the move.
    // Kind 24, the hierarchical pop-up, reloads its list but no array.
    const Case cases[] = {{5, 1, 0, 0},  {6, 1, 0, 0},  {21, 1, 0, 0}, {25, 1, 0, 0}, {26, 1, 0, 0},
                          {16, 1, 1, 2}, {24, 0, 1, 0}, {0, 0, 0, 0},  {2, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Made anew for each case, so its counters start at 0.
        ChoiceContexts contexts;
        contexts.window = fContexts.window;
        RecordHolder record(Active(c.kind));
        SetBounds(record.record, 10, 10, 30, 110);
        VFormObject_Control object(nullptr, record.record, 1);
        // The reloads happen here. The counts of 1 checked at the end cover the attach, the move
        // and the detach as well, so none of those may reload a second time.
        object.UpdateFromValue(false);
        object.AttachToPage(false);
        object.Offset(Rect{10, 10, 30, 110}, Rect{12, 10, 32, 110});
        object.DetachFromPage(false);
        EXPECT_EQ(contexts.arrays, c.arrays);
        EXPECT_EQ(contexts.lists, c.lists);
        EXPECT_EQ(contexts.layouts, c.layouts);
    }
}

} // namespace
