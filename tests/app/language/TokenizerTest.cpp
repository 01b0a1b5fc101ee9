// The method line tokenizer, the field tokens and reference texts, the token texts, the line
// text and the line checker: the edge cases as tables of hand-written token bytes, round trips
// over a corpus, crafted lines the checker must refuse without reading past them, a text too
// long for a line, and tokenizing while every allocation fails in turn.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <kzmac/TextEdit.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "TokenTestSupport.h"
#include "language/FieldTokens.h"
#include "language/LanguageNames.h"
#include "language/LineChecks.h"
#include "language/LineTokens.h"
#include "language/TokenFormat.h"
#include "language/TokenText.h"
#include "language/TokenTexts.h"
#include "language/Tokenizer.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/FormulaTextFont.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kztest::Bytes;
using kztest::Hex;
using kztest::TestStructure;
using kztest::ToHex;

constexpr ResType kConstantGroupType = 0x4B7A4B23; // 'KzK#'

// A string list is a two-byte count, high byte first, followed by strings that each start with a
// length byte. The single item "ab" becomes 00 01 02 61 62.
Bytes StringList(const std::vector<std::string>& items) {
    Bytes b = {uint8_t(items.size() >> 8), uint8_t(items.size())};
    for (const std::string& s : items) {
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

class TokenizerTest : public kztest::LanguageTest {
protected:
    // The constant group has to be in its resource file before ReloadTokenTexts runs, or the names
    // "First", "Second" and "Third" would not be among the token texts. Default table 1 is what
    // lets a bare "Name" become field 1 of "Customers".
    void SetUp() override {
        LanguageTest::SetUp();
        fCommands = std::make_unique<kztest::TestCommands>();
        // A constant group below 15000, stored by reference.
        fConstants.Add(kConstantGroupType, 2001,
                       StringList({"First:L:1", "Second:L:2", "Third:L:3"}));
        ReloadTokenTexts();
        fStructure.SetDefaultTable(1);
    }
    // The command lists go before the base class is torn down. Left to the member's own
    // destructor, they would be reset only after LanguageTest::TearDown had run.
    void TearDown() override {
        fCommands.reset();
        LanguageTest::TearDown();
    }

    // Tokenizes a text and gives its token bytes as hex, checking the block on the way. A finished
    // line holds a 16-byte header, the tokens and 4 more bytes, so "If", with its two token bytes,
    // must have a block of 22. With fields false no table is open and a bare field name cannot
    // resolve.
    std::string TokensHex(const std::string& text, bool fields = true, bool noDefault = false) {
        Handle line =
            kztest::Tokenized(&fStructure, fields ? fStructure.Table(1) : nullptr, text, noDefault);
        const std::string hex = ToHex(kztest::TokenBytes(line));
        EXPECT_EQ(GetHandleSize(line), LineUsedCount(line) + 20) << text;
        DisposeHandle(line);
        return hex;
    }

    TestStructure fStructure;
    kztest::TopResourceFile fConstants;
    std::unique_ptr<kztest::TestCommands> fCommands;
};

// Joins a token's hex head to its characters and evens out the size, because tokens start at even
// offsets. "[Unknown]Field" has 14 characters after a head of 5 bytes, which makes 19, so one zero
// byte is added.
std::string Padded(const std::string& hexHead, const std::string& text) {
    Bytes b = Hex(hexHead);
    b.insert(b.end(), text.begin(), text.end());
    if (b.size() % 2) b.push_back(0);
    return ToHex(b);
}

// How each operator code is written and which code each symbol reads as, written from the
// symbol and operator lists.
TEST(TokenTexts, OperatorCodesAndTheirSymbolsMapBothWays) {
    struct Spelling {
        uint8_t code;
        int16_t list, item;
        bool spaced;
    };
    // The rows run through the codes 0 to 24 without a gap, so that 25 below is the first code
    // past the end. Codes 0 to 17 are spelled from list 104 and the others from list 404.
    const Spelling spellings[] = {
        {0, 104, 16, false},  {1, 104, 17, false},  {2, 104, 19, false},  {3, 104, 18, false},
        {4, 104, 21, false},  {5, 104, 22, false},  {6, 104, 23, false},  {7, 104, 25, false},
        {8, 104, 26, true},   {9, 104, 27, true},   {10, 104, 20, false}, {11, 104, 28, false},
        {12, 104, 29, false}, {13, 104, 24, false}, {14, 104, 30, false}, {15, 104, 31, false},
        {16, 104, 35, false}, {17, 104, 36, false}, {18, 404, 1, true},   {19, 404, 2, false},
        {20, 404, 3, true},   {21, 404, 4, true},   {22, 404, 5, true},   {23, 404, 6, true},
        {24, 404, 7, true}};
    for (const Spelling& row : spellings) {
        OperatorSpelling s{};
        ASSERT_TRUE(SpellingOfOperator(row.code, &s)) << +row.code;
        EXPECT_EQ(s.list, row.list) << +row.code;
        EXPECT_EQ(s.item, row.item) << +row.code;
        EXPECT_EQ(s.spaced, row.spaced) << +row.code;
    }
    OperatorSpelling none{};
    EXPECT_FALSE(SpellingOfOperator(25, &none));
    EXPECT_FALSE(SpellingOfOperator(255, &none));
    struct Symbol {
        int16_t item, code;
    };
    // The reverse direction. Codes 0 to 17 have the same item number here as in list 104, while
    // the items of list 404 are moved up by 39: code 20 is item 3 there and symbol 42 here. A
    // symbol that is no operator gives -1, including the gaps at 32 to 34 and 37 to 39 and the
    // items just outside the range.
    const Symbol symbols[] = {
        {16, 0},  {17, 1},  {18, 3},  {19, 2},  {20, 10}, {21, 4},  {22, 5},  {23, 6},  {24, 13},
        {25, 7},  {26, 8},  {27, 9},  {28, 11}, {29, 12}, {30, 14}, {31, 15}, {35, 16}, {36, 17},
        {40, 18}, {41, 19}, {42, 20}, {43, 21}, {44, 22}, {45, 23}, {46, 24}, {-5, -1}, {0, -1},
        {1, -1},  {15, -1}, {32, -1}, {33, -1}, {34, -1}, {37, -1}, {38, -1}, {39, -1}, {47, -1}};
    for (const Symbol& row : symbols)
        EXPECT_EQ(OperatorOfSymbol(row.item), row.code) << row.item;
}

TEST_F(TokenizerTest, TheEdgeCasesGiveTheirTokens) {
    // One character more than a name token takes. The text must come out as an unresolved name
    // (kind 1B) with all 32 characters kept, not as a shortened variable.
    const std::string name32(32, 'n');
    // Ten characters more than a comment token keeps, so the expected token has length 0x50, which
    // is 80, and the rest is dropped.
    const std::string comment90(90, 'c');
    struct Case {
        std::string text;
        std::string tokens;
        bool fields;
    };
    // The first byte of a token is its kind and the second is 0 in these rows. "a:=a+1" reads as
    // variable a (09), assignment (07), variable a, operator (00) with code 0, and a constant (02)
    // of type 1 holding 1.0 as an 80-bit extended number. A field token holds field, table, path
    // length and path, two bytes each: "[Customers]Orders'Lines'Code" is field 5, table 1, length
    // 2, then 2 and 1. The path has room for five elements, so the text that goes on to F1 stays
    // unresolved.
    const Case cases[] = {
        {"Abs([Invoices])", "01 00 00 01 04 00 03 00 00 00 00 02 00 00 05 00", false},
        {"a:=a+1",
         "09 00 01 61 07 00 09 00 01 61 00 00 00 00 02 00 01 00 3F FF 80 00 00 00 00 00 00 00",
         false},
        {"0x1F", "02 00 09 00 00 00 00 1F", false},
        {"0x", "02 00 09 00 00 00 00 00", false},
        {"1.5", "02 00 01 00 3F FF C0 00 00 00 00 00 00 00", false},
        {"$1", "0D 00 00 01", false},
        // A parameter number past 16 bits is held at the greatest, never wrapped.
        {"$32767", "0D 00 7F FF", false},
        {"$70000", "0D 00 7F FF", false},
        {"${", "0D 00 FF FF 18 00", false},
        {"$abc", "1A 00 03 61 62 63", false},
        {name32, Padded("1B 00 00 00 20", name32), false},
        {"`" + comment90, Padded("17 00 00 00 50", std::string(80, 'c')), false},
        {"a`note + b", Padded("09 00 01 61 17 00 00 00 08", "note + b"), false},
        {"<<>", "00 00 04 00 00 00 04 00 00 00 05 00", false},
        {"[Unknown]Field", Padded("1B 00 00 00 0E", "[Unknown]Field"), false},
        {"Name", "03 00 00 01 00 01 00 00", true},
        {"[Customers]", "03 00 00 00 00 01 00 00", false},
        {"[Customers]Orders'Lines'Code", "03 00 00 05 00 01 00 02 00 02 00 01", false},
        {"Orders'Lines'Parts'Deep'Deeper'Deepest",
         "03 00 00 05 00 01 00 05 00 02 00 02 00 02 00 02 00 02", true},
        {"Orders'Lines'Parts'Deep'Deeper'Deepest'F1",
         Padded("1B 00 00 00 29", "Orders'Lines'Parts'Deep'Deeper'Deepest'F1"), true},
        {"Orders'Nothing", Padded("1B 00 00 00 0E", "Orders'Nothing"), true},
        {"If", "10 00", false},
        {"End if", "12 00", false},
        {"length", "01 00 00 02", false},
        {"ALL RECORDS([Customers])", "01 00 00 03 04 00 03 00 00 00 00 01 00 00 05 00", false},
        {"Third", "24 00 05 02 07 D1 00 03", false},
        {"Maintenance Verify Mode", Padded("24 00 17", "Maintenance Verify Mode"), false},
        {"\xD4k2001;3\xD4", "24 00 05 02 07 D1 00 03", false},
        {"\xD4"
         "12000;4\xD4",
         "16 00 05 02 2E E0 00 04", false},
        {"\"abc\"", "02 00 00 00 03 61 62 63", false},
        {"\xA0\xA0", "00 00 18 00", false},
        {"\xA0+", "00 00 16 00", false},
        {"\xA0-", "00 00 17 00", false},
        {"\xD7"
         "abc",
         "23 00 03 61 62 63", false},
        {"a->b", "09 00 01 61 1C 00 09 00 01 62", false},
        {"a\xC8", "09 00 01 61 1C 00", false},
        {"a^|b", "09 00 01 61 00 00 12 00 09 00 01 62", false},
        {"~a", "00 00 13 00 09 00 01 61", false},
        // ~ and ? do not end a name.
        {"a~b", "09 00 03 61 7E 62", false},
        {"a//b>>c", "09 00 01 61 00 00 14 00 09 00 01 62 00 00 14 00 09 00 01 63", false},
        {"a\\\\b<<c\\d",
         "09 00 01 61 00 00 15 00 09 00 01 62 00 00 15 00 09 00 01 63 00 00 10 00 09 00 01 64",
         false},
        {")?(", "05 00 00 00 18 00 04 00", false},
        {")?\?(", "05 00 00 00 18 00 04 00", false},
        {")?+(", "05 00 00 00 16 00 04 00", false},
        {")?-(", "05 00 00 00 17 00 04 00", false},
        {"\xA4(\"x\")", "0C 00 04 00 02 00 00 00 01 78 05 00", false},
        {"s\xB2"
         "1\xB3",
         "09 00 01 73 21 00 02 00 01 00 3F FF 80 00 00 00 00 00 00 00 22 00", false},
        {"a;b", "09 00 01 61 06 00 09 00 01 62", false},
    };
    // The expected hex goes through Hex and ToHex as well, so the spacing used in the table does
    // not matter.
    for (const Case& c : cases)
        EXPECT_EQ(TokensHex(c.text, c.fields), ToHex(Hex(c.tokens))) << c.text;
    // Without a default table a field keeps table 0.
    EXPECT_EQ(TokensHex("Name", true, true), ToHex(Hex("03 00 00 01 00 00 00 00")));
}

// Tokenizes with a map that lets ordinary character sequences stand for single language
// characters. The last case matters as much as the first two: a lone "<", which is only the
// beginning of the mapped "<>", must still be the less-than operator, code 4.
TEST_F(TokenizerTest, TheCharacterMapStandsForTheLanguageCharacters) {
    // "<>" stands for the interprocess mark, ":::" for the pointer dereference.
    CharacterSequenceMap map;
    // An entry is the character that is meant, a zero byte, a length, and the sequence, evened out
    // with a zero: D7 is written as the two characters 3C 3E and C8 as three times 3A. The zeros
    // at the end close the map.
    const Bytes entries = Hex("D7 00 02 3C 3E 00  C8 00 03 3A 3A 3A  00 00 00 00 00 00");
    std::memcpy(map.bytes, entries.data(), entries.size());
    map.length = int32_t(entries.size());
    struct Case {
        std::string text;
        std::string tokens;
    } const cases[] = {
        {"<>abc", "23 00 03 61 62 63"},
        {"a:::", "09 00 01 61 1C 00"},
        {"a<b", "09 00 01 61 00 00 04 00 09 00 01 62"},
    };
    for (const Case& c : cases) {
        // 20 bytes are the smallest line, the header and the 4 bytes after the tokens. The
        // tokenizer enlarges the block as tokens come in.
        Handle line = NewHandleClear(20);
        TokenizeMethodLineWithMap(nullptr, nullptr, line,
                                  reinterpret_cast<const uint8_t*>(c.text.data()),
                                  int32_t(c.text.size()), false, map);
        EXPECT_EQ(ToHex(kztest::TokenBytes(line)), ToHex(Hex(c.tokens))) << c.text;
        DisposeHandle(line);
    }
}

TEST_F(TokenizerTest, FieldTokensAndReferenceTexts) {
    // Writes a field token as table, field and path elements, so that the expectations below read
    // as in "1,5,3".
    auto field = [](const MethodToken& t) {
        std::string s =
            std::to_string(FieldTokenTable(t)) + "," + std::to_string(FieldTokenField(t));
        for (int i = 0; i < FieldTokenPathLength(t); ++i)
            s += "," + std::to_string(FieldTokenPathElement(t, i));
        return s;
    };
    MethodToken t;
    MakeFieldToken(fStructure.Names(), fStructure.Table(1), 3, &t);
    EXPECT_EQ(field(t), "1,3");
    // Only the subtable's descriptor is given, so the token has to be found by searching the
    // tables for the field that refers to it. Orders hangs on field 5 of table 1, which makes its
    // field 3 come out as 1,5,3. Lines is field 2 of Orders, which adds one more element to the
    // path.
    MakeFieldToken(fStructure.Names(), fStructure.Orders(), 3, &t);
    EXPECT_EQ(field(t), "1,5,3");
    MakeFieldToken(fStructure.Names(), fStructure.Lines(), 3, &t);
    EXPECT_EQ(field(t), "1,5,2,3");
    // Six levels do not fit a token: the search fails and the last table tried is left.
    MakeFieldToken(fStructure.Names(), fStructure.Deepest(), 1, &t);
    EXPECT_EQ(field(t), "2,1");
    EXPECT_FALSE(FindSubTableField(fStructure.Table(1), &t, fStructure.Deepest()));

    // A path through a field that is no subtable.
    Handle list = nullptr;
    int16_t f = 0;
    const int16_t path[1] = {1};
    // Field 1 of table 1 is "Name", an alpha field without a subtable, so there is nothing for the
    // path to enter and the list must be null. The same path through field 5 ends in Orders at its
    // field 1.
    MakeFieldTokenValue(t, 1, 1, 1, path);
    ResolveFieldPathToken(fStructure.Names(), t, &list, &f);
    EXPECT_EQ(list, nullptr);
    MakeFieldTokenValue(t, 5, 1, 1, path);
    ResolveFieldPathToken(fStructure.Names(), t, &list, &f);
    EXPECT_EQ(list, fStructure.Orders());
    EXPECT_EQ(f, 1);

    // A text that is not a field gives its first token's kind with nothing else.
    FieldTokenFromText(fStructure.Names(), kztest::PStr("abc"), &t);
    EXPECT_EQ(TokenKindOf(t), kTokenProcessVariable);
    EXPECT_EQ(FieldTokenField(t), 0);
    EXPECT_EQ(FieldTokenTable(t), 0);
    FieldTokenFromText(fStructure.Names(), kztest::PStr("[Invoices]Total"), &t);
    EXPECT_EQ(field(t), "2,2");

    // A leading k marks a constant reference and makes ParseReferenceText return true. A number
    // without a semicolon gets 0 as its second part.
    struct Ref {
        const char* text;
        bool constant;
        int16_t first, second;
    } const refs[] = {
        {"k2001;3", true, 2001, 3}, {"12000;4", false, 12000, 4}, {"17", false, 17, 0}};
    for (const Ref& r : refs) {
        // The parser writes the encoded form and ReadEncodedReference reads it back, so both have
        // to agree on the layout.
        uint8_t payload[8];
        EXPECT_EQ(ParseReferenceText(kztest::PStr(r.text), payload), r.constant) << r.text;
        EncodedReference e;
        ASSERT_TRUE(ReadEncodedReference(payload, &e));
        EXPECT_EQ(e.first, r.first);
        EXPECT_EQ(e.second, r.second);
    }
    uint8_t text[256];
    uint8_t payload[8];
    // Group 2001 is the one the fixture adds, and its item 2, "Second:L:2", is shown by the part
    // before the first colon. Group 1999 below is not there, so the text falls back to the
    // reference between its marks, a form the tokenizer reads back.
    WriteEncodedReference(payload, 2001, 2);
    ConstantReferenceText(text, payload);
    EXPECT_EQ(kztest::PascalText(text), "Second");
    WriteEncodedReference(payload, 1999, 2);
    ConstantReferenceText(text, payload);
    EXPECT_EQ(kztest::PascalText(text), "\xD4k1999;2\xD4");
    WriteEncodedReference(payload, 12000, 4);
    RoutineReferenceText(text, payload);
    EXPECT_EQ(kztest::PascalText(text), "\xD4"
                                        "12000;4\xD4");

    FieldTokenToTitleText(fStructure.Names(),
                          kztest::TokensOf(kztest::Tokenized(&fStructure, nullptr,
                                                             "[Customers]Orders'Lines'Code"))[0],
                          nullptr, text);
    EXPECT_EQ(kztest::PascalText(text), "[Customers]Orders'Lines'Code");
}

TEST_F(TokenizerTest, ARecordMadeByHandIsNeverReadPast) {
    // Length bytes that claim more than the 88-byte record holds.
    for (uint8_t kind : {kTokenProcessVariable, kTokenLocalVariable, kTokenUnresolved,
                         kTokenComment, kTokenConstant}) {
        MethodToken t;
        std::memset(t.bytes, 'z', sizeof t.bytes);
        t.bytes[0] = kind;
        // Where the length byte lies depends on the kind. Variable names have it at byte 2, while
        // unresolved names, comments and string constants have it at byte 4. A constant keeps its
        // type at byte 2, so there the type must be right for byte 4 to count as a length.
        t.bytes[2] = kind == kTokenConstant ? kConstantString : 250;
        t.bytes[4] = 250;
        uint8_t text[256];
        // The output buffer holds 256 bytes, more than the claimed 250 characters need. A text no
        // longer than the record therefore shows that the record's own size was the limit.
        TokenToText(nullptr, nullptr, t, text, 256, nullptr, nullptr);
        EXPECT_LE(text[0], kTokenRecordSize) << int(kind);
    }
}

TEST_F(TokenizerTest, TokenTextsTakeTheirStylesAndColours) {
    struct Case {
        const char* what;
        MethodToken token;
        Handle fields;
        std::string text;
        int16_t style, colour;
    };
    auto op = [](uint8_t code) {
        MethodToken t;
        MakeOperatorToken(t, code);
        return t;
    };
    auto number = [](uint8_t kind, int16_t n) {
        MethodToken t;
        MakeNumberToken(t, kind, n);
        return t;
    };
    auto fieldToken = [](int16_t table, int16_t field, int16_t n, std::vector<int16_t> path) {
        MethodToken t;
        MakeFieldTokenValue(t, field, table, n, path.data());
        return t;
    };
    MethodToken date;
    // An all-zero date is the null date, which must still give a text.
    MakeDateConstant(date, 0, 0, 0);
    // Field 5 of table 1 is Orders, which has only three fields, so path element 9 leads nowhere.
    MethodToken badPath = fieldToken(1, 5, 1, {9});
    // What cannot be resolved keeps the part that can be: field 9 of table 1 still shows
    // "[Customers]", and the bad path still shows "[Customers]Orders". Both take colour 2 in place
    // of 1, the colour of a field that resolves or whose table is left open. Operator 8 is one of
    // the spaced ones, and its spaces are the non-breaking character CA.
    const Case cases[] = {
        {"operator 25", op(25), nullptr, "", 0, 0},
        {"operator 8", op(8), nullptr, "\xCA&\xCA", 0, 0},
        {"command 0", number(kTokenCommand, 0), nullptr, "", 1, 5},
        {"command 2", number(kTokenCommand, 2), nullptr, "Length", 1, 5},
        {"table 0 without defaults", fieldToken(0, 1, 0, {}), nullptr, "", 0, 1},
        {"table 0 with defaults", fieldToken(0, 2, 0, {}), fStructure.Table(1), "City", 0, 1},
        {"table 9", fieldToken(9, 1, 0, {}), nullptr, "", 0, 2},
        {"field 9 of table 1", fieldToken(1, 9, 0, {}), nullptr, "[Customers]", 0, 2},
        {"a path element outside its subtable", badPath, nullptr, "[Customers]Orders", 0, 2},
        {"a null date", date, nullptr, "!00/00/00!", 0, 0},
        {"parameter -1", number(kTokenParameter, -1), nullptr, "$", 0, 11},
    };
    for (const Case& c : cases) {
        uint8_t text[256];
        // No row expects -1, so a style or colour that TokenToText left unset would show up as a
        // mismatch.
        int16_t style = -1, colour = -1;
        TokenToText(fStructure.Names(), c.fields, c.token, text, 256, &style, &colour);
        const std::string got = kztest::PascalText(text);
        // For this row the text column is not compared. Only the marks at both ends are checked,
        // and the size is checked first so that front and back have something to read.
        if (std::string(c.what) == "a null date") {
            // The date's own text lies between two copies of symbol 4.
            ASSERT_GE(got.size(), 2u);
            EXPECT_EQ(got.front(), '!');
            EXPECT_EQ(got.back(), '!');
        } else {
            EXPECT_EQ(got, c.text) << c.what;
        }
        EXPECT_EQ(style, c.style) << c.what;
        EXPECT_EQ(colour, c.colour) << c.what;
    }
}

// Every operator, keyword and literal kind but the 8-byte number, field paths, references.
const char* const kCorpus[] = {
    "a:=b+c-d*e/f",
    "If ((a<b) & (c>d) | (e=f))",
    "Else",
    "End if",
    "While (a#b)",
    "End while",
    "Case of",
    ": (a<=b)",
    ": (a>=b)",
    "End case",
    "For ($i;1;10)",
    "End for",
    "Repeat",
    "Until (a^b)",
    "x:=a\xB1"
    "b*+c*/d\\e%f",
    "x:=a^|b>>d<<e",
    "x:=~(a)?+(b)?-(c)?(d)?\?(e)",
    "x:=\"a string\"+\"\"",
    "x:=1.5+3+0.25",
    "x:=0x1F+0xFFFFFFFF",
    "d:=!04/07/2004!",
    "t:=\xA0"
    "01:02:03\xA0",
    "[Customers]Name:=[Invoices]Number",
    "[Customers]Orders'Lines'Code:=Name",
    "Orders'Lines'Parts'Deep'Deeper'Deepest:=City",
    "[Customers]",
    "$local:=$1+${2}",
    "\xD7shared:=\xA4(\"name\")",
    "p:=->a",
    "s\xB2"
    "3\xB3:=\"x\"",
    "Abs(a;b)",
    "ALL RECORDS([Customers])",
    "c:=Third+Maintenance Verify Mode",
    "c:=\xD4k1999;2\xD4",
    "r:=\xD4"
    "12000;4\xD4(a)",
    "[Unknown]Field:=1",
    "x:=1 ` a comment here",
    "`only a comment",
    "a{1}:=b{c}",
};

TEST_F(TokenizerTest, TextTokensTextTokensIsByteEqual) {
    // The tokens are compared and not the texts, because the shown text may differ from the one
    // typed. In "(a<b) & (c>d)" the plain spaces around & come back as non-breaking ones, and both
    // spellings must give the same bytes.
    for (const char* text : kCorpus) {
        Handle first = kztest::Tokenized(&fStructure, fStructure.Table(1), text);
        const std::string shown = kztest::TextOf(&fStructure, fStructure.Table(1), first);
        Handle second = kztest::Tokenized(&fStructure, fStructure.Table(1), shown);
        EXPECT_EQ(ToHex(kztest::TokenBytes(second)), ToHex(kztest::TokenBytes(first)))
            << text << " shown as " << shown;
        // Two empty lines would also compare equal, so each text must have given at least one
        // token.
        EXPECT_GT(LineUsedCount(first), 0) << text;
        EXPECT_EQ(CheckTokenizedLine(fStructure.Names(), fStructure.Table(1), first), 0) << text;
        DisposeHandle(first);
        DisposeHandle(second);
    }
}

TEST_F(TokenizerTest, TheLineTextMarksTheFailingToken) {
    Handle line = kztest::Tokenized(&fStructure, nullptr, "a:=b+c");
    // Tokens: a (0-4), := (4-6), b (6-10), + (10-14), c (14-18).
    Handle text = nullptr;
    int32_t start = 0, length = 0;
    // The position is a byte offset into the tokens, and the token marked is the one that ends
    // there. Offset 10 is the end of b, which stands after "a:=" in the text, hence start 3 and
    // length 1.
    DetokenizeLineToText(fStructure.Names(), nullptr, line, &text, 10, &start, &length);
    EXPECT_EQ(kztest::HandleText(text), "a:=b+c");
    EXPECT_EQ(start, 3);
    EXPECT_EQ(length, 1);
    DisposeHandle(text);
    // Position -1 marks nothing, and start and length then both come back as -1.
    DetokenizeLineToText(fStructure.Names(), nullptr, line, &text, -1, &start, &length);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(length, -1);
    DisposeHandle(text);
    DisposeHandle(line);
}

// The line's text goes into a text-edit record made in the method text font, with the failing
// token selected; an empty line leaves the record's text; the port and its clip stay as they
// were.
TEST_F(TokenizerTest, TheLineTextGoesIntoATextEditRecordWithTheTokenSelected) {
    const Rect frame{40, 40, 240, 340};
    WindowRef window = NewCWindow(nullptr, &frame, kztest::PStr("Method"), false, 0,
                                  reinterpret_cast<WindowRef>(-1), false, 0);
    ASSERT_NE(nullptr, window);
    // The window's port is made current and given a clip of an unusual size before the call. If
    // the call changed either without putting it back, the checks further down would see it.
    SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));
    const Rect clip{1, 2, 30, 40};
    ClipRect(&clip);
    int16_t methodFont = 0, methodSize = 0;
    GetFormulaTextFont(&methodFont, &methodSize);
    Handle line = kztest::Tokenized(&fStructure, nullptr, "a:=b+c");
    TEHandle record = nullptr;
    // The record is null on entry, so this call has to create it. Offset 10 is again the end of b,
    // which gives the selection from 3 to 4.
    DetokenizeLineIntoTextEdit(fStructure.Names(), nullptr, line, &record, 10, true);
    ASSERT_NE(nullptr, record);
    // The text in hText has no terminator, so its length must come from teLength.
    EXPECT_EQ("a:=b+c", std::string(*(*record)->hText, size_t((*record)->teLength)));
    EXPECT_EQ(3, (*record)->selStart);
    EXPECT_EQ(4, (*record)->selEnd);
    EXPECT_EQ(methodFont, (*record)->txFont);
    const Rect made = (*record)->destRect;
    EXPECT_EQ((std::vector<int>{10, 5, 50, 50}),
              (std::vector<int>{made.top, made.left, made.bottom, made.right}));
    GrafPtr port = nullptr;
    GetPort(&port);
    EXPECT_EQ(reinterpret_cast<GrafPtr>(GetWindowPort(window)), port);
    RgnHandle now = NewRgn();
    GetClip(now);
    Rect box{};
    GetRegionBounds(now, &box);
    EXPECT_TRUE(EqualRect(&clip, &box));
    DisposeRgn(now);
    // A line that gives no text leaves the record's text; nothing is selected anew.
    Handle empty = kztest::Tokenized(&fStructure, nullptr, "");
    // This time the record exists already and is used again. The empty line must neither replace
    // its text nor make a new record.
    DetokenizeLineIntoTextEdit(fStructure.Names(), nullptr, empty, &record, -1, false);
    EXPECT_EQ("a:=b+c", std::string(*(*record)->hText, size_t((*record)->teLength)));
    TEDispose(record);
    DisposeHandle(empty);
    DisposeHandle(line);
    DisposeWindow(window);
}

