// The window commands run from method lines through the syntax table and the dispatcher over
// real windows of the platform's list: the listing and the front window with and without `*`
// (a floating palette in front, the tool bar's window and the help tip never listed), the walk
// behind a window, kinds by window type and for an external window named by its area-data
// reference, the default window of a process and of a form dialog's context, titles, the window
// under a point, and numbers that name no window.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "CommandLineRun.h"
#include "OperatorCells.h"
#include "PascalStrings.h"
#include "commands/FormWindows.h"
#include "commands/WindowReferences.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/HelpTipWindow.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

using kztest::LongCell;
using kztest::PStr;
using kztest::UndefinedCell;

int32_t Number(WindowRef window) {
    return static_cast<int32_t>(ToRef32(window));
}

// The form engine's answer as a form dialog's context would give it.
class OneFormWindow final : public IFormWindows {
public:
    WindowRef CurrentFormWindow() override { return window; }
    WindowRef window = nullptr;
};

class WindowReferencesTest : public kztest::CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        // The scheduler makes the window table; the lines run in the fixture's process record.
        taskuser* record = gCurrentProcessRecord;
        InitScheduler();
        gCurrentProcessRecord = record;
        for (const char* name : {"vWindow", "vPart"})
            PutVariable(name, LongCell(0));
        PutVariable("aWindows", LongCell(0));
        SetFormWindows(&fFormWindows);
    }
    void TearDown() override {
        SetFormWindows(nullptr);
        gHelpTipWindow = nullptr;
        gToolBar = nullptr;
        DisposePluginWindowTable();
        for (WindowRef w : fWindows) {
            UnregisterWindow(w);
            DisposeWindow(w);
        }
        CommandLineTest::TearDown();
    }
    // A shown window of the class at the rectangle (top, left, bottom, right), registered with
    // its layer kind as its type unless a type is given; it is the front one of its layer.
    WindowRef Make(WindowClass windowClass, int32_t type = 0,
                   const Rect& bounds = Rect{100, 100, 200, 200}) {
        WindowRef w = nullptr;
        EXPECT_EQ(noErr, CreateNewWindow(windowClass, 0, &bounds, &w));
        RegisterWindow(w, 0, type, nullptr, 0);
        ShowWindow(w);
        fWindows.push_back(w);
        return w;
    }
    void WindowVariable(WindowRef window) { PutVariable("vWindow", LongCell(Number(window))); }
    std::vector<int32_t> ListedArray() {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, PStr("aWindows"), &cell);
        std::vector<int32_t> out;
        for (int32_t i = 1; i <= cell.uValue.fArray.fNbElements; ++i)
            out.push_back(GetNumberArrayElement(cell, i));
        return out;
    }

    std::vector<WindowRef> fWindows;
    OneFormWindow fFormWindows;
};

TEST_F(WindowReferencesTest, AFloatingPaletteInFrontIsListedOnlyWithTheStar) {
    WindowRef back = Make(kDocumentWindowClass);
    WindowRef front = Make(kDocumentWindowClass);
    WindowRef palette = Make(kFloatingWindowClass);
    WindowRef tip = Make(kHelpWindowClass);
    gHelpTipWindow = tip;
    WindowRef hidden = Make(kDocumentWindowClass);
    HideWindow(hidden);
    ToolBarKz bar;
    bar.AdoptWindow(Make(kToolbarWindowClass), 2);
    gToolBar = &bar;
    ASSERT_TRUE(IsAuxiliaryLayerWindow(palette));

    EXPECT_EQ(Number(front), Long("Front Window"));
    EXPECT_EQ(Number(palette), Long("Front Window(*)"));
    Line("Window List(aWindows)");
    EXPECT_EQ((std::vector<int32_t>{Number(front), Number(back)}), ListedArray());
    Line("Window List(aWindows;*)");
    EXPECT_EQ((std::vector<int32_t>{Number(palette), Number(front), Number(back)}), ListedArray());
    bar.AdoptWindow(nullptr, 2);
}

TEST_F(WindowReferencesTest, TheWalkSkipsTheHelpTipAndHiddenWindowsButNotPalettes) {
    WindowRef last = Make(kDocumentWindowClass);
    WindowRef hidden = Make(kDocumentWindowClass);
    HideWindow(hidden);
    WindowRef document = Make(kDocumentWindowClass);
    WindowRef palette = Make(kFloatingWindowClass);
    gHelpTipWindow = Make(kHelpWindowClass);
    std::vector<WindowRef> order;
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        order.push_back(w);
    // From each window of the list, the next one 448 answers.
    for (WindowRef w : order) {
        WindowRef expected = nullptr;
        for (WindowRef n = GetNextWindow(w); n && !expected; n = GetNextWindow(n))
            if (n != hidden && n != gHelpTipWindow) expected = n;
        WindowVariable(w);
        EXPECT_EQ(Number(expected), Long("Next Window(vWindow)"));
    }
    WindowVariable(palette);
    EXPECT_NE(0, Long("Next Window(vWindow)"));
    WindowVariable(last);
    EXPECT_EQ(0, Long("Next Window(vWindow)"));
    (void)document;
}

