// The Unicode parser and the converter of tokens to text: the parser's edge cases as rows of
// text, tokens, styled text and error code; the converter's as rows of tokens and text; and
// the round trip of lines through text over a corpus holding every control character.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "TokenTestSupport.h"
#include "language/CBitMask.h"
#include "language/CParser.h"
#include "language/CTokens2Text.h"
#include "language/LineTokens.h"
#include "language/TextBuffer.h"
#include "language/TokenFormat.h"
#include "language/TokenText.h"
#include "language/TokenTexts.h"
#include "language/ValueConversions.h"
#include "shell/helpers/StringHelpers.h"
#include "toolbox/core/DateRecord.h"

namespace {

using kztest::Hex;
using kztest::TestStructure;
using kztest::ToHex;

// Copies the units into a TextBuffer; UniChar and char16_t are both 16 bits wide. A failed
// assignment is reported, yet the buffer is still returned.
TextBuffer Text(const std::u16string& s) {
    TextBuffer t;
    EXPECT_TRUE(t.AssignUnits(int32_t(s.size()), reinterpret_cast<const UniChar*>(s.data())));
    return t;
}

// Takes the length from the buffer instead of looking for a closing zero, so a zero unit inside
// the text is kept.
std::u16string Str(const TextBuffer& t) {
    return std::u16string(reinterpret_cast<const char16_t*>(t.Chars()), size_t(t.Length()));
}

// Widens byte by byte without decoding. The loop variable is unsigned, so a byte above 0x7F cannot
// turn into a unit such as 0xFF82.
std::u16string Wide(const std::string& s) {
    std::u16string out;
    for (unsigned char c : s)
        out.push_back(char16_t(c));
    return out;
}

// The styled text written with @ for a marker and a digit or letter for its class (a for 10
// to d for 13): @3a is the marker of class 3 and a.
std::u16string Styled(const std::string& s) {
    // A marker is three units: 1, the class plus 1, and 1 again. So @3a becomes 1, 4, 1, a, and
    // class 0 is written as 1, which keeps zero units out of the text.
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '@') {
            out.push_back(char16_t(static_cast<unsigned char>(s[i])));
            continue;
        }
        // An @ must be followed by its class character. A literal @ cannot be written in this
        // notation.
        const char k = s[i + 1];
        // For example 9 gives class 9 and b gives class 11.
        const int cls = k >= 'a' ? k - 'a' + 10 : k - '0';
        out += {u'\x01', char16_t(cls + 1), u'\x01'};
        // Steps over the class character, which would otherwise be taken as text.
        ++i;
    }
    return out;
}

// The bytes of a token written by hand: its kind, 0 and the name.
std::string NameTokenHex(uint8_t kind, const std::string& name, bool text) {
    // With text set, two zero bytes stand between the head and the name, as the rows for kinds 23
    // and 27 need; kind 9 has none.
    std::string hex = ToHex({kind, 0});
    if (text) hex += " 00 00";
    kztest::Bytes b;
    b.reserve(name.size() + 2);
    // The name is a Pascal string, so its length has to fit in one byte.
    b.push_back(uint8_t(name.size()));
    for (char c : name)
        b.push_back(uint8_t(c));
    // Tokens take an even number of bytes, counting the length byte: ip is 02 69 70 and gets a
    // closing 00, while loc is 03 6C 6F 63 and needs none.
    if (b.size() % 2) b.push_back(0);
    return hex + " " + ToHex(b);
}