// Lines whose block holds exactly the header and the tokens: the sanitizer tree catches any
// read past them.
TEST_F(TokenizerTest, TheCheckerRefusesCraftedLines) {
    struct Case {
        const char* what;
        std::string tokens;
        int32_t used; // -2: the tokens' size
        int16_t code;
    };
    // The checker looks at each token and not at the grammar, so the well-formed line may put a
    // field straight after a command. Some of the refused rows claim too much: the string says
    // 0x50, or 80, characters where one follows, and the name says 0x28, or 40. Others are one
    // step past a limit, such as command 6 of the five in the fixture or a path of 6 where five
    // fit. Parameter -1 passes, since it is what "${" gives, but -2 does not.
    const Case cases[] = {
        {"an empty line", "", -2, 0},
        {"a compiled line", "00 00 00 01 00 00 00 02", -1, 0},
        {"a well-formed line", "09 00 01 61 07 00 01 00 00 05 03 00 00 05 00 01 00 02 00 02 00 01",
         -2, 0},
        {"a used count past the block", "04 00", 40, 32700},
        {"a used count below -1", "04 00", -5, 32700},
        {"a string past the used bytes", "02 00 00 00 50 61", -2, 32700},
        {"a name longer than 31", "09 00 28 61 62 63", -2, 32700},
        {"an odd byte", "04 00 05", -2, 32700},
        {"kind 37", "25 00", -2, 32702},
        {"kind 255", "FF 00", -2, 32702},
        {"operator 25", "00 00 19 00", -2, 32703},
        {"constant type 7", "02 00 07 00 00 00 00 00", -2, 32704},
        {"a path of 6", "03 00 00 05 00 01 00 06 00 02 00 02 00 02 00 02 00 02 00 01", -2, 32705},
        {"table 3", "03 00 00 01 00 03 00 00", -2, 32705},
        {"field 6 of table 1", "03 00 00 06 00 01 00 00", -2, 32705},
        {"a negative field", "03 00 FF FF 00 01 00 00", -2, 32705},
        {"a path through a field that is no subtable", "03 00 00 01 00 01 00 01 00 01", -2, 32705},
        {"a path element outside its subtable", "03 00 00 05 00 01 00 01 00 09", -2, 32705},
        {"command 6 of 5", "01 00 00 06", -2, 32701},
        {"parameter -2", "0D 00 FF FE", -2, 32706},
        {"parameter -1", "0D 00 FF FF", -2, 0},
    };
    for (const Case& c : cases) {
        const Bytes tokens = Hex(c.tokens);
        // The block ends right after the tokens, without the 4 bytes a tokenized line has there. A
        // reader that counts on those bytes would run off the end.
        Bytes b(16 + tokens.size(), 0);
        const int32_t used = c.used == -2 ? int32_t(tokens.size()) : c.used;
        // The used count is two bytes, high byte first, at offset 2. A negative count is stored in
        // two's complement, so -1 becomes FF FF.
        b[2] = uint8_t(used >> 8);
        b[3] = uint8_t(used);
        std::copy(tokens.begin(), tokens.end(), b.begin() + 16);
        Handle line = kztest::NewHandleWith(b);
        EXPECT_EQ(CheckTokenizedLine(fStructure.Names(), nullptr, line), c.code) << c.what;
        // The readers stay inside the block as well.
        (void)kztest::TextOf(&fStructure, nullptr, line);
        DisposeHandle(line);
    }
}

