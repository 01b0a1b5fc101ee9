// The settings text of the three-dimensional buttons, check boxes and radio buttons as the
// reader of variable objects completes it: each row a stored display format of a kind 18, 19 or
// 20 object read from a form stream, and the exact text it holds after the read. Then the item
// rewrite on its own: its limit, the kept items' 40 characters and the 255-character cut.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "PascalStrings.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/FormStream.h"
#include "forms/definitions/RangeFormat.h"
#include "shell/globals/ShellState.h"

namespace {

using kztest::Bytes;
using kztest::Chunk;
using kztest::DesignSink;
using kztest::Hex;

// A VAR chunk of the display kind: bounds (0, 0, 10, 10), the format text (even-padded as the
// stream stores it), the name "x" and a variable block of that kind.
Bytes VariableChunk(const std::string& format, uint8_t kind) {
    Bytes body = Hex("00 00 00 00 00 0A 00 0A 00 01 00 00 00 00 00 00");
    body.push_back(uint8_t(format.size()));
    body.insert(body.end(), format.begin(), format.end());
    if (format.size() % 2 == 0) body.push_back(0);
    const Bytes rest = Hex("08 01 78 00 00 00 00 00 00 00 00 00");
    body.insert(body.end(), rest.begin(), rest.end());
    body.push_back(kind);
    const Bytes tail(14, 0);
    body.insert(body.end(), tail.begin(), tail.end());
    return Chunk("VAR ", body);
}

std::string ReadFormat(const std::string& stored, uint8_t kind) {
    ResetShellState();
    ResetLayoutObjectNames();
    DesignSink sink;
    FormReadState state;
    const Bytes stream = kztest::Layout({VariableChunk(stored, kind)});
    EXPECT_EQ(kztest::ReadDesign(stream, &sink, &state, false), 0);
    auto* v = static_cast<VarObject*>(sink.First());
    if (!v) return "<none>";
    EXPECT_EQ(v->displayKind, kind);
    return kztest::PascalText(v->formatText);
}

TEST(SettingsTextTest, TheReaderCompletesTheSettingsTextOfThreeDimensionalButtons) {
    struct Row {
        const char* what;
        const char* stored;
        uint8_t kind;
        const char* read;
    };
    const std::string twelve = "a;;c;d;e;f;g;h;i;j;k;";
    const Row rows[] = {
        {"an empty text becomes six 0 items and a seventh 1", "", 18, "0;0;0;0;0;0;1"},
        {"one item is kept as item 1, then five 0 items and a 1", "Go", 18, "Go;0;0;0;0;0;1"},
        {"three items, the second empty, become twelve", "a;;c", 19, "a;0;c;0;0;0;0;0;0;0;0;0"},
        {"thirteen items lose the thirteenth and the twelfth becomes 0",
         "1;2;3;4;5;6;7;8;9;10;11;12;13", 20, "1;2;3;4;5;6;7;8;9;10;11;0"},
        {"twelve items, empty ones included, stay as they are", twelve.c_str(), 19, twelve.c_str()},
        {"a two-item text ending with ; becomes twelve, the others 0", "x;", 20,
         "x;0;0;0;0;0;0;0;0;0;0;0"},
        {"another kind keeps its format", "a;;c", 4, "a;;c"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ReadFormat(row.stored, row.kind), row.read) << row.what;
    ResetShellState();
}

TEST(SettingsTextTest, RewritingOneItemKeepsTheLimitAndCutsLongItems) {
    ResetShellState();
    VarObject object(nullptr);
    auto set = [&](const std::string& text) {
        object.formatText[0] = uint8_t(text.size());
        std::memcpy(object.formatText + 1, text.data(), text.size());
    };
    // Items past the limit are dropped; the item given replaces item n.
    set("a;b;c;d;e");
    SetDisplayFormatItem(object.formatText, kztest::PStr("X"), 2, 3, kztest::PStr("-"));
    EXPECT_EQ(kztest::PascalText(object.formatText), "a;X;c");
    // n past the items raises the count to n, the new ones the empty-item text.
    set("a");
    SetDisplayFormatItem(object.formatText, kztest::PStr("X"), 4, 12, kztest::PStr("-"));
    EXPECT_EQ(kztest::PascalText(object.formatText), "a;-;-;X");
    // An empty item given is written as the empty-item text as well.
    set("a;b");
    SetDisplayFormatItem(object.formatText, kztest::PStr(""), 2, 12, kztest::PStr("-"));
    EXPECT_EQ(kztest::PascalText(object.formatText), "a;-");
    // A kept item keeps its first 40 characters.
    const std::string long50(50, 'q');
    set(long50 + ";b");
    SetDisplayFormatItemNumber(object.formatText, 7, 2, 12);
    EXPECT_EQ(kztest::PascalText(object.formatText), std::string(40, 'q') + ";7");
    // The whole text is cut to 255 characters: six kept items of 40 and a given item of 100.
    std::string six;
    for (int i = 0; i < 6; ++i)
        six += std::string(40, char('a' + i)) + ";";
    set(six + "g");
    SetDisplayFormatItem(object.formatText, kztest::PStr(std::string(100, 'z')), 7, 12,
                         kztest::PStr("0"));
    EXPECT_EQ(kztest::PascalText(object.formatText), six + std::string(255 - 246, 'z'));
    // Nothing for no text or an item number below 1.
    SetDisplayFormatItemNumber(nullptr, 1, 7, 12);
    set("a");
    SetDisplayFormatItemNumber(object.formatText, 1, 0, 12);
    EXPECT_EQ(kztest::PascalText(object.formatText), "a");
    ResetShellState();
}

} // namespace
