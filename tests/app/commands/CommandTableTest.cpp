// The table of the built-in commands knows exactly the language's 424 command numbers, each
// once with the theme that implements it, and the 16 internal operations; no other number.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "commands/CommandTable.h"

namespace {

using T = CommandTheme;

// The text form keeps a row readable: single numbers and inclusive ranges written "a to b",
// separated by commas. Numbers() expands it, so a row must keep to that form.
struct ThemeNumbers {
    CommandTheme theme;
    const char* numbers; // "1 to 4, 26 to 28"
};

// Written from the list of commands by theme, independently of the table's ranges.
const ThemeNumbers kExpected[] = {
    {T::kInsideDispatcher, "33, 34, 40, 82, 100, 102, 151, 156 to 158, 175, 178, 179, 181, 182, "
                           "214, 215, 250, 251, 254, 264 to 270, 294, 375, 388 to 390, 392, 402, "
                           "433, 434, 440, 452, 458, 492, 494, 539, 616, 621, 712, 713, 826, 910"},
    {T::kArrayDeclarations, "218 to 224, 279, 280"},
    {T::kArrayElements, "227, 228, 274, 911"},
    {T::kArrayCopySort, "226, 229"},
    {T::kVariablesPointers, "89, 259, 295, 304, 308, 315, 635"},
    {T::kDeclarations, "282 to 286, 293, 301, 305 to 307, 352, 354, 604"},
    {T::kArraySearchSort, "230, 718, 907"},
    {T::kMethodHooks, "155, 171, 190, 704, 705"},
    {T::kTableFieldInfo, "83, 252, 253, 255 to 258, 394, 714, 716, 803, 804"},
    {T::kRelationsExecution, "29 to 32, 112, 113, 191, 328, 346, 347, 708, 899, 919, 920"},
    {T::kFieldStatistics, "1 to 4, 26 to 28"},
    {T::kNumbers, "8, 9, 17 to 22, 94, 95, 98, 99, 623"},
    {T::kTexts, "10 to 12, 15, 16, 90, 91, 180, 231 to 234, 360"},
    {T::kCaseConversion, "13, 14"},
    {T::kDates, "23 to 25, 114, 393"},
    {T::kPrinters, "785, 787 to 789"},
    {T::kAlertDialogs, "41, 162, 163"},
    {T::kMessageOutput, "88, 153, 154, 161"},
    {T::kFormObjectProperties,
     "93, 164 to 166, 192 to 194, 206, 235 to 238, 271, 603, 628, 706, 707, 894"},
    {T::kFormObjectGeometry, "663, 664, 717, 898"},
    {T::kTextSelection, "209, 210, 247 to 249, 607, 608, 627, 837, 844"},
    {T::kEnvironment, "152, 187, 188, 365, 367, 493, 812"},
    {T::kVolumesFolders, "471 to 476"},
    {T::kDocumentProperties, "477 to 482, 528 to 531"},
    {T::kDocumentMoving, "540, 541, 922"},
    {T::kHierarchicalLists, "287, 288, 376 to 387, 391, 624 to 626, 629 to 633"},
    {T::kListBoxes, "829 to 836, 841, 842, 912 to 917, 971"},
    {T::kRunningForm, "38, 174, 276, 278, 645, 655, 843, 870, 891 to 893, 897, 900, 904, 906"},
    {T::kUsersGroupsPlugins, "186, 609 to 615, 638, 845 to 847"},
    {T::kDocuments, "159, 905"},
    {T::kClipboard, "400, 401, 403, 521 to 524"},
    {T::kRecordsSetsForms, "201, 273, 561, 807 to 810, 902"},
    {T::kProcessesSerialPorts, "298, 329, 366, 880, 881, 909"},
    {T::kWindowReferences, "213, 435, 436, 442, 445 to 450, 827"},
    {T::kWindowGeometry, "160, 443, 444, 453, 454, 456, 890"},
    {T::kPopUpMenus, "542"},
    {T::kScreens, "437 to 439, 441, 537"},
    {T::kKeyboardMouseEvents, "459, 465 to 469, 543 to 547, 562, 563"},
    {T::kFonts, "460 to 464"},
    {T::kResourceFiles, "496 to 500"},
    {T::kResourcesPictures, "356, 457, 501 to 517, 538"},
    {T::kFoldersPaths, "485 to 487, 489 to 491, 527"},
    {T::kPictureLibrarySystem, "470, 483, 484, 488, 564, 565, 928"},
    {T::kCompressedBlobs, "534 to 536"},
    {T::kBlobBytes, "548 to 555, 558 to 560, 605, 606"},
    {T::kBlobRecords, "532, 533, 556, 557"},
    {T::kDocumentsBlobs, "525, 526"},
    {T::kPictureDocuments, "355, 357 to 359"},
    {T::kSound, "290"},
};

// Expands a row's text into its numbers: "1 to 4, 26 to 28" gives 1, 2, 3, 4, 26, 27 and 28. A
// number that comes twice within the row fails the expectation on the insert; the set itself would
// hide it.
std::set<int32_t> Numbers(const char* text) {
    std::set<int32_t> out;
    // The second group is optional and tried greedily, so "156 to 158" is one match with both ends
    // and not two single numbers. The commas and spaces between matches are skipped.
    const std::regex item(R"((\d+)(?: to (\d+))?)");
    const std::string s(text);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), item); it != std::sregex_iterator();
         ++it) {
        const int32_t first = std::stoi((*it)[1]);
        // A single number is the range from itself to itself, so one loop serves both forms.
        const int32_t last = (*it)[2].matched ? std::stoi((*it)[2]) : first;
        for (int32_t n = first; n <= last; ++n)
            EXPECT_TRUE(out.insert(n).second) << n;
    }
    return out;
}

