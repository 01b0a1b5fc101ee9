// The environment and user-interface services, through the dispatcher: the feature query, the
// Edit menu's states over the application's bar, the next window's kind and flags, the
// language's short texts, and URLs handed to the system's opener, recorded, refused with a
// control character and, with launches allowed, received alone by a test opener.
#include <gtest/gtest.h>
#include <kzmac/Folders.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Menus.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "pluginhost/DispatchExternCall.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/ProcessMenus.h"
#include "shell/windows/VKzMenuBar.h"
#include "shell/windows/WindowTable.h"

namespace {

// Packs the first character into the highest byte: "real" becomes 0x7265616C. Going through
// uint8_t keeps a character above 127 from spreading its sign, and shifting as unsigned avoids
// overflow. The text must have at least four characters, as no length is checked.
constexpr int32_t FourCC(const char* c) {
    return int32_t(uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 |
                   uint32_t(uint8_t(c[2])) << 8 | uint32_t(uint8_t(c[3])));
}

TEST(Environment, TheFeatureQuery) {
    // The size starts at 77, which separates the two refusals: "pass" writes a 0 along with the
    // error, while "qdrw" gives the same error and leaves the 77 in place. "real" and "reel" both
    // answer 8.
    const struct {
        const char* code;
        int16_t size;
        int16_t error;
    } rows[] = {{"real", 8, 0}, {"reel", 8, 0}, {"pass", 0, -9941}, {"qdrw", 77, -9941}};
    for (const auto& row : rows) {
        EngineBlock block{};
        block.fLongint = FourCC(row.code);
        block.fShort = 77;
        DispatchExternCall(-153, &block);
        EXPECT_EQ(+block.fShort, row.size) << row.code;
        EXPECT_EQ(+block.fError, row.error) << row.code;
    }
}

TEST(Environment, TheNextWindowsKindAndFlagsByLevel) {
    // Levels 2, 8 and 0 have kinds of their own; 7, 12 and -1 fall back to kind 2 with no flags.
    // Level 0 follows level 8, which set both flags, so it also shows that a call clears what the
    // one before it left.
    const struct {
        intptr_t level;
        int32_t kind;
        bool first;
        bool second;
    } rows[] = {{2, 3, true, false},  {8, 7, true, true},    {0, 0, false, false},
                {7, 2, false, false}, {12, 2, false, false}, {-1, 2, false, false}};
    for (const auto& row : rows) {
        EngineBlock block{};
        block.fParam1 = row.level;
        DispatchExternCall(-357, &block);
        EXPECT_EQ(GetNextWindowKind(), row.kind) << row.level;
        EXPECT_EQ(GetNextWindowFlags().first, row.first) << row.level;
        EXPECT_EQ(GetNextWindowFlags().second, row.second) << row.level;
    }
    // The kind and flags wait for the next window to be made, so they are reset before another
    // test makes one.
    SetNextWindowKind(0);
    SetNextWindowFlags({});
}

TEST(Environment, TheLanguagesShortTexts) {
    // Reads the expected text from the same string lists, so that the test checks which item is
    // chosen and does not depend on its wording.
    const auto item = [](int16_t list, int16_t n) {
        Str255 text;
        GetIndStringCached(text, list, n);
        return kztest::PascalText(text);
    };
    // Indexes 1 to 47 are accepted; 0 and 48, just outside, answer -1 and leave the name as it
    // was. List 104 is read at the index itself, except that 32 comes from item 8 of list 404.
    // From 40 to 46 the item of list 404 is the index less 39, so 46 gives item 7, and 47 is the
    // decimal separator.
    const struct {
        intptr_t index;
        std::optional<std::string> text; // none: refused
    } rows[] = {
        {0, std::nullopt},   {48, std::nullopt}, {1, item(104, 1)},
        {31, item(104, 31)}, {32, item(404, 8)}, {39, item(104, 39)},
        {40, item(404, 1)},  {46, item(404, 7)}, {47, std::string(1, char(gDecimalSeparator))}};
    for (const auto& row : rows) {
        EngineBlock block{};
        kztest::SetPascal(block.fName, "kept");
        block.fParam1 = row.index;
        DispatchExternCall(-505, &block);
        EXPECT_EQ(+block.fError, row.text ? 0 : -1) << row.index;
        EXPECT_EQ(kztest::PascalText(block.fName), row.text.value_or("kept")) << row.index;
    }
}

// The application's bar with an Edit menu whose items are all enabled.
class EditMenu : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fEdit = NewMenu(kEditMenuId, kztest::PStr("Edit").buf);
        for (int i = 1; i <= 10; ++i)
            AppendMenu(fEdit, kztest::PStr(std::to_string(i)).buf);
        // The bar is reference counted: once the list has it, the test releases its own reference
        // and leaves the bar to the list.
        auto* bar = new VKzMenuBar;
        bar->InsertMenu(fEdit, 0);
        SetMenuBarListEntry(1, bar);
        bar->Release();
    }
    void TearDown() override {
        // The bar leaves the list before the menu it shows is disposed of.
        SetMenuBarListEntry(1, nullptr);
        DisposeMenu(fEdit);
        ShellTest::TearDown();
    }
    MenuRef fEdit = nullptr;
};