// Parses and converts against one test structure. Customers is its table 1, with Name as field 1
// and City as field 2; Invoices is its table 2.
class UnicodeTokensTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        // The symbol texts are cached, and a test may replace them, so they are loaded again
        // before the test body runs.
        ReloadTokenTexts();
    }

    // The parse of the text with table 1's fields as the default ones.
    struct Parsed {
        // The line's tokens as hexadecimal bytes, so that a mismatch can be read in the failure
        // message.
        std::string tokens;
        std::u16string styled;
        // 0 when the parser reports nothing.
        int32_t error;
        int32_t count;
    };
    Parsed Parse(const std::u16string& text) {
        CParser parser(fStructure.Names());
        const int32_t error = parser.Parse(fStructure.Table(1), Text(text), 0, 0);
        // The results are copied into strings here because the parser, which still owns the line,
        // goes away on return.
        Parsed p{ToHex(kztest::TokenBytes(parser.Line())), Str(parser.StyledText()), error,
                 parser.Tokens().GetCount()};
        // The finished line has no slack: its handle is exactly the used bytes plus 20.
        EXPECT_EQ(GetHandleSize(parser.Line()), LineUsedCount(parser.Line()) + 20);
        EXPECT_EQ(LoadS16BE(reinterpret_cast<uint8_t*>(*parser.Line())), 0);
        return p;
    }

    // The line's text with its markers, and without.
    std::u16string Converted(Handle line, bool stripped) {
        // The converter only borrows the line: callers convert the same handle twice and dispose
        // of it themselves.
        CTokens2Text converter(fStructure.Names(), line, fStructure.Table(1));
        TextBuffer text;
        converter.GetText(text);
        return Str(stripped ? text.StripMarkers() : text);
    }

    // Builds a line from ready-made tokens, starting from a cleared handle of the bare overhead.
    // The caller disposes of the result.
    static Handle LineOf(const std::vector<MethodToken>& tokens) {
        Handle line = NewHandleClear(kLineOverhead);
        for (const MethodToken& t : tokens)
            EXPECT_TRUE(AppendTokenToLine(line, t));
        return line;
    }

    TestStructure fStructure;
};

TEST_F(UnicodeTokensTest, TheParserGivesTheTokensStyledTextAndErrorOfEachText) {
    // Longer than one string token holds: the row expects 81 characters (hex 51), an operator
    // token of code 0, and the other 19 (hex 13).
    const std::string s100(100, 's');
    // Too long for a variable name, but short enough to be kept whole in an unresolved token, with
    // error 3.
    const std::string name40(40, 'n');
    const std::string name300(300, 'm');
    const std::string comment100(100, 'c');
    struct Case {
        std::u16string text;
        // Hexadecimal, with spaces wherever they help reading; both sides go through the same
        // formatting before they are compared.
        std::string tokens;
        std::u16string styled; // empty: not checked
        // The rows use 1 for a stray question mark, 2 for a bracketed table name that does not
        // resolve and 3 for a name that is too long. An unresolved token alone is no error, as
        // Orders'Lines shows.
        int32_t error;
    };
    // Numbers in tokens are big-endian. A field token holds the field, then the table, with 0 for
    // the default table: Name is 1 and 0, [Customers]City is 2 and 1. For a subfield the third
    // number counts those that follow: Orders'Lines'Code has 2, then 2 and 1, while
    // Orders'Nothing'Qty has 1, then 3.
    const Case cases[] = {
        {u"", "", u"", 0},
        {u"a := b", "09 00 01 61 07 00 09 00 01 62", Styled("@3a @0:= @3b"), 0},
        {Wide("\"" + s100 + "\""),
         "02 00 00 00 51 " + ToHex(kztest::Bytes(81, 's')) + " 00 00 00 00 02 00 00 00 13 " +
             ToHex(kztest::Bytes(19, 's')),
         u"", 0},
        {u"?x", "09 00 01 78", Styled("@3x"), 1},
        {u"!31-12-2004x!",
         NameTokenHex(27, "!31-12-2004x", true) + " 02 00 04 00 00 00 00 00 00 00",
         Styled("@8!31-12-2004x@0!"), 0},
        {u"$ {", "0D 00 FF FF 18 00", Styled("@b$ @0{"), 0},
        {Wide(name40), NameTokenHex(27, name40, true), u"", 3},
        // Past 255 characters a name is looked up no further: 80 of it are kept.
        {Wide(name300), NameTokenHex(27, std::string(80, 'm'), true), u"", 3},
        {Wide(std::string(300, '7')), NameTokenHex(27, std::string(80, '7'), true), u"", 3},
        // A control character is no operator: alone it makes no token.
        {u"(\x07)", "04 00 05 00", u"", 0},
        {u"0x001F", "02 00 09 00 00 00 00 1F", u"", 0},
        {u"0x00010000", "02 00 09 00 00 01 00 00", u"", 0},
        // A comment too long for one token goes on in the next, nothing lost.
        {Wide("`" + comment100),
         NameTokenHex(23, std::string(80, 'c'), true) + " " +
             NameTokenHex(23, std::string(20, 'c'), true),
         u"", 0},
        // \x and two hexadecimal digits are that byte.
        {u"\"a\\x01b\\x1F\\X0a\\xZ\"", "02 00 00 00 08 61 01 62 1F 0A 5C 78 5A 00", u"", 0},
        {u"\"\\t\\n\\R\\\\\\\"\\'\\?\\q\"", "02 00 00 00 09 09 0A 0D 5C 22 27 3F 5C 71", u"", 0},
        {u"Name", "03 00 00 01 00 00 00 00", Styled("@1Name"), 0},
        {u"[Customers]City", "03 00 00 02 00 01 00 00", u"", 0},
        {u"[Invoices]", "03 00 00 00 00 02 00 00", u"", 0},
        {u"x[Invoices]", NameTokenHex(27, "x[Invoices]", true), u"", 2},
        {u"[Invoices", NameTokenHex(27, "[Invoices", true), u"", 2},
        {u"Orders'Lines'Code", "03 00 00 05 00 00 00 02 00 02 00 01", u"", 0},
        // A part that is not found is passed over; the last must not be a subtable.
        {u"Orders'Nothing'Qty", "03 00 00 05 00 00 00 01 00 03", u"", 0},
        {u"Orders'Lines", NameTokenHex(27, "Orders'Lines", true), u"", 0},
        {u"If", "10 00", Styled("@6If"), 0},
        {u"a^|b\\c//d<<e",
         "09 00 01 61 00 00 12 00 09 00 01 62 00 00 10 00 09 00 01 63 00 00 14 "
         "00 09 00 01 64 00 00 15 00 09 00 01 65",
         u"", 0},
        {u"a<<>", "09 00 01 61 00 00 04 00 00 00 04 00 00 00 05 00", u"", 0},
        // An exponent makes a number text a name.
        {u"1.5e-3", NameTokenHex(9, "1.5e-3", false), u"", 0},
        {u"(a;b)", "04 00 09 00 01 61 06 00 09 00 01 62 05 00", u"", 0},
        {u"\u2020\u2020a\u2020+", "00 00 18 00 09 00 01 61 00 00 16 00", u"", 0},
        {u"\u25CAip:=$2", "23 00 02 69 70 00 07 00 0D 00 00 02", u"", 0},
        {u"$loc ", "1A 00 03 6C 6F 63", Styled("@a$loc "), 0},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.text);
        // For messages only: units above 255 lose their upper byte here.
        const std::string shown(c.text.begin(), c.text.end());
        EXPECT_EQ(p.tokens, ToHex(Hex(c.tokens))) << shown;
        if (!c.styled.empty()) {
            EXPECT_EQ(p.styled, c.styled) << shown;
        }
        EXPECT_EQ(p.error, c.error) << shown;
    }
    // A date as the date order reads it.
    DateRecord date{};
    // The expected token is built from the same text by TextToDate, so the test does not depend on
    // which date order is in force.
    TextToDate(kztest::PStr("31/12/2004"), &date);
    MethodToken dateToken;
    MakeDateConstant(dateToken, date.day, date.month, date.year);
    Handle line = LineOf({dateToken});
    EXPECT_EQ(Parse(u"!31/12/2004!").tokens, ToHex(kztest::TokenBytes(line)));
    // Guards against both sides misreading the date in the same way.
    EXPECT_EQ(date.year, 2004);
    DisposeHandle(line);
    // The table's row for the empty text leaves its styled text unchecked, because an empty
    // expectation means just that; it is checked here.
    const Parsed empty = Parse(u"");
    EXPECT_EQ(empty.count, 0);
    EXPECT_TRUE(empty.styled.empty());
}