// Turns the rows around into a map from number to theme. A number claimed by two themes keeps the
// first one and is reported here; a repeat within one row is already reported by Numbers().
std::map<int32_t, CommandTheme> ExpectedOwners() {
    std::map<int32_t, CommandTheme> owners;
    for (const ThemeNumbers& row : kExpected)
        for (int32_t n : Numbers(row.numbers))
            EXPECT_TRUE(owners.emplace(n, row.theme).second) << "number listed twice: " << n;
    return owners;
}

// The check returns 0 when the table's rules hold; otherwise the failure message prints the place
// it stored in `where`, or -1 if it stored none.
TEST(CommandTable, ItsRulesHold) {
    int32_t where = -1;
    EXPECT_EQ(0, CheckCommandTable(&where)) << "at " << where;
}

// Compares in both directions: a number in the list must have exactly its theme, and a number
// absent from the list must have kNone. A command missing from the table and one too many in it
// therefore both fail.
TEST(CommandTable, KnowsExactlyTheCommandsWithTheirThemes) {
    const std::map<int32_t, CommandTheme> owners = ExpectedOwners();
    // Checked first and fatally: if the written list has not kCommandCount numbers, the
    // comparisons below would blame the table for an error of the list.
    ASSERT_EQ(size_t(kCommandCount), owners.size());
    int32_t registered = 0;
    // The range starts below zero and takes in the base itself, which must not count as an
    // internal operation either.
    for (int32_t n = -1; n <= kInternalOperationBase; ++n) {
        const auto it = owners.find(n);
        const CommandTheme expected = it == owners.end() ? T::kNone : it->second;
        EXPECT_EQ(int(expected), int(CommandOwner(n))) << "command " << n;
        EXPECT_FALSE(IsInternalOperation(n)) << n;
        if (CommandOwner(n) != T::kNone) ++registered;
    }
    EXPECT_EQ(kCommandCount, registered);
}

// Collects the owners of the command numbers and then walks the enumeration, which needs the
// themes' values to run without gaps from kNone to kInternalOperations. Both ends are left out:
// kNone owns nothing and the internal operations have numbers beyond the commands'.
TEST(CommandTable, EveryThemeOwnsSomeCommand) {
    std::set<int> themes;
    for (int32_t n = 0; n <= kLastCommandNumber; ++n)
        themes.insert(int(CommandOwner(n)));
    for (int t = int(T::kNone) + 1; t < int(T::kInternalOperations); ++t)
        EXPECT_TRUE(themes.count(t)) << "theme " << t;
}

// Scans well past the last operation, so that a stray number up to 4000 is found too. The owner
// and IsInternalOperation() must agree on each number of the scan.
TEST(CommandTable, KnowsTheInternalOperations) {
    std::set<int32_t> operations;
    for (int32_t n = kInternalOperationBase; n <= 4000; ++n) {
        if (IsInternalOperation(n)) {
            operations.insert(n);
            EXPECT_EQ(int(T::kInternalOperations), int(CommandOwner(n))) << n;
        } else {
            EXPECT_EQ(int(T::kNone), int(CommandOwner(n))) << n;
        }
    }
    std::set<int32_t> expected;
    // 2049 to 2062 are 14 numbers; with 2064 and 2065 that makes 16. 2063 is a gap and must stay
    // unknown.
    for (int32_t n = 2049; n <= 2062; ++n)
        expected.insert(n);
    expected.insert(2064);
    expected.insert(2065);
    EXPECT_EQ(expected, operations);
    EXPECT_EQ(size_t(kInternalOperationCount), operations.size());
}