TEST_F(TokenizerTest, AThirtyTwoThousandCharacterTextBecomesOneUnresolvedName) {
    std::string text;
    // Each "a+" takes 8 token bytes, 4 for the name and 4 for the operator, so the whole text
    // would need 128000. The line's used count has 16 bits and cannot hold that.
    for (int i = 0; i < 16000; ++i)
        text += "a+";
    gLastError = noErr;
    Handle line = kztest::Tokenized(nullptr, nullptr, text);
    const std::vector<MethodToken> tokens = kztest::TokensOf(line);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(TokenKindOf(tokens[0]), kTokenUnresolved);
    EXPECT_EQ(kztest::PascalText(TokenName(tokens[0])), text.substr(0, 80));
    // The fallback token is a head of 5 bytes, 80 characters and one byte to make the size even,
    // 86 in all. The 20 are what a line has besides its tokens.
    EXPECT_EQ(GetHandleSize(line), 20 + 86);
    EXPECT_EQ(gLastError, noErr); // no memory ran out
    DisposeHandle(line);
}

TEST_F(TokenizerTest, AFailingAllocationNeverLeavesALineWithATokenMissing) {
    // Each "ab+" takes 10 token bytes, 6 for the padded name and 4 for the operator. 150 of them
    // make 1500, far more than the starting block holds, so the line must grow while it is
    // tokenized.
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "ab+";
    // The reference line is made before any allocation is made to fail, so that there is a
    // complete result to compare with.
    Handle reference = kztest::Tokenized(nullptr, nullptr, text);
    const std::string whole = ToHex(kztest::TokenBytes(reference));
    DisposeHandle(reference);
    MethodToken fallback;
    MakeNameToken(fallback, kTokenUnresolved, kztest::PStr(text.substr(0, 80)));
    // A record is larger than the token in it, so only the 86 bytes that go into a line are taken.
    Bytes fallbackBytes(fallback.bytes, fallback.bytes + 86);
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        Handle line = NewHandleClear(20);
        // The starting block can be the allocation that fails. Then there is no line to look at,
        // and the attempt just counts as incomplete.
        if (!line) return false;
        // Cleared after the block is made, so that an error found below comes from the tokenizer.
        gLastError = noErr;
        TokenizeMethodLine(nullptr, nullptr, line, reinterpret_cast<const uint8_t*>(text.data()),
                           int32_t(text.size()), false);
        const std::string got = ToHex(kztest::TokenBytes(line));
        const bool complete = got == whole;
        // There are only two permitted outcomes, the whole line, or the single unresolved name
        // together with memFullErr. A line that stopped partway would match neither and fail here.
        if (!complete) {
            EXPECT_EQ(got, ToHex(fallbackBytes));
            EXPECT_EQ(gLastError, memFullErr);
        }
        // The block must fit its used count in both outcomes, including when a line that had
        // already grown was replaced by the fallback.
        EXPECT_EQ(GetHandleSize(line), LineUsedCount(line) + 20);
        DisposeHandle(line);
        return complete;
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
}

