// Message output and process windows: the running-text model (cursor, wrap, scroll) as rows
// over a surface of fixed-width characters; then 88, 161, 153 and 154 run from method lines in
// real windows of the process's form stack, with the form engine's services installed, and the
// drawn output window and message box compared with PNG goldens (box glyphs).
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CommandLineRun.h"
#include "TempFolder.h"
#include "commands/MessageOutput.h"
#include "commands/MessageOutputServices.h"
#include "commands/TextCells.h"
#include "forms/execution/ProcessWindowServices.h"
#include "forms/execution/saisierec.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/MessageFont.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/WindowDisposal.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

// ---- the running-text model ----

// Characters of one width; records what was drawn and how often the content scrolled. After
// kGiveUp scrolls every text measures 0, so that a layout that would wrap for ever ends.
class CellSurface final : public IMessageSurface {
public:
    explicit CellSurface(int16_t charWidth) : fWidth(charWidth) {}
    // Only the length counts, never the bytes, so a row's wrap can be worked out by hand: four
    // characters of width 8 measure 32, which just fits a right edge of 32, and a fifth makes 40
    // and wraps.
    int16_t TextWidth(const uint8_t*, int16_t length) override {
        return scrolls >= kGiveUp ? 0 : static_cast<int16_t>(length * fWidth);
    }
    // The baseline is the top of the line plus the ascent, so text on the line at v 15 is recorded
    // at 27 with an ascent of 12.
    void DrawText(const uint8_t* text, int16_t length, int16_t h, int16_t baseline) override {
        drawn.push_back(std::string(reinterpret_cast<const char*>(text), size_t(length)) + "@" +
                        std::to_string(h) + "," + std::to_string(baseline));
    }
    // Entries already recorded are not moved by a scroll. Each keeps the baseline it was drawn at,
    // which is why several lines of one row can share the same baseline.
    void ScrollOneLine(int16_t) override { ++scrolls; }

    // Far above the three scrolls that the busiest row expects, so a layout that reaches it fails
    // on the scroll count instead of hanging the test.
    static constexpr int kGiveUp = 100;
    std::vector<std::string> drawn;
    int scrolls = 0;

private:
    int16_t fWidth;
};

struct LayoutRow {
    const char* name;
    std::vector<std::string> messages; // written one after the other
    // The edges are limits that text may touch but not cross: a line may end exactly at right, and
    // a line's bottom may lie exactly on bottom.
    int16_t right;
    int16_t bottom;
    int16_t charWidth;
    MessageCursor start;
    std::vector<std::string> drawn; // text@h,baseline
    // Where the next message would go on. The h is the end of the last piece drawn, or 0 after a
    // CR; the v is the top of the line, not its baseline.
    MessageCursor end;
    int scrolls;
    bool written; // the last message was written whole
};

