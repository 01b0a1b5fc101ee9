// Drag Manager: items and flavours, the handlers' messages along a scripted mouse, the receive
// answers, the drag's mouse, modifiers and attributes, the hilite ring and WaitMouseMoved.
#include <gtest/gtest.h>
#include <kzmac/Drag.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr FlavorType kUtxt = 0x75747874; // 'utxt'
constexpr FlavorType kText = 0x54455854; // 'TEXT'
constexpr FlavorType kPriv = 0x7874627A; // 'xtbz'

// Callers pass h before v, but Point's fields are filled v first, hence the swap in the braces.
// Keep both orders in mind when adding coordinates here.
EventRecord MouseAt(EventKind what, uint32_t when, int16_t h, int16_t v, uint16_t mods = 0) {
    EventRecord e{};
    e.what = what;
    e.when = when;
    e.where = Point{v, h};
    e.modifiers = mods;
    return e;
}

EventRecord MovedTo(uint32_t when, int16_t h, int16_t v, uint16_t mods = 0) {
    EventRecord e = MouseAt(osEvt, when, h, v, mods);
    // An osEvt record carries its kind in the top byte of the message, so the code is shifted up
    // by 24 bits; without it the event would not read as a mouse move.
    e.message = mouseMovedMessage << 24;
    return e;
}

// Uses EXPECT rather than ASSERT because a gtest ASSERT cannot return from a function with a
// result. The caller owns the reference and must dispose of it.
DragRef MakeDrag() {
    DragRef d = nullptr;
    EXPECT_EQ(NewDrag(&d), noErr);
    return d;
}

// Takes left, top, right, bottom, while Rect is filled top, left, bottom, right. The window is
// shown only if creation gave one, so a failed creation is reported without a null being passed
// on.
WindowRef MakeWindow(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    const Rect content{top, left, bottom, right};
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &w), noErr);
    if (w) ShowWindow(w);
    return w;
}

struct FlavorCase {
    DragItemRef item;
    FlavorType type;
    FlavorFlags flags;
    std::vector<uint8_t> bytes;
};

TEST(DragFlavors, RoundTripByItemAndTypeInAddOrder) {
    const UniChar utxt[] = {0x48, 0xE9, 0x2603};
    // The UniChars are copied as raw memory, so the flavour holds them in the machine's own byte
    // order: three characters become six bytes.
    std::vector<uint8_t> unicode(sizeof utxt);
    std::memcpy(unicode.data(), utxt, sizeof utxt);
    const FlavorCase cases[] = {
        {100, kUtxt, 0, unicode},
        {100, kText, flavorNotSaved, {'H', 0x8E, 'l'}},
        {1, kPriv, flavorSenderOnly | flavorNotSaved, {1, 2, 3, 4, 0, 0, 0, 0}},
        {100, kPriv, 0, {}},
    };
    DragRef d = MakeDrag();
    for (const auto& c : cases)
        ASSERT_EQ(
            AddDragItemFlavor(d, c.item, c.type, c.bytes.data(), Size(c.bytes.size()), c.flags),
            noErr);

    uint16_t items = 0;
    ASSERT_EQ(CountDragItems(d, &items), noErr);
    // Four flavours make two items, because naming a reference for the first time creates its item
    // and naming it again adds to it. Item 100 was named first, so it has index 1 although its
    // number is larger than 1.
    ASSERT_EQ(items, 2);
    DragItemRef ref = 0;
    EXPECT_EQ(GetDragItemReferenceNumber(d, 1, &ref), noErr);
    EXPECT_EQ(ref, 100u);
    EXPECT_EQ(GetDragItemReferenceNumber(d, 2, &ref), noErr);
    EXPECT_EQ(ref, 1u);
    // Indexes start at 1, so with two items both 0 and 3 are out of range.
    EXPECT_EQ(GetDragItemReferenceNumber(d, 0, &ref), badDragItemErr);
    EXPECT_EQ(GetDragItemReferenceNumber(d, 3, &ref), badDragItemErr);

    uint16_t flavors = 0;
    ASSERT_EQ(CountDragItemFlavors(d, 100, &flavors), noErr);
    EXPECT_EQ(flavors, 3);
    const FlavorType order[] = {kUtxt, kText, kPriv};
    for (uint16_t i = 1; i <= 3; ++i) {
        FlavorType t = 0;
        EXPECT_EQ(GetFlavorType(d, 100, i, &t), noErr);
        EXPECT_EQ(t, order[i - 1]);
    }
    FlavorType t = 0;
    EXPECT_EQ(GetFlavorType(d, 100, 4, &t), badDragFlavorErr);

    for (const auto& c : cases) {
        // Starts from a value no case uses, so a flag word of 0 in the answer shows that the call
        // really wrote it.
        FlavorFlags flags = 0xFFFF;
        EXPECT_EQ(GetFlavorFlags(d, c.item, c.type, &flags), noErr);
        EXPECT_EQ(flags, c.flags);
        Size size = -1;
        ASSERT_EQ(GetFlavorDataSize(d, c.item, c.type, &size), noErr);
        EXPECT_EQ(size, Size(c.bytes.size()));
        // The buffer is three bytes longer than the flavour, so the call has to reduce room to the
        // true size: the three-byte text is offered 6 and must report 3. The extra bytes also keep
        // the buffer non-empty for the flavour without data.
        std::vector<uint8_t> back(c.bytes.size() + 3, 0xAA);
        Size room = Size(back.size());
        ASSERT_EQ(GetFlavorData(d, c.item, c.type, back.data(), &room, 0), noErr);
        EXPECT_EQ(room, Size(c.bytes.size()));
        back.resize(c.bytes.size());
        EXPECT_EQ(back, c.bytes);
    }
    EXPECT_EQ(DisposeDrag(d), noErr);
}