TEST_F(TokenizerTest, TheTwoByteTokenizerGivesTheSameTokens) {
    // InitTwoByteTextFlag follows each change of script, so that the text code works with the new
    // width.
    kzplat::SetTwoByteScript(true);
    InitTwoByteTextFlag();
    ReloadTokenTexts();
    for (const char* text : {"a:=b+1", "If (a<=b)", "$1:=\"abc\"", "x:=[Customers]Name", "x:=a>>b",
                             "`a comment", "Abs(a;b)"}) {
        // Each text is tokenized in both widths within the same round, so the one-byte result
        // serves as the expected value and no token bytes need to be written out.
        kzplat::SetTwoByteScript(false);
        InitTwoByteTextFlag();
        Handle single = kztest::Tokenized(&fStructure, nullptr, text);
        kzplat::SetTwoByteScript(true);
        InitTwoByteTextFlag();
        Handle two = kztest::Tokenized(&fStructure, nullptr, text);
        EXPECT_EQ(ToHex(kztest::TokenBytes(two)), ToHex(kztest::TokenBytes(single))) << text;
        EXPECT_EQ(GetHandleSize(two), LineUsedCount(two) + 20) << text;
        DisposeHandle(single);
        DisposeHandle(two);
    }
    // The script width is global and outlasts the test, so it must be one byte again for the tests
    // that follow.
    kzplat::SetTwoByteScript(false);
    InitTwoByteTextFlag();
}

