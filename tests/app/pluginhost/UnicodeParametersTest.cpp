// A command call into a module of the newer generation: its string and text parameters arrive
// as Unistrings by reference, what the routine leaves in them comes back into the blocks, and
// characters the routine points to on its own are never read.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "PluginFolderFixture.h"
#include "language/ValueCells.h"
#include "pluginhost/NewerHostObjects.h"
#include "pluginhost/RoutineCalls.h"
#include "toolbox/core/ValueCell.h"

namespace {

// Takes the length from the handle itself and ignores fSize, so the tests check fSize separately.
// A null handle reads as an empty string.
std::string HandleText(const PA_Text& text) {
    Handle h = reinterpret_cast<Handle>(text.fHandle);
    return h ? std::string(*h, *h + GetHandleSize(h)) : std::string();
}

// The handle holds the bare characters with no terminator, and its size and fSize start out equal.
// fSize has 16 bits, so characters must stay below 32768. The caller owns the handle and disposes
// of it.
PA_Text NewText(const std::string& characters) {
    Handle h = NewHandle(static_cast<Size>(characters.size()));
    std::memcpy(*h, characters.data(), characters.size());
    return PA_Text{static_cast<int16_t>(characters.size()), reinterpret_cast<PA_Handle>(h)};
}

class UnicodeParameters : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the plug-in folder is set up anew each time.
    // The tests assert that one plug-in is loaded before they call into it.
    kztest::PluginFolderFixture fPlugins{"kzunicodeparams", KZ_UNICODE_PARAMS_PLUGIN_BUNDLE,
                                         "UnicodeParamsPlugin"};
};

TEST_F(UnicodeParameters, TextAndStringCrossAsUnistringsAndComeBackChanged) {
    ASSERT_EQ(fPlugins.Loaded(), 1);
    // é is 0x8E in the Mac set, É 0x83.
    PA_Text text = NewText("caf\x8E au lait");
    // A Pascal string: the length byte 5, then the characters. The full 256 bytes leave room for
    // the longest string that a length byte can describe.
    uint8_t string[256] = {5, 'h', 'e', 'l', 'l', 'o'};
    void* blocks[] = {&text, string};
    intptr_t result = 0;
    CallRoutineWithBlocks(1, blocks, 2, &result);
    // The routine packs both lengths it saw into one number: 12 characters of text times 1000,
    // plus 5 of string, gives 12005. A wrong length in either parameter therefore shows.
    EXPECT_EQ(result, 12 * 1000 + 5);
    EXPECT_EQ(HandleText(text), "CAF\x83 AU LAIT");
    EXPECT_EQ(+text.fSize, 12);
    // The string comes back shorter than it went in, so the length byte has to be rewritten along
    // with the characters; a stale 5 would fail here.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(string + 1), string[0]), "he");
    // Every Unistring made for the call is gone with it.
    EXPECT_EQ(newerhost::LiveUnistringCount(), 0);
    // The handle is taken from the block after the call, not kept from before it, so this holds
    // even if the call put another handle there.
    DisposeHandle(reinterpret_cast<Handle>(text.fHandle));
}

// Routine 2 must leave the caller's text as it was, both characters and size, and leave no
// Unistring live behind it.
TEST_F(UnicodeParameters, CharactersTheRoutinePointsToOnItsOwnAreNeverRead) {
    ASSERT_EQ(fPlugins.Loaded(), 1);
    PA_Text text = NewText("kept");
    void* blocks[] = {&text};
    intptr_t result = 0;
    CallRoutineWithBlocks(2, blocks, 1, &result);
    EXPECT_EQ(HandleText(text), "kept");
    EXPECT_EQ(+text.fSize, 4);
    EXPECT_EQ(newerhost::LiveUnistringCount(), 0);
    DisposeHandle(reinterpret_cast<Handle>(text.fHandle));
}