// Scroll row traced: with bottom 45 the lines at v 0, 15 and 30 fit. The CR after "3" would need a
// line from 45 to 60, so the content scrolls and v stays 30. The CRs after "4" and "5" do the
// same, which gives three scrolls and an end at (0, 30).
TEST(MessageLayout, CursorWrapAndScrollRows) {
    // Ascent 12, line height 15; characters 8 wide unless the row says otherwise.
    const LayoutRow rows[] = {
        {"AB then CD on one line",
         {"AB", "CD"},
         200,
         100,
         8,
         {0, 0},
         {"AB@0,12", "CD@16,12"},
         {32, 0},
         0,
         true},
        {"a CR breaks the line",
         {"AB\rCD"},
         200,
         100,
         8,
         {0, 0},
         {"AB@0,12", "CD@0,27"},
         {16, 15},
         0,
         true},
        {"a trailing CR starts a line",
         {"AB\r"},
         200,
         100,
         8,
         {0, 0},
         {"AB@0,12"},
         {0, 15},
         0,
         true},
        {"an exact fit stays on the line",
         {"ABCD"},
         32,
         100,
         8,
         {0, 0},
         {"ABCD@0,12"},
         {32, 0},
         0,
         true},
        {"one more character wraps",
         {"ABCDE"},
         32,
         100,
         8,
         {0, 0},
         {"ABCD@0,12", "E@0,27"},
         {8, 15},
         0,
         true},
        {"a wrap from mid line",
         {"ABCDEF"},
         32,
         100,
         8,
         {16, 0},
         {"AB@16,12", "CDEF@0,27"},
         {32, 15},
         0,
         true},
        {"one scroll per line past the bottom",
         {"1\r2\r3\r4\r5\r"},
         200,
         45,
         8,
         {0, 0},
         {"1@0,12", "2@0,27", "3@0,42", "4@0,42", "5@0,42"},
         {0, 30},
         3,
         true},
        {"a long piece wraps and scrolls",
         {"ABCDEFGHIJ"},
         32,
         30,
         8,
         {0, 0},
         {"ABCD@0,12", "EFGH@0,27", "IJ@0,27"},
         {16, 15},
         1,
         true},
        {"narrower than a character ends", {"AB"}, 11, 100, 12, {0, 0}, {}, {0, 0}, 0, false},
        {"narrower than a character, from mid line",
         {"AB"},
         11,
         100,
         12,
         {5, 15},
         {},
         {5, 15},
         0,
         false},
    };
    for (const LayoutRow& row : rows) {
        SCOPED_TRACE(row.name);
        MessageArea area;
        area.right = row.right;
        area.bottom = row.bottom;
        area.ascent = 12;
        area.lineHeight = 15;
        CellSurface surface(row.charWidth);
        // One cursor serves all the messages of a row and is not reset between them: "AB" leaves h
        // at 16, and "CD" is therefore drawn from 16.
        MessageCursor cursor = row.start;
        // Overwritten by each message, so only the result of the last one is compared. The rows
        // that expect false have a single message.
        bool written = true;
        for (const std::string& m : row.messages)
            written = LayOutMessage(reinterpret_cast<const uint8_t*>(m.data()), int16_t(m.size()),
                                    area, &cursor, surface);
        EXPECT_EQ(row.drawn, surface.drawn);
        EXPECT_EQ(row.end.h, cursor.h);
        EXPECT_EQ(row.end.v, cursor.v);
        EXPECT_EQ(row.scrolls, surface.scrolls);
        // False goes with an area narrower than one character. There nothing is drawn and the
        // cursor stays at its start, even when it starts in the middle of a line.
        EXPECT_EQ(row.written, written);
    }
}

// Pieces run on towards the left. "AB" is 16 wide and starts at 100 - 16 = 84; "C" is 8 wide and
// starts at 100 - 16 - 8 = 76. The order of the characters inside a piece is left to the surface.
TEST(MessageLayout, RightToLeftPlacesPiecesFromTheRightEdge) {
    MessageArea area;
    area.right = 100;
    area.bottom = 100;
    area.ascent = 12;
    area.lineHeight = 15;
    area.rightToLeft = true;
    CellSurface surface(8);
    MessageCursor cursor;
    const uint8_t text[] = {'A', 'B', 'C'};
    ASSERT_TRUE(LayOutMessage(text, 2, area, &cursor, surface));
    ASSERT_TRUE(LayOutMessage(text + 2, 1, area, &cursor, surface));
    EXPECT_EQ((std::vector<std::string>{"AB@84,12", "C@76,12"}), surface.drawn);
}

// ---- 153's types ----