TEST(DragFlavors, PartialReadsAndErrors) {
    DragRef d = MakeDrag();
    const char text[] = "abcdef";
    ASSERT_EQ(AddDragItemFlavor(d, 7, kText, text, 6, 0), noErr);
    // An item holds one flavour of a type, so a second kText is refused. The three calls below
    // fail on a zero type, on null data with a non-zero size and on a negative size, and none may
    // leave a flavour behind: kUtxt is still unknown to item 7 further down.
    EXPECT_EQ(AddDragItemFlavor(d, 7, kText, text, 6, 0), duplicateFlavorErr);
    EXPECT_EQ(AddDragItemFlavor(d, 7, 0, text, 6, 0), paramErr);
    EXPECT_EQ(AddDragItemFlavor(d, 7, kUtxt, nullptr, 2, 0), paramErr);
    EXPECT_EQ(AddDragItemFlavor(d, 7, kUtxt, text, -1, 0), paramErr);

    char out[8] = {};
    Size room = 3;
    EXPECT_EQ(GetFlavorData(d, 7, kText, out, &room, 2), noErr); // from offset 2, 3 bytes
    EXPECT_EQ(room, 3);
    EXPECT_EQ(std::string(out, 3), "cde");
    room = 8;
    EXPECT_EQ(GetFlavorData(d, 7, kText, out, &room, 6), noErr); // at the end: nothing
    EXPECT_EQ(room, 0);
    room = 8;
    // Offset 6 equals the length and reads zero bytes successfully; offset 7 lies past the end and
    // is an error.
    EXPECT_EQ(GetFlavorData(d, 7, kText, out, &room, 7), cantGetFlavorErr);

    Size size = 0;
    // The item is looked up before the flavour: unknown item 8 gives the item error even though
    // kText exists on item 7, while item 7 without kUtxt gives the flavour error.
    EXPECT_EQ(GetFlavorDataSize(d, 8, kText, &size), badDragItemErr);
    EXPECT_EQ(GetFlavorDataSize(d, 7, kUtxt, &size), badDragFlavorErr);

    const Rect bounds{10, 20, 30, 40};
    Rect back{};
    EXPECT_EQ(SetDragItemBounds(d, 8, &bounds), badDragItemErr);
    EXPECT_EQ(SetDragItemBounds(d, 7, &bounds), noErr);
    EXPECT_EQ(GetDragItemBounds(d, 7, &back), noErr);
    EXPECT_EQ(std::memcmp(&back, &bounds, sizeof bounds), 0);

    // A disposed reference and a forged one are refused without being read.
    EXPECT_EQ(DisposeDrag(d), noErr);
    uint16_t count = 0;
    EXPECT_EQ(CountDragItems(d, &count), badDragRefErr);
    EXPECT_EQ(DisposeDrag(d), badDragRefErr);
    EXPECT_EQ(CountDragItems(reinterpret_cast<DragRef>(uintptr_t(0x12345678)), &count),
              badDragRefErr);
}