// Under a two-byte script the symbols are found through their texts: the tokens are the same.
TEST_F(UnicodeTokensTest, ATwoByteScriptGivesTheSameTokens) {
    const std::u16string texts[] = {u"a:=b+1", u"x<=y*+z", u"[Customers]City#\"s\"", u"a^|b->c",
                                    u"$1:=\u2020\u2020"};
    // The results under the flag as found serve as the expected ones, so they must be gathered
    // before the flag is changed.
    std::vector<std::string> single;
    for (const auto& t : texts)
        single.push_back(Parse(t).tokens);
    const bool saved = gTwoByteText;
    gTwoByteText = true;
    for (size_t i = 0; i < single.size(); ++i)
        EXPECT_EQ(Parse(texts[i]).tokens, single[i]) << i;
    // A symbol text of two characters is one symbol: here the remainder spelled %%.
    {
        // A string list resource: a big-endian 16-bit count, then Pascal strings one after
        // another. The high byte of the count is 0.
        kztest::Bytes list = {0, uint8_t(kSymbolCount)};
        const kztest::PStr remainder("%%");
        for (int16_t k = 1; k <= kSymbolCount; ++k) {
            // Symbols are numbered from 1. Number 36 gets the two-character text, and the others
            // keep the text they have now.
            const uint8_t* text = k == 36 ? static_cast<const uint8_t*>(remainder) : SymbolText(k);
            // The length byte is copied along, hence the plus 1.
            list.insert(list.end(), text, text + text[0] + 1);
        }
        kztest::TopResourceFile symbols;
        symbols.Add(kStringListType, kSymbolTextList, list);
        // Must follow Add, or the parser would go on using the texts loaded earlier.
        ReloadTokenTexts();
        EXPECT_EQ(Parse(u"a%%b").tokens, "09 00 01 61 00 00 11 00 09 00 01 62");
    }
    // The replacing resource file has gone out of scope, so this brings the usual texts back for
    // the checks below.
    ReloadTokenTexts();
    gTwoByteText = saved;
    EXPECT_EQ(FindSymbolText(kztest::PStr(":=")), kSymbolAssignment);
    // 0 means no symbol, which is why the numbers start at 1.
    EXPECT_EQ(FindSymbolText(kztest::PStr("@@")), 0);
}