TEST(ProcessWindowKinds, TypesGiveTheirLayers) {
    // One type number and what it is taken apart into. The sign can choose the layer but never
    // shows in the type: -2 and 2 both give type 2, one floating and one a document. For 18 the
    // type is 2 + 4 = 6, and there the sign changes nothing.
    struct Row {
        // Takes the full 32-bit range. INT32_MIN has no positive counterpart in 32 bits, so its
        // row checks that the magnitude is held at 32767, the largest value of the 16-bit type.
        int32_t given;
        int16_t type;
        int32_t layer;
        // Set for 33 and 34, which are 32 plus a plain type, but not for 32 alone, which is a help
        // window.
        bool sheet;
    };
    const Row rows[] = {
        {-2, 2, kLayerFloating, false},
        {2, 2, kLayerDocument, false},
        {-3, 3, kLayerFloating, false},
        {1, 1, kLayerModal, false},
        {18, 6, kLayerDocument, false}, // 16 replaced by 4
        {-18, 6, kLayerDocument, false},
        {17, 5, kLayerModal, false},
        {9, 5, kLayerModal, false},
        {5, 5, kLayerModal, false},
        {32, 32, kLayerHelp, false},
        {33, 1, kLayerModal, true},
        {34, 8, kLayerModal, true},
        {8, 8, kLayerDocument, false},
        {-720, 720, kLayerFloating, false}, // 16 kept in the custom ranges
        {1999, 1999, kLayerDocument, false},
        {-1984, 1984, kLayerFloating, false},
        {INT32_MIN, 32767, kLayerDocument, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        const ProcessWindowKind kind = ProcessWindowKindOf(row.given);
        EXPECT_EQ(row.type, kind.type);
        EXPECT_EQ(row.layer, kind.layer);
        EXPECT_EQ(row.sheet, kind.sheet);
    }
}

// ---- the commands in real windows ----

const std::string kGoldens = std::string(KZ_FIXTURES_DIR) + "/commands/";

class MessageOutputTest : public kztest::CommandLineTest {
protected:
    // The base class and the scheduler come first, because the current process record is read from
    // the global at the end, and each test then works on that record.
    void SetUp() override {
        CommandLineTest::SetUp();
        kzplat::SetBoxGlyphs(true);
        InitScheduler();
        InitWindowKindRegistry();
        InstallProcessWindowServices();
        fProcess = gCurrentProcessRecord;
    }
    // The order matters. Failing allocations are switched off before anything is cleaned up, the
    // lock is cleared because a locked top window refuses to close, and the windows go while the
    // services and the process record still exist.
    void TearDown() override {
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        fProcess->formStackLockLevel = 0;
        // The number is the lowest stack position to close, so 1 empties the stack. A call with 2
        // would leave the first window open.
        MessageOutputServices().CloseProcessWindowsTo(1);
        RemoveProcessWindowServices();
        gCurrentFormWindow = nullptr;
        DisposeScheduler();
        kzplat::SetBoxGlyphs(false);
        CommandLineTest::TearDown();
    }
    // 153's line; answers the window reference it gives.
    int32_t Open(const std::string& parameters) {
        // The parameters are appended as written, with their parentheses. An empty string gives
        // the bare command, which asks for the current output window and opens none.
        const kztest::LineOutcome outcome =
            Run("Open Process Window" + parameters, kztest::LongCell(0));
        EXPECT_EQ(0, outcome.error) << parameters;
        return outcome.result.uValue.fLongint;
    }
    // For lines where only the error code matters; the result cell starts undefined and is
    // dropped.
    int16_t Line(const std::string& text) { return Run(text, kztest::UndefinedCell()).error; }
    // The stack top is held as a 32-bit reference and has to be turned back into a window pointer.
    // It is read afresh at each call, so after a second opening it gives the new window.
    WindowRef Output() const { return FromRef32As<OpaqueWindowPtr>(fProcess->formStackTop); }
    void ExpectCursor(int16_t h, int16_t v) const {
        EXPECT_EQ(h, fProcess->textCursorH);
        EXPECT_EQ(v, fProcess->textCursorV);
    }
    // The window's port as a PNG, compared with the golden (KZ_GOLDEN_OUT=folder re-records).
    void ExpectGolden(WindowRef window, const std::string& name) {
        kztest::TempFolder folder("kzmessages");
        const std::string path = folder.Path(name);
        ASSERT_EQ(kzplat::WritePortPNG(GetWindowPort(window), path.c_str()), noErr);
        // Recording does not skip the comparison. The golden is read after this write, so when the
        // folder named is the golden folder itself, the new file is compared with itself.
        if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
            kztest::WriteFileBytes(std::string(out) + "/" + name, kztest::ReadFileBytes(path));
        const kztest::Bytes golden = kztest::ReadFileBytes(kGoldens + name);
        // A missing golden stops here with its path, instead of being reported as a difference.
        // The assertion leaves only this helper; the calling test goes on.
        ASSERT_FALSE(golden.empty()) << kGoldens + name;
        // The files are compared byte for byte, so a change in how the PNG is encoded counts as a
        // difference even when the pixels are equal.
        EXPECT_TRUE(kztest::ReadFileBytes(path) == golden) << name << " differs from its golden";
    }

    // The same record as gCurrentProcessRecord. A test that clears the global puts it back from
    // here.
    taskuser* fProcess = nullptr;
};

TEST_F(MessageOutputTest, TheMessageFontIsTheApplicationFontAtTheDefaultSize) {
    const MessageFontMetrics& font = GetMessageFontMetrics();
    EXPECT_EQ(1, font.fontNumber);
    EXPECT_EQ(12, font.ascent);
    EXPECT_EQ(15, font.lineHeight); // ascent 12, descent 3, leading 0
    EXPECT_EQ(8, font.widestChar);
}

TEST_F(MessageOutputTest, OpeningPushesTheOutputWindowAndResetsTheDefaults) {
    // The title and the two sizes are defaults for the next opening only. They are set here so
    // that both their use and their reset can be seen.
    fProcess->nextWindowWidth = 120;
    fProcess->nextWindowHeight = 90;
    fProcess->nextWindowTitle[0] = 3;
    std::memcpy(fProcess->nextWindowTitle + 1, "Log", 3);
    // A cursor away from the origin, so that the check for (0, 0) proves a reset by the opening.
    fProcess->textCursorH = 40;
    const int32_t ref = Open("(50; 60; 50; 60; 8; \"\"; \"CloseIt\")");
    ASSERT_NE(0, ref);
    WindowRef window = Output();
    EXPECT_EQ(uint32_t(ref), fProcess->formStackTop);
    EXPECT_EQ(1, fProcess->formStackCount);
    EXPECT_EQ(window, gCurrentFormWindow);
    ExpectCursor(0, 0);
    Rect bounds{};
    GetPortBounds(GetWindowPort(window), &bounds);
    EXPECT_EQ(120, bounds.right - bounds.left); // the empty rectangle took the default size
    EXPECT_EQ(90, bounds.bottom - bounds.top);
    Str255 title{};
    GetWTitle(window, title);
    EXPECT_EQ("Log", std::string(reinterpret_cast<char*>(title + 1), title[0]));
    const FormStackEntry* top = GetFormStackEntry(fProcess, 1);
    ASSERT_NE(nullptr, top);
    EXPECT_EQ("CloseIt", std::string(reinterpret_cast<const char*>(top->fCloseBoxMethod + 1), 7));
    // -1 means that no default size is waiting; the title is emptied through its length byte.
    EXPECT_EQ(-1, fProcess->nextWindowWidth);
    EXPECT_EQ(-1, fProcess->nextWindowHeight);
    EXPECT_EQ(0, fProcess->nextWindowTitle[0]);
    // Without a parameter: the output window's reference.
    EXPECT_EQ(ref, Open(""));
}

TEST_F(MessageOutputTest, WindowTypesGiveTheirLayersAndSheetParent) {
    struct Row {
        const char* parameters;
        int32_t layer;
    };
    const Row rows[] = {
        {"(10; 50; 210; 150; -2)", kLayerFloating},
        {"(10; 50; 210; 150; 2)", kLayerDocument},
        {"(10; 50; 210; 150; 18)", kLayerDocument},
        {"(10; 50; 210; 150; 9)", kLayerModal},
    };
    // The windows are not closed between rows. They pile up on the stack, and Output() is the one
    // just opened.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.parameters);
        ASSERT_NE(0, Open(row.parameters));
        EXPECT_EQ(row.layer, GetWindowTypeCode(Output()));
        EXPECT_EQ(nullptr, GetSheetParent(Output()));
    }
    // 33 over a visible output window of type 1: a sheet of it.
    ASSERT_NE(0, Open("(10; 50; 210; 150; 8)"));
    // Kept before the next opening, because the sheet itself then becomes the output window and
    // Output() no longer gives its parent.
    WindowRef document = Output();
    ASSERT_EQ(kLayerDocument, GetWindowTypeCode(document));
    ASSERT_TRUE(IsWindowVisible(document));
    ASSERT_NE(0, Open("(10; 50; 210; 150; 33)"));
    EXPECT_EQ(document, GetSheetParent(Output()));
    // Over an output window that is not visible (the sheet, shown only by its form): none.
    ASSERT_FALSE(IsWindowVisible(Output()));
    ASSERT_NE(0, Open("(10; 50; 210; 150; 33)"));
    EXPECT_EQ(nullptr, GetSheetParent(Output()));
    // Over a visible window of another type (9: modal): none.
    ASSERT_NE(0, Open("(10; 50; 210; 150; 9)"));
    ASSERT_NE(0, Open("(10; 50; 210; 150; 33)"));
    EXPECT_EQ(nullptr, GetSheetParent(Output()));
}