// The internal operations are in place; every command's slot is empty until its theme fills it.
// The themes whose code has filled every slot of theirs.
const CommandTheme kFilledThemes[] = {
    CommandTheme::kArrayDeclarations,
    CommandTheme::kArrayElements,
    CommandTheme::kArrayCopySort,
    CommandTheme::kNumbers,
    CommandTheme::kDates,
    CommandTheme::kTexts,
    CommandTheme::kCaseConversion,
    CommandTheme::kVariablesPointers,
    CommandTheme::kDeclarations,
    CommandTheme::kArraySearchSort,
    CommandTheme::kBlobBytes,
    CommandTheme::kBlobRecords,
    CommandTheme::kDocumentsBlobs,
    CommandTheme::kCompressedBlobs,
    CommandTheme::kUsersGroupsPlugins,
    CommandTheme::kHierarchicalLists,
    CommandTheme::kFieldStatistics,
    CommandTheme::kClipboard,
    CommandTheme::kRecordsSetsForms,
    CommandTheme::kInsideDispatcher,
    CommandTheme::kTableFieldInfo,
    CommandTheme::kRelationsExecution,
    CommandTheme::kMethodHooks,
    CommandTheme::kDocuments,
    CommandTheme::kRunningForm,
    CommandTheme::kAlertDialogs,
    CommandTheme::kTextSelection,
    CommandTheme::kFormObjectProperties,
    CommandTheme::kDocumentProperties,
    CommandTheme::kWindowReferences,
    CommandTheme::kVolumesFolders,
    CommandTheme::kFoldersPaths,
    CommandTheme::kResourceFiles,
    CommandTheme::kResourcesPictures,
    CommandTheme::kMessageOutput,
};

// kNone is not in the list, so a number without a command counts as unfilled and its slot is
// expected to be null.
bool ThemeFilled(CommandTheme theme) {
    return std::find(std::begin(kFilledThemes), std::end(kFilledThemes), theme) !=
           std::end(kFilledThemes);
}


// Works both ways: a theme listed in kFilledThemes with one null slot fails, and so does a slot
// filled for a theme that is not listed. Whoever implements a further theme has to add it to the
// list.
TEST(CommandTable, EverySlotIsEmptyUntilItsThemeFillsIt) {
    for (int32_t n = -5; n <= 4000; ++n) {
        const bool filled =
            IsInternalOperation(n) || ThemeFilled(CommandOwner(n));
        EXPECT_EQ(filled, CommandImplementation(n) != nullptr) << n;
    }
    // These numbers belong to the variables and pointers, the declarations and the array search
    // themes. Naming them directly keeps the check independent of CommandOwner() and of
    // kFilledThemes.
    for (int32_t n : {89, 230, 259, 282, 293, 295, 304, 308, 315, 354, 604, 635, 718, 907})
        EXPECT_NE(nullptr, CommandImplementation(n)) << n;
}

// Serves by its address alone: the tests put it in a slot and compare pointers, and never call it.
void Stand(CommandCall*) {}

// The numbers sit at the edges: 0 below the first command, 5 a hole among the commands, 972 just
// past the last, 2063 the hole among the operations and 2066 just past them. A refused replacement
// returns null and leaves the slot null.
TEST(CommandTable, OnlyARegisteredNumberTakesAnImplementation) {
    for (int32_t n : {0, 5, 972, 2048, 2063, 2066, 3000, -100}) {
        EXPECT_EQ(nullptr, ReplaceCommandImplementation(n, Stand)) << n;
        EXPECT_EQ(nullptr, CommandImplementation(n)) << n;
    }
    // First and last number of the commands and of the operations. 971 belongs to a theme not yet
    // filled, so its own implementation is null and an empty slot is exercised as well.
    for (int32_t n : {1, 971, 2049, 2065}) {
        const CommandProc own = CommandImplementation(n);
        EXPECT_EQ(own, ReplaceCommandImplementation(n, Stand)) << n;
        EXPECT_EQ(&Stand, CommandImplementation(n)) << n;
        // The replacement hands back what it displaced, and this call restores the slot. The table
        // is shared by the tests of the process, so a slot left replaced would upset those that
        // expect the table's own state.
        EXPECT_EQ(&Stand, ReplaceCommandImplementation(n, own)) << n;
        EXPECT_EQ(own, CommandImplementation(n)) << n;
    }
}

// The first expectation holds only if no earlier test in the same process left a replacement
// behind. After that, one command and one operation are replaced in turn, and the reset must bring
// back the very pointer that was there.
TEST(CommandTable, TheResetPutsBackTheTablesOwnImplementations) {
    EXPECT_TRUE(AreCommandImplementationsAtStart());
    for (int32_t n : {1, 2065}) {
        const CommandProc own = CommandImplementation(n);
        ReplaceCommandImplementation(n, Stand);
        EXPECT_FALSE(AreCommandImplementationsAtStart()) << n;
        ResetCommandImplementations();
        EXPECT_TRUE(AreCommandImplementationsAtStart()) << n;
        EXPECT_EQ(own, CommandImplementation(n)) << n;
    }
}

} // namespace
