// One key script through a filter, typed into a classic entry area and into a filtered text
// view: both end with the same text, the same carets and the same answers; and the filtered
// view's own paths (setting a text, clicks, paste, drops, the length limit).
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Scrap.h>
#include <kzmac/Script.h>
#include <kzmac/Test.h>
#include <kzmac/TextEdit.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FrameTextEditTestSupport.h"
#include "PascalStrings.h"
#include "forms/execution/EntryFilters.h"
#include "shell/globals/ScriptDirection.h"
#include "toolbox/system/VClipScrap.h"

namespace {

using kztest::PStr;

std::string RecordText(TEHandle record) {
    return std::string(*(*record)->hText, size_t((*record)->teLength));
}

// A classic entry area 200 wide and 20 high at (20, 10) in the application font of size 12,
// under the filter parsed from `filterText`; both go with the holder.
struct ClassicArea {
    explicit ClassicArea(const char* filterText)
        : filter(ParseEntryFilter(PStr(filterText), templateText)),
          record(NewEntryTextRecord(Rect{10, 20, 30, 220}, 0, 12, 0, 0)) {}
    ~ClassicArea() {
        if (record) TEDispose(record);
        if (filter) DisposeHandle(filter);
    }
    ClassicArea(const ClassicArea&) = delete;
    ClassicArea& operator=(const ClassicArea&) = delete;