TEST_F(MessageOutputTest, MessagesRunOnWrapAndScrollInTheOutputWindow) {
    // 100 wide (12 characters), 60 tall (four lines; the fifth scrolls).
    ASSERT_NE(0, Open("(40; 60; 140; 120; 8; \"Out\")"));
    ASSERT_EQ(0, Line("Show Message(\"AB\")"));
    ASSERT_EQ(0, Line("Show Message(\"CD\")"));
    ExpectCursor(32, 0);
    ASSERT_EQ(0, Line("Show Message(\"EFGHIJKLMNOP\")")); // 4 + 12 characters: a wrap after 8
    // The line already holds 4 characters. Eight more reach 96 of the 100 pixels and a ninth would
    // need 104, so the last four go to the next line: h 32, v 15.
    ExpectCursor(32, 15);
    ASSERT_EQ(0, Line("Show Message(\"\rline 3\rline 4\rline 5\")"));
    ExpectCursor(48, 45); // the fifth line scrolled the first away
    ExpectGolden(Output(), "message_output_wrap_scroll.png");
}

TEST_F(MessageOutputTest, TheCursorMovesToACellHeldInsideTheWindow) {
    ASSERT_NE(0, Open("(40; 60; 140; 120; 8)")); // 100 by 60
    struct Row {
        const char* line;
        int16_t h, v;
    };
    const Row rows[] = {
        {"Place Message Cursor(2; 1)", 16, 15},    {"Place Message Cursor(-4; -1)", 0, 0},
        {"Place Message Cursor(1000; 1)", 88, 15}, // the last full cell: 88 + 8 <= 100
        {"Place Message Cursor(5000; 0)", 88, 0},  // 40000 pixels, past 16 bits before it is held
        {"Place Message Cursor(0; 1000)", 0, 45},  {"Place Message Cursor(12; 3)", 88, 45},
        {"Place Message Cursor(11; 2)", 88, 30},
    };
    // Each position is absolute, so a row does not depend on where the row before it left the
    // cursor. The lowest line is 60 - 15 = 45, the last one that fits whole.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        ASSERT_EQ(0, Line(row.line));
        ExpectCursor(row.h, row.v);
    }
}