TEST_F(UnicodeTokensTest, EachTokenRecordsWhereItsTextLies) {
    CParser parser(fStructure.Names());
    parser.Parse(fStructure.Table(1), Text(u"a := b"), 7, 0);
    EXPECT_EQ(parser.KeptFlag(), 7);
    const CTokenArray& tokens = parser.Tokens();
    ASSERT_EQ(tokens.GetCount(), 3);
    const struct {
        // Positions count units of the styled text, markers included. The marker, a and the space
        // take 3 + 1 + 1 units, so the first token ends at 5; the second takes 3 + 2 and ends at
        // 10. The space at 10 belongs to no token, and b starts at 11.
        int32_t start, end;
        uint8_t kind;
    } expected[] = {{0, 5, kTokenProcessVariable}, {5, 10, kTokenAssignment}, {11, 15, 9}};
    for (int32_t i = 0; i < 3; ++i) {
        const CToken* t = tokens.TokenAt(i);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Start(), expected[i].start) << i;
        EXPECT_EQ(t->End(), expected[i].end) << i;
        EXPECT_EQ(TokenKindOf(t->Token()), expected[i].kind) << i;
        EXPECT_EQ(Str(t->Text()), Str(parser.StyledText().Mid(t->Start(), t->End() - t->Start())));
    }
    // The caller may take the line over.
    Handle line = parser.TakeLine();
    // The parser has let go of the line, so disposing of it here does not free it twice.
    EXPECT_EQ(parser.Line(), nullptr);
    DisposeHandle(line);
}

TEST_F(UnicodeTokensTest, TheConverterGivesTheTextOfEachLine) {
    auto op = [](uint8_t code) {
        MethodToken t;
        MakeOperatorToken(t, code);
        return t;
    };
    auto name = [](uint8_t kind, const std::string& n) {
        MethodToken t;
        MakeNameToken(t, kind, kztest::PStr(n));
        return t;
    };
    // For tokens that are complete with their kind, such as the assignment.
    auto kind = [](uint8_t k) {
        MethodToken t;
        ClearToken(t, k);
        return t;
    };
    auto longConstant = [](int32_t v) {
        MethodToken t;
        MakeLongConstant(t, kConstantLong, v);
        return t;
    };
    MethodToken one;
    MakeRealConstant(one, 1);
    MethodToken tabQuote;
    MakeStringConstant(tabQuote, kztest::PStr("\t\""));
    // Number 0 names no command: neither text nor a marker is expected for it.
    MethodToken command0;
    MakeNumberToken(command0, kTokenCommand, 0);
    // -1 stands for a dollar sign without a number, as in the parser's row for a dollar sign and a
    // brace.
    MethodToken parameter;
    MakeNumberToken(parameter, kTokenParameter, -1);
    struct Case {
        const char* what;
        std::vector<MethodToken> tokens;
        std::u16string marked;
        std::u16string plain;
    };
    // Longs are written with four hexadecimal digits while they fit 16 bits: 31 gives 0x001F,
    // 65536 gives 0x00010000. In a run of comments just the first gets the two spaces and the
    // backquote, though both get a marker. Field 9 does not exist, so its table's name is left
    // alone.
    const Case cases[] = {
        {"a:=b+1",
         {name(9, "a"), kind(kTokenAssignment), name(9, "b"), op(kOperatorPlus), one},
         Styled("@3a@0:=@3b@0+@01"),
         u"a:=b+1"},
        {"long 31", {longConstant(31)}, Styled("@00x001F"), u"0x001F"},
        {"long 65536", {longConstant(65536)}, Styled("@00x00010000"), u"0x00010000"},
        {"a tab and a quote", {tabQuote}, Styled("@0\"\\t\\\"\""), u"\"\\t\\\"\""},
        {"two comments",
         {name(23, "first"), name(23, "second")},
         Styled("@9  `first@9second"),
         u"  `firstsecond"},
        {"command 0", {command0}, u"", u""},
        {"spaced operator",
         {name(9, "a"), op(kOperatorCaretBar), name(9, "b")},
         Styled("@3a@0 ^| @3b"),
         u"a ^| b"},
        {"unresolved", {name(27, "x y")}, Styled("@8x y"), u"x y"},
        {"parameter", {parameter}, Styled("@b$"), u"$"},
        {"empty unresolved keeps its marker", {name(27, "")}, Styled("@8"), u""},
        {"field",
         {[] {
             // The token is filled through a reference, so a lambda called on the spot makes it
             // usable in the initializer.
             MethodToken t;
             MakeFieldTokenValue(t, 2, 1, 0, nullptr);
             return t;
         }()},
         Styled("@1[Customers]City"),
         u"[Customers]City"},
        {"bad field",
         {[] {
             MethodToken t;
             MakeFieldTokenValue(t, 9, 1, 0, nullptr);
             return t;
         }()},
         Styled("@2[Customers]"),
         u"[Customers]"},
    };
    for (const Case& c : cases) {
        Handle line = LineOf(c.tokens);
        EXPECT_EQ(Converted(line, false), c.marked) << c.what;
        EXPECT_EQ(Converted(line, true), c.plain) << c.what;
        DisposeHandle(line);
    }
}

