// The hierarchical list commands run from method lines through the syntax table and the
// dispatcher, over the real lists of the dialogs layer: the edge cases of item texts, references,
// sublists, selections and looks as rows of lines and the variables they leave; lists that are
// not live (freed or forged) refused with error 68; a sublist attached under an item of its own
// tree refused, so that freeing with sublists frees every list once and the memory in use comes
// back to what it was; lists to arrays and back.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "CommandLineRun.h"
#include "OperatorCells.h"
#include "PascalStrings.h"
#include "commands/HierarchicalListCommands.h"
#include "commands/ListServices.h"
#include "dialogs/HierLists.h"
#include "dialogs/ListCommandServices.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/helpers/StringHelpers.h"

namespace {

using K = ValueKind;
using kztest::LongCell;
using kztest::PStr;
using kztest::TextCell;
using kztest::UndefinedCell;

class HierarchicalListCommandsTest : public kztest::CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        InstallListCommandServices();
        // Every variable the lines write exists first, the texts as inline strings, so that
        // the memory in use changes only with the lists.
        for (const char* name : {"Top", "Sub", "Other", "Dup", "Forged", "r", "s", "e", "k", "i",
                                 "h", "d", "m", "w", "y", "o"})
            PutVariable(name, LongCell(0));
        for (const char* name : {"t", "x"})
            PutVariable(name, kztest::LiteralCell(""));
        // The syntax table is read by the first line.
        ListCommandServices().Free(NewList("Top"), false);
        EXPECT_EQ(kErrorNotAList, Line("List Row Count(Top)"));
        fBytesBefore = kzplat::ArenaBytesInUse();
    }
    void TearDown() override {
        for (HListRef l = gHListChain; l; l = gHListChain)
            HListDispose(l);
        RemoveListCommandServices();
        kzplat::SetTwoByteScript(false);
        InitTwoByteTextFlag();
        CommandLineTest::TearDown();
    }

    // A new list in variable `name`, its texts cut to the length.
    int32_t NewList(const char* name, int16_t maxText = kCommandListTextLength) {
        const int32_t list = ListCommandServices().NewList(maxText);
        PutVariable(name, LongCell(list));
        return list;
    }
    int16_t Line(const std::string& text) { return Run(text, UndefinedCell()).error; }
    int32_t LongOf(const std::string& text) {
        const kztest::LineOutcome out = Run(text, LongCell(-99));
        EXPECT_EQ(0, out.error) << text;
        return out.result.uValue.fLongint;
    }
    void Lines(const std::vector<std::string>& lines) {
        for (const std::string& l : lines)
            ASSERT_EQ(0, Line(l)) << l;
    }
    ValueCell Variable(const char* name) {
        ValueCell cell{};
        GetVariableValueByName(1, PStr(name), &cell);
        return cell;
    }
    int32_t LongVariable(const char* name) { return ValueToLong(Variable(name)); }
    std::string TextVariable(const char* name) {
        uint8_t text[256] = {0};
        ValueToString255(Variable(name), text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    std::vector<int32_t> LongElements(const char* name) {
        const ValueCell cell = Variable(name);
        std::vector<int32_t> values;
        for (int32_t i = 1; i <= GetArraySize(cell); ++i)
            values.push_back(GetNumberArrayElement(cell, i));
        return values;
    }
    // The memory in use is what it was before the lists, the texts read put back to empty.
    void ExpectMemoryAsBefore() {
        for (const char* name : {"t", "x"})
            PutVariable(name, kztest::LiteralCell(""));
        EXPECT_EQ(fBytesBefore, kzplat::ArenaBytesInUse());
    }
    size_t fBytesBefore = 0;
};

TEST_F(HierarchicalListCommandsTest, ItemTextsAreCutToTheListsLengthWithoutHalfACharacter) {
    struct Row {
        bool twoByte;
        std::string text;
        size_t expected;
    } rows[] = {
        {false, std::string(30, 'a'), 20},
        {true, std::string(19, 'a') + "\x88\x9F" + std::string(9, 'b'), 19},
        {true, std::string(18, 'a') + "\x88\x9F" + std::string(10, 'b'), 20},
    };
    for (const Row& row : rows) {
        kzplat::SetTwoByteScript(row.twoByte);
        InitTwoByteTextFlag();
        NewList("Top", 20);
        PutVariable("v", TextCell(row.text));
        Lines({"Append List Item(Top;v;7)", "Read List Item(Top;1;r;x)"});
        EXPECT_EQ(7, LongVariable("r"));
        EXPECT_EQ(row.text.substr(0, row.expected), TextVariable("x")) << row.text;
        Lines({"Free List(Top)"});
    }
}

// A list "Top" of three top-level items (references 1 to 3) whose second holds the collapsed
// sublist "Sub" of three items (references 21 to 23).
class TreeTest : public HierarchicalListCommandsTest {
protected:
    void SetUp() override {
        HierarchicalListCommandsTest::SetUp();
        list = NewList("Top");
        sublist = NewList("Sub");
        Lines({"Append List Item(Sub;\"s1\";21)", "Append List Item(Sub;\"s2\";22)",
               "Append List Item(Sub;\"s3\";23)", "Append List Item(Top;\"one\";1)",
               "Append List Item(Top;\"two\";2;Sub;0)", "Append List Item(Top;\"three\";3)"});
    }
    int32_t list = 0;
    int32_t sublist = 0;
};

TEST_F(TreeTest, RowsCountsAndReferencesGiveTheirEdgeResults) {
    // Visible rows: the sublist is collapsed. With `*` every item at all levels.
    EXPECT_EQ(3, LongOf("List Row Count(Top)"));
    EXPECT_EQ(6, LongOf("List Row Count(Top;*)"));
    // Reference 0 addresses the last top-level item.
    Lines({"Change List Item(Top;0;\"last\";30)", "Read List Item(Top;3;r;t)"});
    EXPECT_EQ(30, LongVariable("r"));
    EXPECT_EQ("last", TextVariable("t"));
    // The parent of a sublist's item, and of a top-level one.
    EXPECT_EQ(2, LongOf("List Item Parent(Top;22)"));
    EXPECT_EQ(0, LongOf("List Item Parent(Top;1)"));
    // Reading the second row gives its sublist and its expanded state.
    Lines({"Read List Item(Top;2;r;t;s;e)"});
    EXPECT_EQ(sublist, LongVariable("s"));
    EXPECT_EQ(0, LongVariable("e"));
    // An item's properties.
    Lines({"Set List Item Properties(Top;30;0;2;77;255)",
           "Read List Item Properties(Top;30;e;y;i;o)"});
    EXPECT_EQ(0, LongVariable("e"));
    EXPECT_EQ(2, LongVariable("y"));
    EXPECT_EQ(77, LongVariable("i"));
    EXPECT_EQ(255, LongVariable("o"));
}

TEST_F(TreeTest, APositionInACollapsedSublistExpandsItsAncestorsAndKeepsTheSelection) {
    Lines({"Select List Position(Top;1)"});
    EXPECT_EQ(1, LongOf("Selected List Item(Top)"));
    // Row 1 "one", row 2 "two", then its children s1, s2, s3.
    EXPECT_EQ(4, LongOf("List Item Position(Top;22)"));
    EXPECT_EQ(1, LongOf("Selected List Item(Top)"));
    EXPECT_EQ(6, LongOf("List Row Count(Top)"));
    EXPECT_EQ(0, LongOf("List Item Position(Top;99)"));
}

TEST_F(TreeTest, TheSelectionArrayWithoutMultipleSelectionHoldsTheCurrentRowOnly) {
    PutVariable("a", UndefinedCell());
    EXPECT_EQ(0, LongOf("Selected List Item(Top;a)"));
    EXPECT_EQ(std::vector<int32_t>{}, LongElements("a"));
    Lines({"Select List Position(Top;3)"});
    EXPECT_EQ(3, LongOf("Selected List Item(Top;a)"));
    EXPECT_EQ(std::vector<int32_t>{3}, LongElements("a"));
    EXPECT_EQ(3, LongOf("Selected List Item(Top;a;*)"));
    EXPECT_EQ(std::vector<int32_t>{3}, LongElements("a"));
    EXPECT_EQ(3, LongOf("Selected List Item(Top;*)"));
}

TEST_F(TreeTest, MultipleSelectionsArePlacedAndReadBackByPositionAndByReference) {
    ValueCell rows{};
    ASSERT_TRUE(InitEmptyLongArray(rows));
    for (int32_t n : {1, 3})
        ASSERT_TRUE(AppendNumberArrayElement(rows, n));
    PutVariable("p", rows);
    PutVariable("a", UndefinedCell());
    Lines({"Set List Properties(Top;0;0;0;0;1)", "Select List Position(Top;1;p)"});
    EXPECT_EQ(1, LongOf("Selected List Item(Top;a)"));
    EXPECT_EQ((std::vector<int32_t>{1, 3}), LongElements("a"));
    EXPECT_EQ(1, LongOf("Selected List Item(Top;a;*)"));
    EXPECT_EQ((std::vector<int32_t>{1, 3}), LongElements("a"));
    // By reference: the sublist's item is shown, its ancestor expanded.
    ValueCell references{};
    ASSERT_TRUE(InitEmptyLongArray(references));
    for (int32_t n : {22, 3})
        ASSERT_TRUE(AppendNumberArrayElement(references, n));
    PutVariable("q", references);
    Lines({"Select List Reference(Top;22;q)"});
    EXPECT_EQ(6, LongOf("List Row Count(Top)"));
    // Each reference is selected in turn: the last one ends current.
    EXPECT_EQ(3, LongOf("Selected List Item(Top;*)"));
    EXPECT_EQ((std::vector<int32_t>{4, 6}), [&] {
        LongOf("Selected List Item(Top;a)");
        return LongElements("a");
    }());
    // Without an array, multiple selection is left: the current row alone.
    Lines({"Select List Position(Top;2)"});
    EXPECT_EQ(2, LongOf("Selected List Item(Top;a)"));
    EXPECT_EQ(std::vector<int32_t>{2}, LongElements("a"));
    // A variable whose list is live is written back as it was.
    EXPECT_EQ(0, Line("Redraw List(Top)"));
    EXPECT_EQ(list, LongVariable("Top"));
}

TEST_F(TreeTest, LookTwoWithoutAnIconTakesThePlusMinusIcon) {
    Lines({"Set List Properties(Top;2)", "Read List Properties(Top;k;i;h;d;m;w)"});
    EXPECT_EQ(2, LongVariable("k"));
    EXPECT_EQ(kPlusMinusLookIcon, LongVariable("i"));
    Lines({"Set List Properties(Top;1)", "Read List Properties(Top;k;i)"});
    EXPECT_EQ(1, LongVariable("k"));
    EXPECT_EQ(kTriangleLookIcon, LongVariable("i"));
    Lines({"Set List Properties(Top;0;500;18;1;1;1)", "Read List Properties(Top;k;i;h;d;m;w)"});
    EXPECT_EQ(1, LongVariable("k"));
    EXPECT_EQ(500, LongVariable("i"));
    EXPECT_EQ(18, LongVariable("h"));
    EXPECT_EQ(1, LongVariable("d"));
    EXPECT_EQ(1, LongVariable("m"));
    EXPECT_EQ(1, LongVariable("w"));
}

TEST_F(TreeTest, DeletingWithTwoParametersKeepsTheSublistAndWithThreeFreesIt) {
    Lines({"Delete List Item(Top;2)"});
    EXPECT_TRUE(ListCommandServices().IsLive(sublist));
    EXPECT_EQ(2, LongOf("List Row Count(Top;*)"));
    Lines({"Append List Item(Top;\"again\";4;Sub;1)", "Delete List Item(Top;4;*)"});
    EXPECT_FALSE(ListCommandServices().IsLive(sublist));
    EXPECT_EQ(kErrorNotAList, Line("List Row Count(Sub)"));
}

TEST_F(TreeTest, AListThatIsNotLiveIsRefused) {
    Lines({"Free List(Top;*)"});
    EXPECT_FALSE(ListCommandServices().IsLive(sublist));
    PutVariable("Forged", LongCell(12345));
    for (const char* line : {"List Row Count(Top)", "Append List Item(Top;\"x\";1)",
                             "List Row Count(Forged)", "Copy List(Forged)"})
        EXPECT_EQ(kErrorNotAList, Line(line)) << line;
    // Reading an item of a list that is not live does nothing.
    PutVariable("r", LongCell(5));
    EXPECT_EQ(0, Line("Read List Item(Forged;1;r)"));
    EXPECT_EQ(5, LongVariable("r"));
    ExpectMemoryAsBefore();
}

TEST_F(TreeTest, ASublistUnderAnItemOfItsOwnTreeIsRefusedAndEveryListIsFreedOnce) {
    // The list under its own item, under an item of its sublist, and the sublist under an item
    // of its own: each would make the tree hold itself.
    Lines({"Append List Item(Top;\"self\";5;Top;1)", "Change List Item(Top;1;\"one\";1;Top;1)",
           "Insert List Item(Top;22;\"in\";6;Top;1)", "Change List Item(Top;21;\"s1\";21;Sub;1)"});
    Lines({"Read List Item(Top;4;r;t;s)"});
    EXPECT_EQ(5, LongVariable("r"));
    EXPECT_EQ(0, LongVariable("s"));
    Lines({"Read List Item(Top;1;r;t;s)"});
    EXPECT_EQ(0, LongVariable("s"));
    EXPECT_EQ(8, LongOf("List Row Count(Top;*)"));
    // A second list holding the sublist too: freeing the list with its sublists frees it once.
    NewList("Other");
    Lines({"Append List Item(Other;\"m\";1;Sub;0)", "Free List(Top;*)"});
    EXPECT_FALSE(ListCommandServices().IsLive(sublist));
    Lines({"Free List(Other;*)"});
    ExpectMemoryAsBefore();
}

TEST_F(TreeTest, CopiesAndSortsKeepTheirItems) {
    const int32_t copy = LongOf("Copy List(Top)");
    PutVariable("Dup", LongCell(copy));
    EXPECT_EQ(6, LongOf("List Row Count(Dup;*)"));
    Lines({"Sort List(Dup;<)", "Read List Item(Dup;1;r;t)"});
    EXPECT_EQ("two", TextVariable("t"));
    Lines({"Sort List(Dup)", "Read List Item(Dup;1;r;t)"});
    EXPECT_EQ("one", TextVariable("t"));
    // The copy's second item holds the sublist's items as children of its own: a list attached
    // in their place takes over, and they go with nothing left behind.
    NewList("Other");
    Lines({"Append List Item(Other;\"o\";9)", "Change List Item(Dup;2;\"two\";2;Other;1)"});
    EXPECT_EQ(4, LongOf("List Row Count(Dup;*)"));
    Lines({"Free List(Other)"});
    Lines({"Free List(Dup)", "Free List(Top;*)"});
    ExpectMemoryAsBefore();
}

TEST_F(HierarchicalListCommandsTest, ArraysMakeAListAndTheListGivesThemBack) {
    NewList("Top");
    ValueCell texts{}, numbers{};
    ASSERT_TRUE(InitEmptyTextArray(texts));
    ASSERT_TRUE(InitEmptyLongArray(numbers));
    for (const char* t : {"a", "b", "c"})
        ASSERT_TRUE(AppendTextArrayElement(texts, PStr(t)));
    for (int32_t n : {10, 20, 30})
        ASSERT_TRUE(AppendNumberArrayElement(numbers, n));
    PutVariable("t", texts);
    PutVariable("n", numbers);
    Lines({"List From Arrays(t;Top;n)"});
    EXPECT_EQ(1, LongVariable("OK"));
    EXPECT_EQ(3, LongOf("List Row Count(Top)"));
    Lines({"Arrays From List(Top;u;m)"});
    EXPECT_EQ((std::vector<int32_t>{10, 20, 30}), LongElements("m"));
    Lines({"Read List Item(Top;2;r;x)"});
    EXPECT_EQ("b", TextVariable("x"));
    Lines({"List From Arrays(t;Top)", "Arrays From List(Top;u;m)"});
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), LongElements("m"));
    Lines({"Free List(Top)"});
}

} // namespace