TEST_F(MessageOutputTest, NestedWindowsCloseBackToTheFirst) {
    const int32_t first = Open("(40; 60; 240; 160; 8)");
    ASSERT_EQ(0, Line("Show Message(\"ABC\")"));
    const int32_t second = Open("(60; 80; 260; 180; 8)");
    ASSERT_NE(0, second);
    ExpectCursor(0, 0);
    ASSERT_EQ(0, Line("Show Message(\"XY\")"));
    ExpectCursor(16, 0);
    // The first window is stacked but not on top: no window of that reference to close.
    EXPECT_EQ(kUnknownProcessWindowError,
              Line("Close Process Window(" + std::to_string(first) + ")"));
    // The refused close changed nothing: both windows are still stacked.
    EXPECT_EQ(2, fProcess->formStackCount);
    ASSERT_EQ(0, Line("Close Process Window(" + std::to_string(second) + ")"));
    EXPECT_EQ(1, fProcess->formStackCount);
    EXPECT_EQ(uint32_t(first), fProcess->formStackTop);
    // The cursor is the output window's; it is reset only by an opening.
    ExpectCursor(16, 0);
    ASSERT_EQ(0, Line("Close Process Window"));
    EXPECT_EQ(0, fProcess->formStackCount);
    EXPECT_EQ(0u, fProcess->formStackTop);
    // With an empty stack the bare command gives 0, and Open() also checks that this is not an
    // error.
    EXPECT_EQ(0, Open(""));
}