TEST_F(UnicodeTokensTest, ConvertingTwiceGivesTheSameText) {
    MethodToken a;
    MakeNameToken(a, kTokenComment, kztest::PStr("note"));
    Handle line = LineOf({a, a});
    // Comments refer to no field, so the line can do without a default table.
    CTokens2Text converter(fStructure.Names(), line, nullptr);
    EXPECT_EQ(converter.FirstKind(), kTokenComment);
    TextBuffer first, second;
    converter.GetText(first);
    // A second conversion must not append to the first one's text.
    converter.Convert();
    converter.GetText(second);
    EXPECT_EQ(Str(first), Str(second));
    // Both buffers hold the same block, so the second conversion did not build a new text either.
    EXPECT_EQ(first.Block(), second.Block());
    EXPECT_EQ(converter.CurrentClass(), 9);
    DisposeHandle(line);
}

TEST_F(UnicodeTokensTest, ConstantTextsEscapeEveryControlCharacter) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The first string gives its length explicitly, because its leading zero byte would otherwise
    // end it. Characters without an escape letter get \x and two lower-case digits.
    const Case cases[] = {
        {std::string("\x00\x01\x1F", 3), "\"\\x00\\x01\\x1f\""},
        {"\t\n\r\"\\", "\"\\t\\n\\r\\\"\\\\\""},
        {"abc", "\"abc\""},
    };
    for (const Case& c : cases) {
        MethodToken t;
        MakeStringConstant(t, kztest::PStr(c.bytes));
        uint8_t out[256];
        ConstantToText(t, out, sizeof out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), c.text) << c.text;
    }
    // A string that does not fit is cut before an escape and still closed.
    MethodToken controls;
    // 81 characters at four each would take 324, more than a Pascal string can hold.
    MakeStringConstant(controls, kztest::PStr(std::string(81, '\x07')));
    uint8_t out[256];
    ConstantToText(controls, out, sizeof out);
    // Two quotes and 63 escapes make 254 characters; a 64th escape would bring it to 258, beyond
    // 255.
    EXPECT_EQ(out[0], 2 + 63 * 4);
    EXPECT_EQ(out[out[0]], '"');
    // Of 12 bytes one is the length, leaving 11 characters: two quotes and two escapes take 10,
    // and a third escape would need 14.
    ConstantToText(controls, out, 12);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "\"\\x07\\x07\"");
}