    Str255 templateText = {0};
    Handle filter;
    TEHandle record;
};

struct ScriptKey {
    uint8_t key;
    int32_t caret;      // where the caret stands after the key
    bool advances;      // the classic area's answer
    int16_t viewAnswer; // the filtered view's answer
};

// Digits, a refused letter, backspace at a run's start, arrows, forward delete in the last
// slot and the last slot, under "&9###-####".
const ScriptKey kScript[] = {
    {'5', 1, false, 0}, {'5', 2, false, 0}, {'x', 2, false, 1}, {'5', 4, false, 0},
    {8, 2, false, 0},   {29, 4, false, 1},  {'1', 5, false, 0}, {'2', 6, false, 0},
    {'3', 7, false, 0}, {127, 7, false, 0}, {28, 6, false, 1},  {29, 7, false, 1},
    {'4', 8, true, 2},
};
constexpr const char* kScriptFilter = "&9###-####";
constexpr const char* kScriptText = "555-123_";

TEST(EntryFilterAreaTest, TheKeyScriptInAClassicEntryArea) {
    ClassicArea area(kScriptFilter);
    Handle filter = area.filter;
    TEHandle record = area.record;
    ASSERT_NE(nullptr, record);
    TESetText(area.templateText + 1, area.templateText[0], record);
    EntryFilterSetText(nullptr, 0, record, filter, false);
    EXPECT_EQ("___-____", RecordText(record));
    EXPECT_EQ(0, (*record)->selStart);
    EXPECT_EQ(1, (*record)->selEnd);
    for (const ScriptKey& k : kScript) {
        SCOPED_TRACE(int(k.key));
        EXPECT_EQ(k.advances, EntryFilterKey(k.key, 0, record, filter));
        EXPECT_EQ(k.caret, (*record)->selStart);
        EXPECT_EQ(k.caret, EntryFilterBlockOf(filter)->lengthOrCaret);
    }
    EXPECT_EQ("555-1234", RecordText(record));
    uint8_t entered[16] = {0};
    EXPECT_EQ(7, EntryFilterRecordText(record, filter, entered, 16));
    EXPECT_EQ("5551234", std::string(reinterpret_cast<char*>(entered), 7));
    // A value through the template fills its slots and selects the first one.
    EntryFilterSetText(reinterpret_cast<const uint8_t*>("12-9"), 4, record, filter, true);
    EXPECT_EQ("129-1234", RecordText(record));
    EXPECT_EQ(0, (*record)->selStart);
}

TEST(EntryFilterAreaTest, ClicksInAClassicEntryAreaLandOnASlot) {
    ClassicArea area("(###)");
    Handle filter = area.filter;
    TEHandle record = area.record;
    ASSERT_NE(nullptr, record);
    TESetText(area.templateText + 1, area.templateText[0], record);
    // Left of the text: the literal "(" moves to the first slot.
    EntryFilterClick(Point{15, 20}, false, record, filter);
    EXPECT_EQ(1, (*record)->selStart);
    EXPECT_EQ(2, (*record)->selEnd);
    // Far right: outside every run, to the last slot.
    EntryFilterClick(Point{15, 210}, false, record, filter);
    EXPECT_EQ(3, (*record)->selStart);
    EXPECT_EQ(3, EntryFilterBlockOf(filter)->lengthOrCaret);
}

TEST(EntryFilterAreaTest, TheLengthLimitBeepsButLetsTheEditingKeysPass) {
    ClassicArea area("&9");
    Handle filter = area.filter;
    TEHandle record = area.record;
    EntryFilterBlockOf(filter)->lengthOrCaret = 3;
    ASSERT_NE(nullptr, record);
    TESetText("123", 3, record);
    const int beeps = kzplat::Beeps();
    EXPECT_FALSE(EntryFilterKey('4', 0, record, filter));
    EXPECT_EQ(beeps + 1, kzplat::Beeps());
    EXPECT_EQ("123", RecordText(record));
    EXPECT_FALSE(EntryFilterKey(8, 0, record, filter));
    EXPECT_EQ("12", RecordText(record));
    EXPECT_FALSE(EntryFilterKey('a', 0, record, filter)); // outside the set: dropped silently
    EXPECT_EQ(beeps + 1, kzplat::Beeps());
    EXPECT_FALSE(EntryFilterKey('9', 0, record, filter));
    EXPECT_EQ("129", RecordText(record));
    // With a selection at the limit every key passes.
    TESetSelect(0, 1, record);
    EXPECT_FALSE(EntryFilterKey('7', 0, record, filter));
    EXPECT_EQ("729", RecordText(record));
}

// At the default limit of 32700 characters only backspace, forward delete and the arrows pass;
// every other key is refused with a beep.
TEST(EntryFilterAreaTest, AtTheDefaultLimitOnlyTheEditingKeysPass) {
    struct Row {
        uint8_t key;
        int32_t caret;
        int beeps;
        int32_t length;
    } rows[] = {
        {8, 32700, 0, 32699},  {127, 0, 0, 32699},     {28, 5, 0, 32700},      {29, 5, 0, 32700},
        {30, 5, 0, 32700},     {31, 5, 0, 32700},      {'1', 32700, 1, 32700}, {'1', 0, 1, 32700},
        {13, 32700, 1, 32700}, {'a', 32700, 1, 32700},
    };
    const std::string full(32700, '7');
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.key));
        ClassicArea area("&9");
        Handle filter = area.filter;
        TEHandle record = area.record;
        ASSERT_NE(nullptr, record);
        TESetText(full.data(), int32_t(full.size()), record);
        TESetSelect(row.caret, row.caret, record);
        const int beeps = kzplat::Beeps();
        EXPECT_FALSE(EntryFilterKey(row.key, 0, record, filter));
        EXPECT_EQ(beeps + row.beeps, kzplat::Beeps());
        EXPECT_EQ(row.length, (*record)->teLength);
    }
}

// The filtered text view over the text engine.
class FilteredViewTest : public kztextedit::TextEditInputTest {
protected:
    VFilteredTextEdit* NewView(const char* filterText, uint32_t options = kztextedit::kEditable) {
        const VRect bounds(10, 10, 200, 20);
        fViews.push_back(std::make_unique<VFilteredTextEdit>(fWindow.get(), options, &bounds,
                                                             Point{0, 0}, nullptr));
        VFilteredTextEdit* view = fViews.back().get();
        view->Focus(true);
        if (filterText) view->SetEntryFilter(PStr(filterText));
        return view;
    }
    int16_t Type(VFilteredTextEdit* view, uint8_t code) {
        EventRecord record{};
        record.what = keyDown;
        record.message = code;
        VKzEvent classic(record);
        fHost.current = &classic;
        VKeySwitch key(record, false);
        const int16_t answer = view->HandleKey(key);
        fHost.current = nullptr;
        return answer;
    }
    static std::string Mac(VFilteredTextEdit* view) {
        VText text;
        view->GetText(text, 0, -1);
        Str255 p = {0};
        text.ToPString(p, 255, kCharSetMac);
        return std::string(reinterpret_cast<char*>(p + 1), p[0]);
    }
    static VText MacText(const std::string& s) {
        VText text;
        text.SetFromBlock(reinterpret_cast<const uint8_t*>(s.data()), 0, int32_t(s.size()),
                          kCharSetMac, nullptr);
        return text;
    }
    static int32_t Caret(VFilteredTextEdit* view) {
        int32_t start = 0, end = 0;
        view->GetSelection(&start, &end);
        return start;
    }
    void TearDown() override {
        fViews.clear();
        TextEditInputTest::TearDown();
    }
    std::vector<std::unique_ptr<VFilteredTextEdit>> fViews;
};