TEST_F(WindowReferencesTest, KindsByWindowTypeAndAnExternalWindowByItsAreaData) {
    struct Row {
        int32_t type;
        int32_t kind;
    };
    const Row rows[] = {{1, 8}, {2, 14}, {3, 14}, {4, 9}, {5, 9}, {6, 9}, {7, 0}, {9, 0}};
    for (const Row& row : rows) {
        WindowVariable(Make(kDocumentWindowClass, row.type));
        EXPECT_EQ(row.kind, Long("Window Kind(vWindow)")) << row.type;
    }
    WindowRef external = Make(kDocumentWindowClass);
    const int16_t entry = AddPluginWindowEntry(external, nullptr);
    ASSERT_NE(0, entry);
    GetPluginWindowEntry(entry)->areaData = 0x1234;
    PutVariable("vWindow", LongCell(0x1234));
    EXPECT_EQ(kExternalWindowKind, Long("Window Kind(vWindow)"));
    Line("Set Window Title(\"Area\";vWindow)");
    EXPECT_EQ("Area", Text("Window Title(vWindow)"));
    WindowVariable(external);
    EXPECT_EQ(kExternalWindowKind, Long("Window Kind(vWindow)"));
    // A number that is neither a window nor an area-data reference names no window.
    for (int32_t number : {0, 0x1235, 77}) {
        PutVariable("vWindow", LongCell(number));
        EXPECT_EQ(0, Long("Window Kind(vWindow)")) << number;
        EXPECT_EQ(0, Long("Window Process(vWindow)")) << number;
        EXPECT_EQ(0, Long("Next Window(vWindow)")) << number;
        EXPECT_EQ("", Text("Window Title(vWindow)")) << number;
        Line("Hide Window(vWindow)");
    }
    EXPECT_TRUE(IsWindowVisible(external));
    GetPluginWindowEntry(entry)->window = nullptr;
}

TEST_F(WindowReferencesTest, WithoutAParameterAFormDialogsWindowComesBeforeTheOutputWindow) {
    WindowRef base = Make(kDocumentWindowClass);
    WindowRef output = Make(kDocumentWindowClass);
    WindowRef dialog = Make(kMovableModalWindowClass);
    SetWTitle(base, PStr("Base"));
    SetWTitle(output, PStr("Output"));
    SetWTitle(dialog, PStr("Dialog"));
    taskuser* process = gCurrentProcessRecord;
    EXPECT_EQ("", Text("Window Title"));
    process->formStackReturnWindow = ToRef32(base);
    EXPECT_EQ("Base", Text("Window Title"));
    ASSERT_TRUE(PushFormStackWindow(process, output, nullptr));
    EXPECT_EQ("Output", Text("Window Title"));
    fFormWindows.window = dialog;
    process->dialogFlags2[1] = 1;
    EXPECT_EQ("Dialog", Text("Window Title"));
    EXPECT_EQ(Number(dialog), Long("Current Form Window"));
    Line("Hide Window");
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_TRUE(IsWindowVisible(output));
    Line("Show Window");
    EXPECT_TRUE(IsWindowVisible(dialog));
    // A suspended dialog is no dialog context.
    process->dialogFlags2[2] = 1;
    EXPECT_EQ("Output", Text("Window Title"));
    process->dialogFlags2[1] = process->dialogFlags2[2] = 0;
    (void)PopFormStackWindow(process);
    process->formStackReturnWindow = 0;
}

TEST_F(WindowReferencesTest, TheWindowUnderAPointAndItsPart) {
    WindowRef window = Make(kDocumentWindowClass, 0, Rect{100, 200, 300, 500});
    EXPECT_EQ(Number(window), Long("Window At Point(250;150;vPart)"));
    ValueCell part{};
    GetVariableValueByName(kVariableScopeProcess, PStr("vPart"), &part);
    EXPECT_EQ(inContent, ValueToLong(part));
    EXPECT_EQ(0, Long("Window At Point(600;150)"));
    EXPECT_EQ(Number(window), Long("Window At Point(201;101)"));
}

} // namespace