// Lines through text and back: the tokens come back byte for byte.
TEST_F(UnicodeTokensTest, LinesComeBackFromTheirTextOverAControlCharacterCorpus) {
    std::vector<std::vector<MethodToken>> corpus;
    auto str = [](const std::string& s) {
        MethodToken t;
        MakeStringConstant(t, kztest::PStr(s));
        return t;
    };
    // Every control character, alone between letters and all together in runs.
    for (int c = 0; c < 32; ++c)
        corpus.push_back({str(std::string("a") + char(c) + "b")});
    // Two runs of 16 characters, short enough for one string token each, so that no splitting
    // interferes with the comparison.
    for (int from = 0; from < 32; from += 16) {
        std::string run;
        for (int c = from; c < from + 16; ++c)
            run += char(c);
        corpus.push_back({str(run)});
    }
    corpus.push_back({str("\x7F quote \" and \\ back")});
    MethodToken a, assign, plus, field, hex, real, question;
    MakeNameToken(a, kTokenProcessVariable, kztest::PStr("a"));
    ClearToken(assign, kTokenAssignment);
    MakeOperatorToken(plus, kOperatorPlus);
    // The table is given as 1, not 0: the converter writes [Customers] in front, and the parser
    // then stores the table's number again.
    MakeFieldTokenValue(field, 2, 1, 0, nullptr);
    MakeLongConstant(hex, kConstantLong, 0x1F);
    MakeRealConstant(real, 2.5);
    MakeOperatorToken(question, kOperatorQuestionPlus);
    corpus.push_back({a, assign, field, plus, str("\t\r\n"), plus, hex, question, real});
    for (size_t i = 0; i < corpus.size(); ++i) {
        Handle line = LineOf(corpus[i]);
        // The parser takes plain text, so the markers have to be stripped first.
        const std::u16string text = Converted(line, true);
        CParser parser(fStructure.Names());
        EXPECT_EQ(parser.Parse(fStructure.Table(1), Text(text), 0, 0), 0) << i;
        EXPECT_EQ(ToHex(kztest::TokenBytes(parser.Line())), ToHex(kztest::TokenBytes(line)))
            << i << " " << std::string(text.begin(), text.end());
        DisposeHandle(line);
    }
}

TEST_F(UnicodeTokensTest, ABitMaskHoldsTheCodesBelow256) {
    CBitMask mask;
    ASSERT_NE(mask.Bytes(), nullptr);
    // 256 and 70000 lie outside the mask's 32 bytes and must be ignored.
    for (uint32_t c : {0u, 7u, 8u, 255u, 256u, 70000u})
        mask.Set(c);
    // Code 0 is the highest bit of the first byte and code 7 its lowest, 0x80 + 0x01; code 8
    // starts the next byte.
    EXPECT_EQ(mask.Bytes()[0], 0x81);
    EXPECT_EQ(mask.Bytes()[1], 0x80);
    EXPECT_EQ(mask.Bytes()[31], 0x01);
    EXPECT_TRUE(mask.Has(255));
    EXPECT_FALSE(mask.Has(256));
    EXPECT_FALSE(mask.Has(1));
    mask.Clear(7);
    EXPECT_FALSE(mask.Has(7));
}

// A parse while every allocation fails in turn ends cleanly and frees what it made.
TEST_F(UnicodeTokensTest, AParseWhereAllocationsFailLeaksNothing) {
    const std::u16string text = u"a := [Customers]Name + \"text\" `note";
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        // The source is built inside the operation so that its own allocation is made to fail too.
        TextBuffer source;
        if (!source.AssignUnits(int32_t(text.size()),
                                reinterpret_cast<const UniChar*>(text.data())))
            return false;
        auto parser = std::make_unique<CParser>(fStructure.Names());
        if (!parser) return false;
        parser->Parse(fStructure.Table(1), source, 0, 0);
        // Six tokens: a, the assignment, the field, the plus, the string and the comment.
        const bool whole = parser->Line() && parser->Tokens().GetCount() == 6;
        // Whatever was made holds together: the line's tokens are a prefix of some parse.
        if (parser->Line()) {
            EXPECT_EQ(GetHandleSize(parser->Line()), LineUsedCount(parser->Line()) + 20);
        }
        Handle line = parser->Line();
        // A line cut short by a failed allocation is not converted; the lambda runs only after a
        // whole parse.
        const bool converted = whole && [&] {
            CTokens2Text converter(fStructure.Names(), line, fStructure.Table(1));
            TextBuffer out;
            converter.GetText(out);
            return !out.IsEmpty();
        }();
        return whole && converted;
    };
    // Guards against an operation that allocates so little that the test would prove nothing.
    EXPECT_GT(kztest::FailEachStep(spec), 5);
}

} // namespace