// The script width for one scope, one byte wide again when it ends.
struct ScriptWidth {
    explicit ScriptWidth(bool twoByte) { Set(twoByte); }
    ~ScriptWidth() { Set(false); }
    // The order matters: the flag is set up from the new script first, and the token texts are
    // then loaded under it.
    static void Set(bool twoByte) {
        kzplat::SetTwoByteScript(twoByte);
        InitTwoByteTextFlag();
        ReloadTokenTexts();
    }
};

// One plug-in routine whose name holds a hyphen, of a plug-in whose routines go by name.
int32_t HyphenRoutine(const uint8_t* payload) {
    const std::string name(reinterpret_cast<const char*>(payload + 1), payload[0]);
    return name == "TR_Two-Way" ? 1 : 0;
}
bool HyphenRoutineInfo(int32_t routine, uint8_t* name, int16_t* pluginId, int16_t* index) {
    if (routine != 1) return false;
    // 11 bytes are the length byte 0x0A and the ten characters of the name. The hex escape ends
    // before the T, which is not a hex digit.
    std::memcpy(name, "\x0ATR_Two-Way", 11);
    *pluginId = 20000;
    *index = 1;
    return true;
}
// Answers 0 for each name, so that no text in the test can turn into a project method.
int32_t NoProjectMethod(const uint8_t*, uint8_t*) {
    return 0;
}