TEST_F(EditMenu, The20EnablesCutAndPasteAndDisablesTheOthers) {
    EngineBlock block{};
    block.fParam1 = 20;
    DispatchExternCall(-307, &block);
    EXPECT_EQ(+block.fError, 0);
    int8_t wanted[kStandardActionCount] = {};
    int8_t answer[kStandardActionCount];
    // Filled with -1, so that a flag the call did not answer cannot pass for a 0 or a 1.
    std::memset(answer, -1, sizeof answer);
    // Only the actions marked here are asked about: the six Edit commands and 23, which serves as
    // a control.
    for (int action : {17, 18, 19, 20, 21, 22, 23})
        wanted[action] = 1;
    GetStandardActionFlags(wanted, answer);
    EXPECT_EQ(answer[17], 0); // Undo
    EXPECT_EQ(answer[18], 1); // Cut
    EXPECT_EQ(answer[19], 0); // Copy
    EXPECT_EQ(answer[20], 1); // Paste
    EXPECT_EQ(answer[21], 0); // Clear
    EXPECT_EQ(answer[22], 0); // Select All
    EXPECT_EQ(answer[23], 1); // not an Edit command of the request: unchanged
}

// URLs for the opener; the launches recorded since the fixture began.
class URLs : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string, because the pointer from getenv may not survive the setenv calls
        // made later.
        fKeptPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        unsetenv("KZ_ALLOW_LAUNCH");
        // The list of launches belongs to the whole process and may hold entries from earlier
        // tests, so the fixture counts from here.
        fStart = kzplat::Launches().size();
    }
    void TearDown() override {
        setenv("PATH", fKeptPath.c_str(), 1);
        unsetenv("KZ_ALLOW_LAUNCH");
    }
    size_t Recorded() const { return kzplat::Launches().size() - fStart; }
    // Needs at least one launch in the list; the tests check Recorded() first.
    const kzplat::LaunchRecord& Last() const { return kzplat::Launches().back(); }
    static void Open(const std::string& text, intptr_t form = 0) {
        // Exactly the text's length, with no terminating zero, so the length of the URL has to
        // come from the handle.
        Handle h = NewHandle(Size(text.size()));
        std::memcpy(*h, text.data(), text.size());
        EngineBlock block{};
        block.fHandle = h;
        block.fParam1 = form;
        DispatchExternCall(-264, &block);
        EXPECT_EQ(+block.fError, 0);
        // The plug-in's handle is its own, as it gave it.
        EXPECT_EQ(GetHandleSize(h), Size(text.size()));
        DisposeHandle(h);
    }
    kztest::TempFolder fFolder{"kz-url"};
    std::string fKeptPath;
    size_t fStart = 0;
};

TEST_F(URLs, ALaunchIsRecordedWithTheURLAsItsOneArgument) {
    // The space, the semicolon and the quote must all arrive unescaped within one target.
    const std::string url = "https://example.org/a b;c'd";
    Open(url);
    ASSERT_EQ(Recorded(), 1u);
    EXPECT_EQ(Last().eventClass, OSType(FourCC("GURL")));
    EXPECT_EQ(Last().targets, std::vector<std::string>{url});
    // Without KZ_ALLOW_LAUNCH the launch is recorded but no process is started.
    EXPECT_TRUE(Last().pids.empty());
}

TEST_F(URLs, WhatIsNotOpened) {
    // A control character: refused before the opener; the descriptor form, a freed handle.
    Open("https://example.org/\n--help");
    // Any form other than the default 0 is given here by its four-character code, and nothing is
    // recorded for it.
    Open("https://example.org", FourCC("URL "));
    Handle freed = NewHandle(8);
    DisposeHandle(freed);
    EngineBlock block{};
    block.fHandle = freed;
    DispatchExternCall(-264, &block);
    EXPECT_EQ(Recorded(), 0u);
    // A scheme the opener does not take is recorded with no target.
    Open("javascript:alert(1)");
    ASSERT_EQ(Recorded(), 1u);
    EXPECT_TRUE(Last().targets.empty());
}

TEST_F(URLs, AnAllowedLaunchGivesTheOpenerTheURLAlone) {
    const std::string bin = fFolder.Path("bin");
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    const std::string script = bin + "/xdg-open";
    // The script writes its argument count and its first argument to a file, which shows whether
    // the URL arrived whole and alone.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << bin << "/args'\n";
    chmod(script.c_str(), 0700);
    // The test's folder comes first, so its xdg-open is found before an installed one; the old
    // path stays for the tools the script needs.
    setenv("PATH", (bin + ":" + fKeptPath).c_str(), 1);
    setenv("KZ_ALLOW_LAUNCH", "1", 1);
    // The space, the ampersand and the command substitution arrive intact only if no shell reads
    // the URL on its way.
    const std::string url = "http://example.org/?q=a b&r=$(touch pwned)";
    Open(url);
    ASSERT_EQ(Recorded(), 1u);
    ASSERT_EQ(Last().pids.size(), 1u);
    int status = 0;
    // Waiting for the opener to end makes sure that its file is complete before it is read.
    ASSERT_EQ(waitpid(Last().pids[0], &status, 0), Last().pids[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(bin + "/args");
    std::stringstream args;
    args << in.rdbuf();
    EXPECT_EQ(args.str(), "1\n" + url + "\n");
    // A control character launches nothing, allowed or not.
    Open("http://example.org/\r\nx");
    // Still the one launch from before.
    EXPECT_EQ(Recorded(), 1u);
}

} // namespace