TEST_F(FilteredViewTest, TheKeyScriptGivesTheClassicAreasTextCaretsAndAnswers) {
    VFilteredTextEdit* view = NewView(kScriptFilter);
    EXPECT_EQ("___-____", Mac(view));
    uint8_t report = 9;
    view->SetFilterData(&report);
    view->SetText(VText(), true);
    EXPECT_EQ(1, report);
    EXPECT_EQ(nullptr, view->GetFilterData());
    EXPECT_EQ(0, Caret(view));
    for (const ScriptKey& k : kScript) {
        SCOPED_TRACE(int(k.key));
        EXPECT_EQ(k.viewAnswer, Type(view, k.key));
        EXPECT_EQ(k.caret, Caret(view));
        EXPECT_EQ(k.caret, EntryFilterBlockOf(view->GetFilter())->lengthOrCaret);
    }
    EXPECT_EQ("555-1234", Mac(view));
    VText entered;
    EXPECT_EQ(7, view->GetEnteredText(entered));
    Str255 p = {0};
    entered.ToPString(p, 255, kCharSetMac);
    EXPECT_EQ("5551234", std::string(reinterpret_cast<char*>(p + 1), p[0]));
    (void)kScriptText;
}

TEST_F(FilteredViewTest, SetTextFillsTheTemplateWholeWhateverTheFlag) {
    VFilteredTextEdit* view = NewView("~A##-##");
    view->SetSelection(1, 2);
    view->SetText(MacText("ab1cdef"), true);
    EXPECT_EQ("AB-CD", Mac(view));
    EXPECT_EQ(0, Caret(view));
    // Without a template the text goes in as it is and the report is 0.
    VFilteredTextEdit* plain = NewView("&9");
    uint8_t report = 9;
    plain->SetFilterData(&report);
    plain->SetText(MacText("x1"), false);
    EXPECT_EQ("x1", Mac(plain));
    EXPECT_EQ(0, report);
}

TEST_F(FilteredViewTest, PasteIntoATemplateDoesNothingAndWithoutOneKeepsTheSet) {
    VFilteredTextEdit* view = NewView("###");
    const char kText[] = "ab12CD";
    kztextedit::PutClipboard(kFlavorMacText, kText, std::strlen(kText));
    view->Paste();
    EXPECT_EQ("___", Mac(view));
    // Under "~A" letters are kept without upper-casing, digits are not.
    VFilteredTextEdit* letters = NewView("~A");
    letters->Paste();
    EXPECT_EQ("CD", Mac(letters));
    VFilteredTextEdit* both = NewView("&a");
    both->Paste();
    EXPECT_EQ("abCD", Mac(both));
    EXPECT_TRUE(both->IsChanged());
}

TEST_F(FilteredViewTest, AtTheLengthLimitOnlyTheEditingKeysPass) {
    VFilteredTextEdit* view = NewView("&a");
    EntryFilterBlockOf(view->GetFilter())->lengthOrCaret = 3;
    view->SetText(MacText("abc"), false);
    view->SetSelection(3, 3);
    const int beeps = kzplat::Beeps();
    EXPECT_EQ(1, Type(view, 'd'));
    EXPECT_EQ(beeps + 1, kzplat::Beeps());
    EXPECT_EQ("abc", Mac(view));
    for (uint8_t key : {uint8_t(28), uint8_t(29), uint8_t(30), uint8_t(31)})
        EXPECT_EQ(0, Type(view, key)) << int(key);
    EXPECT_EQ(beeps + 1, kzplat::Beeps());
    view->SetSelection(3, 3);
    EXPECT_EQ(0, Type(view, 8));
    EXPECT_EQ("ab", Mac(view));
    EXPECT_EQ(1, Type(view, '1')); // outside the set: dropped
    EXPECT_EQ(beeps + 1, kzplat::Beeps());
}