TEST_F(UnicodeParameters, ATextResultComesBackIntoTheHostsBuffer) {
    ASSERT_EQ(fPlugins.Loaded(), 1);
    PA_Text buffer = NewText("old");
    // For a text result the result slot goes in holding the address of the host's buffer. The same
    // address must come out, with the new text stored through it.
    intptr_t result = reinterpret_cast<intptr_t>(&buffer);
    CallRoutineWithBlocks(3, nullptr, 0, &result);
    EXPECT_EQ(result, reinterpret_cast<intptr_t>(&buffer));
    // The routine left its result empty.
    EXPECT_EQ(HandleText(buffer), "");
    EXPECT_EQ(+buffer.fSize, 0);
    EXPECT_EQ(newerhost::LiveUnistringCount(), 0);
    DisposeHandle(reinterpret_cast<Handle>(buffer.fHandle));
}

// Texts, string fields and strings cross a variable parameter as kind 33 and come back in their
// own kinds; other kinds cross as before.
TEST_F(UnicodeParameters, TextVariablesCrossAsKind33AndComeBackInTheirOwnKind) {
    ASSERT_EQ(fPlugins.Loaded(), 1);
    ValueCell text{};
    text.fType = ValueKind::kText;
    Handle h = NewHandle(3);
    std::memcpy(*h, "abc", 3);
    text.uValue.fText.fHandle.set(h);
    text.uValue.fText.fSize = 3;
    ValueCell field{};
    field.fType = ValueKind::kStringField;
    // Four bytes are copied, the length byte 3 and three characters. The zeroed cell supplies the
    // rest.
    std::memcpy(field.uValue.fStringField.fString, "\x03xyz", 4);
    ValueCell string{};
    string.fType = ValueKind::kString;
    // A string cell carries its length twice, in fSize and in the length byte at the start of
    // fString, and both are set to 2 here.
    string.uValue.fString.fSize = 2;
    std::memcpy(string.uValue.fString.fString, "\x02pq", 3);
    ValueCell longint{};
    longint.fType = ValueKind::kLongint;
    longint.uValue.fLongint = 12;

    struct Row {
        ValueCell* cell;
        intptr_t kind;
        std::string after;
    };
    for (const Row& row : {Row{&text, 33, "ABC"}, Row{&field, 33, "XYZ"}, Row{&string, 33, "PQ"},
                           Row{&longint, 9, ""}}) {
        void* blocks[] = {row.cell};
        intptr_t result = 0;
        // Routine 4 answers the kind it was handed, so the result shows how the cell looked on the
        // plug-in's side, while the checks after the loop show what it became on the way back.
        CallRoutineWithBlocks(4, blocks, 1, &result);
        EXPECT_EQ(result, row.kind);
        EXPECT_EQ(newerhost::LiveUnistringCount(), 0);
    }
    EXPECT_EQ(text.fType, ValueKind::kText);
    // Read from the cell again, since the call may have replaced the handle h that went in.
    Handle back = text.uValue.fText.fHandle.get();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(*back, *back + text.uValue.fText.fSize), "ABC");
    EXPECT_EQ(field.fType, ValueKind::kStringField);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field.uValue.fStringField.fString + 1), 3),
              "XYZ");
    EXPECT_EQ(string.fType, ValueKind::kString);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(string.uValue.fString.fString + 1),
                          string.uValue.fString.fString[0]),
              "PQ");
    EXPECT_EQ(longint.fType, ValueKind::kLongint);
    EXPECT_EQ(+longint.uValue.fLongint, 12);
    DisposeHandle(back);
}