TEST(DragState, DropActionAndDropLocation) {
    DragRef d = MakeDrag();
    DragActions action = 0;
    EXPECT_EQ(GetDragDropAction(d, &action), noErr);
    // A new drag allows every action until SetDragDropAction narrows the set.
    EXPECT_EQ(action, kDragActionAll);
    EXPECT_EQ(SetDragDropAction(d, kDragActionCopy | kDragActionGeneric | kDragActionMove), noErr);
    EXPECT_EQ(GetDragDropAction(d, &action), noErr);
    // Copy is 1, generic is 4 and move is 16, so the stored set reads back as 1 + 4 + 16 = 21.
    EXPECT_EQ(action, 21u);

    // Filled with a made-up type and handle, so the null descriptor checked below must have been
    // written by GetDropLocation and cannot be left over from initialisation.
    AEDesc where{0x41424344, reinterpret_cast<Handle>(uintptr_t(1))};
    EXPECT_EQ(GetDropLocation(d, &where), noErr);
    EXPECT_EQ(where.descriptorType, DescType(typeNull));
    EXPECT_EQ(where.dataHandle, nullptr);
    DisposeDrag(d);
    EXPECT_EQ(GetDropLocation(d, &where), badDragRefErr);
}

// Every handler call, as text: "<name>:<message>@<window letter>".
struct Log {
    std::vector<std::string> calls;
    std::vector<WindowRef> windows;
    // Gives A for the first window listed, B for the second, and a dash for a null window or one
    // not in the list.
    char Letter(WindowRef w) const {
        for (size_t i = 0; i < windows.size(); ++i)
            if (windows[i] == w) return static_cast<char>('A' + i);
        return '-';
    }
};
// The handlers are plain functions without access to the fixture, so they reach its log through
// this pointer. It is set only between SetUp and TearDown; a logging handler called outside that
// span would dereference null.
Log* gLog = nullptr;
// Index 0 answers for ReceiveFirst and index 1 for ReceiveSecond. SetUp puts both back to noErr,
// because the parameterised cases change them.
OSErr gReceiveAnswers[2] = {noErr, noErr};

// Records the message as its number: 1 enter handler, 2 enter window, 3 in window, 4 leave window,
// 5 leave handler. The expected lists below are written in these numbers.
OSErr Track(const char* name, DragTrackingMessage message, WindowRef w, DragRef) {
    gLog->calls.push_back(std::string(name) + ":" + std::to_string(message) + "@" +
                          gLog->Letter(w));
    return noErr;
}
OSErr TrackAll(DragTrackingMessage m, WindowRef w, void*, DragRef d) {
    return Track("all", m, w, d);
}
// Here refCon is the name to log, a C string that must outlive the installation; the tests pass
// literals.
OSErr TrackOne(DragTrackingMessage m, WindowRef w, void* refCon, DragRef d) {
    return Track(static_cast<const char*>(refCon), m, w, d);
}
OSErr ReceiveFirst(WindowRef w, void*, DragRef) {
    gLog->calls.push_back(std::string("recv1@") + gLog->Letter(w));
    return gReceiveAnswers[0];
}
OSErr ReceiveSecond(WindowRef w, void*, DragRef) {
    gLog->calls.push_back(std::string("recv2@") + gLog->Letter(w));
    return gReceiveAnswers[1];
}

class DragTracking : public ::testing::Test {
protected:
    void SetUp() override {
        gLog = &fLog;
        gReceiveAnswers[0] = gReceiveAnswers[1] = noErr;
        // A covers 100 to 200 on both axes and B covers 300 to 400 across at the same height. At v
        // 150, h 150 is therefore in A, h 350 in B and h 600 in neither.
        fLog.windows.push_back(MakeWindow(100, 100, 200, 200)); // A
        fLog.windows.push_back(MakeWindow(300, 100, 400, 200)); // B
    }
    void TearDown() override { gLog = nullptr; }
    WindowRef A() const { return fLog.windows[0]; }
    WindowRef B() const { return fLog.windows[1]; }

    Log fLog;
};