TEST_F(FilteredViewTest, TheOwnFilterIsFreedAndReplaced) {
    VFilteredTextEdit* view = NewView("###");
    Handle first = view->GetOwnFilter();
    ASSERT_NE(nullptr, first);
    view->SetEntryFilter(PStr("&9"));
    EXPECT_EQ(EntryFilterState::kWithoutTemplate, GetEntryFilterState(view->GetOwnFilter()));
    view->SetEntryFilter(PStr(""));
    EXPECT_EQ(nullptr, view->GetOwnFilter());
    // Without a filter keys go to the engine unchanged.
    view->SetText(VText(), false);
    EXPECT_EQ(0, Type(view, 'q'));
    EXPECT_EQ("q", Mac(view));
}

} // namespace

// The byte before the caret decides, in the classic area and in the view alike: a refused key
// at the limit takes a dangling lead byte of a two-byte script away; at the text's start there
// is no byte before, and without the script support flag nothing is taken.
class TwoByteScriptScope {
public:
    explicit TwoByteScriptScope(bool support) : fKept(gRightToLeftScripts) {
        kzplat::SetTwoByteScript(true);
        KeyScript(smJapanese);
        gRightToLeftScripts = support ? 1 : 0;
    }
    ~TwoByteScriptScope() {
        gRightToLeftScripts = fKept;
        kzplat::SetTwoByteScript(false);
        KeyScript(smRoman);
    }
    TwoByteScriptScope(const TwoByteScriptScope&) = delete;
    TwoByteScriptScope& operator=(const TwoByteScriptScope&) = delete;

private:
    uint8_t fKept;
};

TEST(EntryFilterAreaTest, ARefusedKeyAtTheLimitTakesTheLeadByteBeforeTheCaretAway) {
    struct Row {
        const char* name;
        bool support;
        int32_t caret;
        const char* after;
    } rows[] = {
        {"lead byte before the caret", true, 3, "12"},
        {"caret at the start", true, 0, "12\x81"},
        {"a single byte before the caret", true, 2, "12\x81"},
        {"no script support", false, 3, "12\x81"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TwoByteScriptScope script(row.support);
        ClassicArea area("&9");
        Handle filter = area.filter;
        TEHandle record = area.record;
        EntryFilterBlockOf(filter)->lengthOrCaret = 3;
        ASSERT_NE(nullptr, record);
        TESetText("12\x81", 3, record);
        TESetSelect(row.caret, row.caret, record);
        const int beeps = kzplat::Beeps();
        EXPECT_FALSE(EntryFilterKey('4', 0, record, filter));
        EXPECT_EQ(beeps + 1, kzplat::Beeps());
        EXPECT_EQ(row.after, RecordText(record));
    }
}

TEST_F(FilteredViewTest, ARefusedKeyAtTheLimitTakesTheLeadByteBeforeTheCaretAway) {
    struct Row {
        const char* name;
        bool support;
        int32_t caret;
        int16_t answer;
        const char* after;
    } rows[] = {
        {"lead byte before the caret", true, 3, 0, "12\x81"},
        {"caret at the start", true, 0, 1, "12\x81"},
        {"no script support", false, 3, 1, "12\x81"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TwoByteScriptScope script(row.support);
        VFilteredTextEdit* view = NewView("&9");
        EntryFilterBlockOf(view->GetFilter())->lengthOrCaret = 3;
        view->SetText(MacText("12\x81"), false);
        view->SetSelection(row.caret, row.caret);
        const int beeps = kzplat::Beeps();
        EXPECT_EQ(row.answer, Type(view, '4'));
        EXPECT_EQ(beeps + 1, kzplat::Beeps());
        // The backspace the view sends goes to the text engine: the character before the caret
        // goes.
        const std::string expected = row.answer == 0 ? "12" : row.after;
        EXPECT_EQ(expected, Mac(view));
    }
}