// Builds a text array: one handle of CellText records, each owning a handle of its own for the
// characters. *data is dereferenced again after each NewHandle, because an allocation may move an
// unlocked block.
ValueCell TextArray(const std::vector<std::string>& elements) {
    ValueCell cell{};
    cell.fType = ValueKind::kArrayText;
    Handle data = NewHandleClear(Size(elements.size() * sizeof(CellText)));
    for (size_t i = 0; i < elements.size(); ++i) {
        CellText text{};
        Handle h = NewHandle(Size(elements[i].size()));
        std::memcpy(*h, elements[i].data(), elements[i].size());
        text.fSize = int16_t(elements[i].size());
        text.fHandle.set(h);
        std::memcpy(*data + i * sizeof text, &text, sizeof text);
    }
    // Holds the highest index, not the count: three elements give 2, and an empty list would give
    // -1.
    cell.uValue.fArray.fNbElements = int32_t(elements.size()) - 1;
    cell.uValue.fArray.fData.set(data);
    return cell;
}

// Goes by the record's fSize rather than the handle's size. The index is not checked, so callers
// first assert fNbElements.
std::string TextElement(const ValueCell& cell, int32_t i) {
    CellText text;
    std::memcpy(&text, *cell.uValue.fArray.fData.get() + i * sizeof text, sizeof text);
    Handle h = text.fHandle.get();
    return h ? std::string(*h, *h + text.fSize) : std::string();
}

// Layout: a two-byte slot width, then slots of that width, each a length byte and its characters.
// With width 6 a slot holds at most 5 characters, three elements take 2 + 3 * 6 = 20 bytes, and
// element 2 starts at byte 14. The caller must choose a width that fits the longest element.
ValueCell StringArray(int16_t width, const std::vector<std::string>& elements) {
    ValueCell cell{};
    cell.fType = ValueKind::kArrayString;
    Handle data = NewHandleClear(Size(2 + elements.size() * size_t(width)));
    std::memcpy(*data, &width, sizeof width);
    for (size_t i = 0; i < elements.size(); ++i) {
        uint8_t* at = reinterpret_cast<uint8_t*>(*data) + 2 + i * size_t(width);
        at[0] = uint8_t(elements[i].size());
        std::memcpy(at + 1, elements[i].data(), elements[i].size());
    }
    cell.uValue.fArray.fNbElements = int32_t(elements.size()) - 1;
    cell.uValue.fArray.fData.set(data);
    return cell;
}

// Reads the slot width from the data itself, so it finds the elements even if the array came back
// with another width.
std::string StringElement(const ValueCell& cell, int32_t i) {
    const auto* data = reinterpret_cast<const uint8_t*>(*cell.uValue.fArray.fData.get());
    int16_t width;
    std::memcpy(&width, data, sizeof width);
    const uint8_t* at = data + 2 + i * width;
    return std::string(reinterpret_cast<const char*>(at + 1), at[0]);
}

TEST_F(UnicodeParameters, TextAndStringArraysCrossAsKind34AndComeBackInTheirOwnKind) {
    ASSERT_EQ(fPlugins.Loaded(), 1);
    ValueCell texts = TextArray({"", "ab", "c\x8E"});
    ValueCell strings = StringArray(6, {"", "xy", "tuv"});
    for (ValueCell* cell : {&texts, &strings}) {
        void* blocks[] = {cell};
        intptr_t result = 0;
        CallRoutineWithBlocks(4, blocks, 1, &result);
        EXPECT_EQ(result, 34);
        EXPECT_EQ(newerhost::LiveUnistringCount(), 0);
    }
    ASSERT_EQ(texts.fType, ValueKind::kArrayText);
    ASSERT_EQ(+texts.uValue.fArray.fNbElements, 2);
    EXPECT_EQ(TextElement(texts, 0), "");
    EXPECT_EQ(TextElement(texts, 1), "AB");
    // Routine 4 raises the plain letter and leaves é (0x8E) as it was, unlike routine 1, which
    // turned it into É.
    EXPECT_EQ(TextElement(texts, 2), "C\x8E");
    ASSERT_EQ(strings.fType, ValueKind::kArrayString);
    ASSERT_EQ(+strings.uValue.fArray.fNbElements, 2);
    EXPECT_EQ(StringElement(strings, 1), "XY");
    EXPECT_EQ(StringElement(strings, 2), "TUV");
    DisposeValue(texts);
    DisposeValue(strings);
}

} // namespace