TEST_F(DragTracking, MessagesInOrderAcrossWindowsThenTheReceiveHandler) {
    ASSERT_EQ(InstallTrackingHandler(TrackAll, nullptr, nullptr), noErr);
    ASSERT_EQ(InstallTrackingHandler(TrackOne, A(), const_cast<char*>("a")), noErr);
    ASSERT_EQ(InstallTrackingHandler(TrackOne, B(), const_cast<char*>("b")), noErr);
    ASSERT_EQ(InstallReceiveHandler(ReceiveFirst, B(), nullptr), noErr);

    const uint32_t t = TickCount();
    // The mouse script has to be queued before TrackDrag, which runs the whole drag before
    // returning. The time stamps rise from t, the time of the mouse-down.
    kzplat::PostEvent(MovedTo(t + 2, 150, 160));
    kzplat::PostEvent(MovedTo(t + 4, 350, 150, optionKey));
    kzplat::PostEvent(MouseAt(mouseUp, t + 6, 360, 155, shiftKey));
    DragRef d = MakeDrag();
    const EventRecord down = MouseAt(mouseDown, t, 150, 150, cmdKey);
    EXPECT_EQ(TrackDrag(d, &down, nullptr), noErr);

    // Crossing from A to B shows the difference between the two kinds of handler. The one
    // installed without a window gets 4 and then 2 but stays entered, while the handler on A also
    // gets 5, already carrying B, and the handler on B starts with 1. At the end the leaving
    // messages come first, the last 5 has no window, and only then is the receive handler called.
    const std::vector<std::string> expected = {
        "all:1@A", "a:1@A", "all:2@A", "a:2@A", "all:3@A", "a:3@A", // mouse-down in A
        "all:3@A", "a:3@A",                                         // moved within A
        "all:4@A", "a:4@A", "a:5@B",   "b:1@B", "all:2@B", "b:2@B", // into B
        "all:3@B", "b:3@B",                                         // moved into B
        "all:3@B", "b:3@B",                                         // the mouse-up's point
        "all:4@B", "b:4@B", "all:5@-", "b:5@-",                     // the end
        "recv1@B",
    };
    EXPECT_EQ(fLog.calls, expected);

    Point mouse{}, pinned{};
    EXPECT_EQ(GetDragMouse(d, &mouse, &pinned), noErr);
    EXPECT_EQ(mouse.h, 360);
    EXPECT_EQ(mouse.v, 155);
    EXPECT_EQ(pinned.h, 360);
    // The mouse-down modifiers come from the record given to TrackDrag and the mouse-up ones from
    // the event that ended the drag. The option key held during the move in between appears in
    // neither.
    int16_t now = 0, atDown = 0, atUp = 0;
    EXPECT_EQ(GetDragModifiers(d, &now, &atDown, &atUp), noErr);
    EXPECT_EQ(atDown, int16_t(cmdKey));
    EXPECT_EQ(atUp, int16_t(shiftKey));
    DragAttributes attributes = 0;
    EXPECT_EQ(GetDragAttributes(d, &attributes), noErr);
    // The sender window is A, where the mouse went down. The drag ended in B, so the bit for being
    // inside that window is clear and the bit for having left it stays set.
    EXPECT_EQ(attributes, kDragInsideSenderApplication | kDragHasLeftSenderWindow);
    DisposeDrag(d);
}

struct ReceiveCase {
    const char* name;
    int handlers;     // receive handlers installed on B: 0, 1 or 2
    OSErr answers[2]; // what they answer
    int16_t dropH;    // where the mouse comes up
    OSErr expected;
    std::vector<std::string> calls;
};

class DragReceive : public DragTracking, public ::testing::WithParamInterface<ReceiveCase> {};

TEST_P(DragReceive, AnswersTheTakingHandlerOrItsError) {
    const ReceiveCase& c = GetParam();
    if (c.handlers > 0) {
        ASSERT_EQ(InstallReceiveHandler(ReceiveFirst, B(), nullptr), noErr);
    }
    if (c.handlers > 1) {
        // Installed without a window, so it serves A as well as B. A handler installed on the
        // window itself is asked before this one.
        ASSERT_EQ(InstallReceiveHandler(ReceiveSecond, nullptr, nullptr), noErr);
    }
    gReceiveAnswers[0] = c.answers[0];
    gReceiveAnswers[1] = c.answers[1];
    const uint32_t t = TickCount();
    kzplat::PostEvent(MouseAt(mouseUp, t + 3, c.dropH, 150));
    DragRef d = MakeDrag();
    const EventRecord down = MouseAt(mouseDown, t, 150, 150);
    EXPECT_EQ(TrackDrag(d, &down, nullptr), c.expected);
    // No tracking handler is installed here, so the log holds receive calls alone and shows both
    // who was asked and in what order.
    EXPECT_EQ(fLog.calls, c.calls);
    DisposeDrag(d);
}