TEST_F(MessageOutputTest, AnExternalWindowIsClosedByItsAreaDataReference) {
    ASSERT_NE(0, Open("(40; 60; 240; 160; 8)"));
    // A Rect lists top, left, bottom, right, while the command's parameters run left, top, right,
    // bottom. This one is 200 wide and 100 high.
    const Rect rect{200, 100, 300, 300};
    WindowRef external =
        CreateAppWindow(&rect, false, nullptr, true, 8, 0, nullptr, kFirstWindowOfClass, false, 0);
    ASSERT_NE(nullptr, external);
    ASSERT_EQ(1, AddPluginWindowEntry(external, nullptr));
    // The close command looks this value up among the registered entries, so 4660 finds the window
    // although it is not its window reference.
    GetPluginWindowEntry(1)->areaData = 4660;
    EXPECT_EQ(kUnknownProcessWindowError, Line("Close Process Window(4661)"));
    EXPECT_EQ(1, CountPluginWindows());
    ASSERT_EQ(0, Line("Close Process Window(4660)"));
    EXPECT_EQ(0, CountPluginWindows());
    EXPECT_FALSE(IsValidWindowPtr(external));
    EXPECT_EQ(1, fProcess->formStackCount); // the stack is left alone
}

TEST_F(MessageOutputTest, AWindowOpenedWhileADialogOpensIsHandedToTheDialog) {
    const uint8_t modes[3] = {1, 1, 0}; // as the dialog engine holds them while it opens one
    std::memcpy(fProcess->dialogFlags2, modes, 3);
    fProcess->nextWindowWidth = 50;
    const int32_t ref = Open("(40; 60; 240; 160; 8)");
    // Cleared straight after the opening, so that neither a failed assertion nor the cleanup runs
    // with the process still marked as opening a dialog.
    std::memset(fProcess->dialogFlags2, 0, 3);
    ASSERT_NE(0, ref);
    EXPECT_EQ(uint32_t(ref), fProcess->handedOverWindow);
    EXPECT_EQ(0, fProcess->formStackCount);
    EXPECT_EQ(0u, fProcess->formStackTop);
    EXPECT_EQ(-1, fProcess->nextWindowWidth);
    WindowRef window = FromRef32As<OpaqueWindowPtr>(uint32_t(ref));
    EXPECT_TRUE(IsWindowVisible(window));
    // The window never went on the stack, so closing the stack in TearDown would not reach it. The
    // test takes it over: it clears the reference and disposes of the window itself.
    fProcess->handedOverWindow = 0;
    HideAndDisposeWindow(window);
}

TEST_F(MessageOutputTest, AFormRunningInTheTopWindowKeepsIt) {
    ASSERT_NE(0, Open("(40; 60; 240; 160; 8)"));
    fProcess->formStackLockLevel = 1;
    // The command reports no error although it closes nothing while the lock level is above 0.
    ASSERT_EQ(0, Line("Close Process Window"));
    EXPECT_EQ(1, fProcess->formStackCount);
}

TEST_F(MessageOutputTest, AnOpeningThatFailsLeavesTheStackAsItWas) {
    const int32_t first = Open("(40; 60; 240; 160; 8)");
    ASSERT_NE(0, first);
    fProcess->formStackLockLevel = 3;
    // Each pass makes a later allocation of the opening fail. The loop ends with the first pass
    // whose step lies beyond the allocations made, where nothing failed and the opening has to
    // succeed.
    for (long step = 1; step < 500; ++step) {
        SCOPED_TRACE(step);
        const kztest::LineOutcome outcome =
            Run("Open Process Window(60; 80; 260; 180; 8)", kztest::LongCell(0),
                [step] { kzplat::FailStep(kzplat::StepKind::Allocation, step); });
        const bool reached = kzplat::StepsCounted(kzplat::StepKind::Allocation) >= step;
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        // Success is judged by the reference given, not by the step, so an opening that gets over
        // a failed allocation is checked as well.
        if (outcome.result.uValue.fLongint != 0) {
            EXPECT_EQ(2, fProcess->formStackCount);
            // The new top window starts unlocked while the 3 of the window below is saved in an
            // entry. Closing the new window has to bring that 3 back, which is checked after this
            // block.
            EXPECT_EQ(0, fProcess->formStackLockLevel);
            EXPECT_EQ(3, GetFormStackEntry(fProcess, 1)->fSavedLockLevel);
            MessageOutputServices().CloseProcessWindowsTo(2);
        }
        // Failed or closed again: the first window on top under its lock, as before.
        EXPECT_EQ(1, fProcess->formStackCount);
        EXPECT_EQ(uint32_t(first), fProcess->formStackTop);
        EXPECT_EQ(3, fProcess->formStackLockLevel);
        EXPECT_EQ(FromRef32As<OpaqueWindowPtr>(uint32_t(first)), gCurrentFormWindow);
        const char* rule = nullptr;
        EXPECT_TRUE(CheckFormStack(fProcess, &rule)) << rule;
        if (!reached) {
            // The copy is needed because EXPECT_NE takes its arguments by reference, and a
            // reference cannot be bound to a field of a packed structure.
            const int32_t made = outcome.result.uValue.fLongint; // the cell is packed
            EXPECT_NE(0, made);
            break;
        }
    }
    fProcess->formStackLockLevel = 0;
}