// Names of commands and routines that hold "-" are taken whole, the longest the tables hold;
// any other name ends at the "-", which stays the subtraction; in both script widths.
TEST_F(TokenizerTest, CommandAndRoutineNamesHoldingHyphensAreTakenWhole) {
    // The old commands must be gone before the new ones are built. With the assignment alone, the
    // new object would be made first, and the old one's destructor would then reset the lists just
    // built.
    fCommands.reset();
    fCommands = std::make_unique<kztest::TestCommands>(std::vector<std::string>{
        "Abs", "Set Plug-in Group", "Plug-in Group", "Plug-in List", "Plug", "Len", "A-B-C-D"});
    const LanguageNameLookups lookups{NoProjectMethod, HyphenRoutine, HyphenRoutineInfo};
    // The lookup table is a local variable, so it is taken out again at the end of the test,
    // before it goes out of scope.
    SetLanguageNameLookups(&lookups);
    const std::string one = "02 00 01 00 3F FF 80 00 00 00 00 00 00 00";
    const std::string minus = "00 00 01 00";
    // Builds the expected token of a process variable, with its length byte and padding worked out
    // from the name.
    auto variable = [](const std::string& name) {
        return Padded("09 00 " + ToHex(Bytes{uint8_t(name.size())}), name);
    };
    // The longest known name wins, and whatever follows it is read anew: "Plug-in Group-1" is
    // command 3, a minus and the constant 1. "A-B-C" is only the beginning of command 7, so it
    // falls apart into three variables and two minuses. "TR_Two-Ways" goes on past the routine's
    // name and does not match it either. In "Plug -in Group" the space before the hyphen breaks
    // the name, which leaves command 5, a minus and the variable "in Group".
    const struct {
        std::string text;
        std::string tokens;
    } cases[] = {
        {"Set Plug-in Group(1)", "01 00 00 02 04 00 " + one + " 05 00"},
        {"Plug-in Group", "01 00 00 03"},
        {"Plug-in List", "01 00 00 04"},
        {"Plug-in Group-1", "01 00 00 03 " + minus + " " + one},
        {"x:=Len-1", variable("x") + " 07 00 01 00 00 06 " + minus + " " + one},
        {"A-B-C-D", "01 00 00 07"},
        {"A-B-C-D-E", "01 00 00 07 " + minus + " " + variable("E")},
        {"A-B-C",
         variable("A") + " " + minus + " " + variable("B") + " " + minus + " " + variable("C")},
        {"a-b", variable("a") + " " + minus + " " + variable("b")},
        {"Plug-in", "01 00 00 05 " + minus + " " + variable("in")},
        {"Plug -in Group", "01 00 00 05 " + minus + " " + variable("in Group")},
        {"TR_Two-Way(1)", Padded("16 00 0A", "TR_Two-Way") + " 04 00 " + one + " 05 00"},
        {"TR_Two-Ways", variable("TR_Two") + " " + minus + " " + variable("Ways")},
    };
    for (const bool twoByte : {false, true}) {
        // Lives for one round of the loop, so the width is back to one byte after the last round
        // and also if a check leaves the test early.
        ScriptWidth width(twoByte);
        for (const auto& c : cases)
            EXPECT_EQ(TokensHex(c.text, false), ToHex(Hex(c.tokens)))
                << c.text << (twoByte ? " (two-byte script)" : "");
    }
    // Where the script's comparison ignores case, so does the whole name.
    EXPECT_EQ(TokensHex("plug-in list", false), ToHex(Hex("01 00 00 04")));
    SetLanguageNameLookups(nullptr);
}

TEST_F(TokenizerTest, AParameterNumberPast16BitsIsHeldAtTheGreatestInBothWidths) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    // 65537 and 98304 wrap to 1 and -32768 in 16 bits.
    const Case cases[] = {
        {"$1", "0D 00 00 01"},     {"$32767", "0D 00 7F FF"}, {"$32768", "0D 00 7F FF"},
        {"$65537", "0D 00 7F FF"}, {"$98304", "0D 00 7F FF"},
    };
    // Both widths are run because the limit has to hold in each. 32767 is the last number kept as
    // it is, and 32768 is the first one held.
    for (bool twoByte : {false, true}) {
        ScriptWidth width(twoByte);
        for (const Case& c : cases)
            EXPECT_EQ(TokensHex(c.text, false), ToHex(Hex(c.tokens)))
                << c.text << (twoByte ? " two bytes wide" : " one byte wide");
    }
}

} // namespace