// Handlers are asked in turn until one answers noErr, and if none does, the last error is the
// result. At h 350 both handlers can be asked; at 150 the drop is in A, so ReceiveFirst on B is
// passed over; at 600 there is no window, and even the general handler is not asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, DragReceive,
    ::testing::Values(
        ReceiveCase{"NoHandler", 0, {noErr, noErr}, 350, dragNotAcceptedErr, {}},
        ReceiveCase{"Accepted", 1, {noErr, noErr}, 350, noErr, {"recv1@B"}},
        ReceiveCase{
            "Refused", 1, {dragNotAcceptedErr, noErr}, 350, dragNotAcceptedErr, {"recv1@B"}},
        ReceiveCase{
            "SecondTakes", 2, {dragNotAcceptedErr, noErr}, 350, noErr, {"recv1@B", "recv2@B"}},
        ReceiveCase{"FirstTakes", 2, {noErr, dragNotAcceptedErr}, 350, noErr, {"recv1@B"}},
        ReceiveCase{"BothRefuseLastErrorWins",
                    2,
                    {dragNotAcceptedErr, handlerNotFoundErr},
                    350,
                    handlerNotFoundErr,
                    {"recv1@B", "recv2@B"}},
        ReceiveCase{"OverTheDesktop", 2, {noErr, noErr}, 600, dragNotAcceptedErr, {}},
        ReceiveCase{"GlobalHandlerInA", 2, {noErr, noErr}, 150, noErr, {"recv2@A"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragTracking, InstallAndRemoveErrors) {
    EXPECT_EQ(InstallTrackingHandler(TrackAll, A(), nullptr), noErr);
    // A handler is identified by its procedure and window together. A different refCon does not
    // make it a new one, while the same procedure on B is accepted.
    EXPECT_EQ(InstallTrackingHandler(TrackAll, A(), reinterpret_cast<void*>(1)),
              duplicateHandlerErr);
    EXPECT_EQ(InstallTrackingHandler(TrackAll, B(), nullptr), noErr);
    EXPECT_EQ(InstallReceiveHandler(ReceiveFirst, A(), nullptr), noErr);
    EXPECT_EQ(InstallReceiveHandler(ReceiveFirst, A(), nullptr), duplicateHandlerErr);
    // Null names the installation made without a window, not any window, so the handlers on A and
    // B are not matched and stay in place.
    EXPECT_EQ(RemoveTrackingHandler(TrackAll, nullptr), handlerNotFoundErr);
    EXPECT_EQ(RemoveTrackingHandler(TrackAll, A()), noErr);
    EXPECT_EQ(RemoveTrackingHandler(TrackAll, A()), handlerNotFoundErr);
    EXPECT_EQ(RemoveReceiveHandler(ReceiveFirst, B()), handlerNotFoundErr);
    EXPECT_EQ(RemoveReceiveHandler(ReceiveFirst, A()), noErr);
    EXPECT_EQ(RemoveReceiveHandler(ReceiveFirst, A()), handlerNotFoundErr);
}

// Moves every point 200 pixels right, or refuses the drag.
OSErr ShiftInput(Point* mouse, int16_t* mods, void* refCon, DragRef) {
    // Any non-null refCon serves as the signal to refuse, which lets one procedure cover both
    // halves of the test.
    if (refCon) return userCanceledErr;
    mouse->h = static_cast<int16_t>(mouse->h + 200);
    *mods = static_cast<int16_t>(*mods | controlKey);
    return noErr;
}

TEST_F(DragTracking, InputProcedureMovesTheMouseOrEndsTheDrag) {
    ASSERT_EQ(InstallReceiveHandler(ReceiveFirst, nullptr, nullptr), noErr);
    DragRef d = MakeDrag();
    ASSERT_EQ(SetDragInputProc(d, ShiftInput, nullptr), noErr);
    uint32_t t = TickCount();
    // The raw point 160 lies in A. Only if the procedure's change is used for finding the window
    // does the drop reach B.
    kzplat::PostEvent(MouseAt(mouseUp, t + 2, 160, 150));
    EventRecord down = MouseAt(mouseDown, t, 150, 150);
    EXPECT_EQ(TrackDrag(d, &down, nullptr), noErr);
    EXPECT_EQ(fLog.calls, std::vector<std::string>{"recv1@B"}); // 160 + 200 lies in B
    int16_t now = 0;
    GetDragModifiers(d, &now, nullptr, nullptr);
    // None of the posted events has a modifier, so controlKey can only come from what the input
    // procedure wrote back.
    EXPECT_EQ(now, int16_t(controlKey));

    fLog.calls.clear();
    // The same drag is tracked a second time, with the procedure replaced by one that refuses. Its
    // error must come back from TrackDrag, and the receive handler must not be called.
    ASSERT_EQ(SetDragInputProc(d, ShiftInput, reinterpret_cast<void*>(1)), noErr);
    t = TickCount();
    kzplat::PostEvent(MouseAt(mouseUp, t + 2, 160, 150));
    down = MouseAt(mouseDown, t, 150, 150);
    EXPECT_EQ(TrackDrag(d, &down, nullptr), userCanceledErr);
    EXPECT_TRUE(fLog.calls.empty());
    DisposeDrag(d);
}

OSErr DisposingHandler(DragTrackingMessage m, WindowRef, void*, DragRef d) {
    // Waits for the window message, so the drag is already under way when its reference goes.
    // TrackDrag has to notice this after the handler returns, although the handler itself answers
    // noErr.
    if (m == kDragTrackingEnterWindow) DisposeDrag(d);
    return noErr;
}

TEST_F(DragTracking, HandlerThatDisposesTheDragEndsIt) {
    ASSERT_EQ(InstallTrackingHandler(DisposingHandler, nullptr, nullptr), noErr);
    ASSERT_EQ(InstallReceiveHandler(ReceiveFirst, nullptr, nullptr), noErr);
    const uint32_t t = TickCount();
    kzplat::PostEvent(MouseAt(mouseUp, t + 2, 160, 150));
    DragRef d = MakeDrag();
    const EventRecord down = MouseAt(mouseDown, t, 150, 150);
    EXPECT_EQ(TrackDrag(d, &down, nullptr), badDragRefErr);
    // DisposingHandler logs nothing, so an empty log means ReceiveFirst was not called for the
    // vanished drag.
    EXPECT_TRUE(fLog.calls.empty());
    EXPECT_EQ(TrackDrag(d, &down, nullptr), badDragRefErr);
}

TEST_F(DragTracking, AnExhaustedScriptDropsWhereTheMouseIs) {
    ASSERT_EQ(InstallReceiveHandler(ReceiveFirst, nullptr, nullptr), noErr);
    const uint32_t t = TickCount();
    kzplat::PostEvent(MouseAt(mouseDown, t, 150, 150));
    // No mouse-up follows. When the events run out, the last position counts as the drop, and 330,
    // 120 lies in B.
    kzplat::PostEvent(MovedTo(t + 1, 330, 120));
    DragRef d = MakeDrag();
    const EventRecord down = MouseAt(mouseDown, t, 150, 150);
    EXPECT_EQ(TrackDrag(d, &down, nullptr), noErr);
    EXPECT_EQ(fLog.calls, std::vector<std::string>{"recv1@B"});
    DragAttributes attributes = 0;
    GetDragAttributes(d, &attributes);
    EXPECT_EQ(attributes, kDragInsideSenderApplication | kDragHasLeftSenderWindow);
    DisposeDrag(d);
}

TEST_F(DragTracking, DropInTheSenderWindowStaysInside) {
    const uint32_t t = TickCount();
    kzplat::PostEvent(MouseAt(mouseUp, t + 1, 170, 170));
    DragRef d = MakeDrag();
    const EventRecord down = MouseAt(mouseDown, t, 150, 150);
    // Nobody accepts the drop because no receive handler is installed, yet the attributes are
    // still brought up to date and can be read after the failure.
    EXPECT_EQ(TrackDrag(d, &down, nullptr), dragNotAcceptedErr);
    DragAttributes attributes = 0;
    GetDragAttributes(d, &attributes);
    EXPECT_EQ(attributes, kDragInsideSenderApplication | kDragInsideSenderWindow);
    DisposeDrag(d);
}

struct MoveCase {
    // Offsets from the starting point 50, 50.
    int16_t dh, dv;
    bool released; // the button comes up after the move
    bool expected;
};

class WaitMouseMovedTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(WaitMouseMovedTest, TrueOnlyBeyondThreePixels) {
    const MoveCase& c = GetParam();
    const uint32_t t = TickCount();
    kzplat::PostEvent(MouseAt(mouseDown, t, 50, 50));
    kzplat::PostEvent(MovedTo(t + 5, int16_t(50 + c.dh), int16_t(50 + c.dv)));
    // A released case ends at v 50 whatever dv is, so give such cases a dv of 0. An unreleased
    // case returns to the start, so a true answer there must come from the move itself and not
    // from the final position.
    if (c.released)
        kzplat::PostEvent(MouseAt(mouseUp, t + 10, int16_t(50 + c.dh), 50));
    else
        kzplat::PostEvent(MovedTo(t + 10, 50, 50)); // back, button still down
    EXPECT_EQ(bool(WaitMouseMoved(Point{50, 50})), c.expected);
}

// The limit applies to h and v separately: 3, -3 is more than four pixels away in a straight line
// but still counts as not moved. Exactly 3 is within the limit and 4 is beyond it, in either
// direction.
INSTANTIATE_TEST_SUITE_P(Cases, WaitMouseMovedTest,
                         ::testing::Values(MoveCase{3, 0, true, false}, MoveCase{4, 0, true, true},
                                           MoveCase{-4, 0, true, true}, MoveCase{0, 4, false, true},
                                           MoveCase{3, -3, false, false},
                                           MoveCase{0, 0, true, false}));

TEST(WaitMouseMoved, ButtonAlreadyUpOrNoScript) {
    // With no events posted, the call must come back with false and not wait for a mouse that
    // never moves.
    EXPECT_FALSE(WaitMouseMoved(Point{0, 0}));
}

TEST(DragHilite, ShowInvertsARingAndHideGivesThePixelsBack) {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 20, 20};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    // ShowDragHilite takes no port, so the offscreen world is made current to receive the drawing
    // that PortPixel reads back.
    SetGWorld(world, nullptr);
    RgnHandle area = NewRgn();
    SetRectRgn(area, 5, 5, 15, 15);
    DragRef d = MakeDrag();

    // Inside: the ring is the region less its 3-pixel inset.
    ASSERT_EQ(ShowDragHilite(d, area, true), noErr);
    // PortPixel takes h before v. The region covers 5 to 14 and its inset 8 to 11, so 5 and 7 fall
    // in the black ring, 8 in the untouched middle and 4 outside.
    EXPECT_EQ(kzplat::PortPixel(world, 5, 5), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(world, 7, 10), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(world, 8, 8), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(world, 4, 10), 0xFFFFFFu);
    // Outside: showing again takes the first ring away.
    ASSERT_EQ(ShowDragHilite(d, area, false), noErr);
    EXPECT_EQ(kzplat::PortPixel(world, 5, 5), 0xFFFFFFu);
    // The outer ring lies between the region and its 3-pixel outset, which covers 2 to 17. Both of
    // those edges are black, corner included, and 1 is still white.
    EXPECT_EQ(kzplat::PortPixel(world, 2, 2), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(world, 17, 10), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(world, 1, 10), 0xFFFFFFu);
    EXPECT_EQ(HideDragHilite(d), noErr);
    for (int16_t v = 0; v < 20; ++v)
        for (int16_t h = 0; h < 20; ++h)
            ASSERT_EQ(kzplat::PortPixel(world, h, v), 0xFFFFFFu) << h << "," << v;
    EXPECT_EQ(HideDragHilite(d), noErr); // nothing shown: nothing drawn
    EXPECT_EQ(ShowDragHilite(d, nullptr, true), paramErr);
    DisposeDrag(d);
    // The region is still valid here, so the error can only be about the disposed drag.
    EXPECT_EQ(ShowDragHilite(d, area, true), badDragRefErr);
    DisposeRgn(area);
    DisposeGWorld(world);
}

} // namespace