TEST_F(MessageOutputTest, AWindowThatCannotBeStackedIsNotLeftBehind) {
    // Without a process record there is no stack to grow: the window made goes again.
    ProcessWindowRequest request;
    request.rect = Rect{60, 40, 160, 240};
    request.type = 8;
    const WindowRef front = FrontWindow();
    const int16_t registered = GetWindowTableCount();
    gCurrentProcessRecord = nullptr;
    EXPECT_EQ(nullptr, OpenProcessWindow(request));
    // Put back before the checks, since they and TearDown run in the same process.
    gCurrentProcessRecord = fProcess;
    EXPECT_EQ(front, FrontWindow());
    EXPECT_EQ(registered, GetWindowTableCount());
}

TEST_F(MessageOutputTest, MessagesAreRefusedWhileAListFormDraws) {
    ASSERT_NE(0, Open("(40; 60; 240; 160; 8)"));
    fProcess->drawingFlag = 1;
    EXPECT_EQ(kMessageWhileDrawingError, Line("Show Message(\"AB\")"));
    ExpectCursor(0, 0);
    fProcess->drawingFlag = 0;
}

TEST_F(MessageOutputTest, WithoutOutputOrCurrentWindowAMessageDoesNothing) {
    ASSERT_EQ(nullptr, gCurrentFormWindow);
    EXPECT_EQ(0, Line("Show Message(\"nowhere\")"));
    // Had the move been carried out, the cursor would stand at (24, 45).
    EXPECT_EQ(0, Line("Place Message Cursor(3; 3)"));
    ExpectCursor(0, 0);
}

TEST_F(MessageOutputTest, AnOutputWindowTooSmallShowsNothing) {
    // "AB" needs 16 pixels and the window has 10. The command still succeeds and the cursor does
    // not move, not even for the one character of 8 that would fit.
    ASSERT_NE(0, Open("(40; 60; 50; 160; 8)")); // right edge 10
    ASSERT_EQ(0, Line("Show Message(\"AB\")"));
    ExpectCursor(0, 0);
    // Here the width is ample, but 12 pixels of height are less than one line of 15.
    ASSERT_NE(0, Open("(40; 60; 240; 72; 8)")); // bottom edge 12
    ASSERT_EQ(0, Line("Show Message(\"AB\")"));
    ExpectCursor(0, 0);
}

TEST_F(MessageOutputTest, WithoutAnOutputWindowTheMessageIsBoxedInTheCurrentWindow) {
    const Rect rect{60, 40, 300, 360};
    WindowRef window =
        CreateAppWindow(&rect, false, nullptr, true, 8, 0, nullptr, kFirstWindowOfClass, false, 0);
    ASSERT_NE(nullptr, window);
    // Only the current window is set and the stack stays empty, which is what sends the message to
    // a box instead of the running text.
    gCurrentFormWindow = window;
    ASSERT_EQ(0, Line("Show Message(\"Counting the records of the table, please wait\")"));
    ExpectGolden(window, "message_box.png");
    // Cleared first, so that the global never points to a disposed window. This window is not on
    // the stack, so the test has to dispose of it.
    gCurrentFormWindow = nullptr;
    DisposeWindow(window);
}

} // namespace
