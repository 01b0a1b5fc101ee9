/*
 * Feeds short resource source texts to the compiler and compares either the bytes it writes or its
 * first error with what is expected. A good source goes through AddSourceText and then Write; a
 * bad one must make AddSourceText return false and leave a message that starts with the source's
 * name and line. The folder passed with a text is where its file fields are looked up, so a test
 * that names a file writes it there first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../tools/rescomp/Compiler.h"
#include "Bytes.h"
#include "TempFolder.h"

namespace {

using kztest::FixtureHex;
using kztest::Hex;

class Rescomp : public kztest::TempFolderTest {};

TEST_F(Rescomp, SmallTextGivesTheGoldenFile) {
    const std::string text = R"(# the golden fixture's three resources
resource 'STR#' 128 "Greetings" {
    strings { "Hello" "World" }
}
resource 'DATA' 5 purgeable { hex "01 0203" }
resource 'DATA' 6 { }
)";
    kzrescomp::Compiler c;
    // The message is streamed only when the assertion fails, so Errors()[0] is not reached while
    // the list is empty.
    ASSERT_TRUE(c.AddSourceText(text, "golden.r", "")) << c.Errors()[0];
    std::vector<uint8_t> out;
    ASSERT_TRUE(c.Write(out));
    EXPECT_EQ(out, FixtureHex("platform/resource-map.hex"));
}

TEST_F(Rescomp, TypedFieldsInMacRoman) {
    kztest::WriteFileBytes(Path("table.bin"), {0xAA, 0xBB});
    // The é is two bytes here (C3 A9) and must come out as the single byte 8E, both in the name
    // and in the pstring. The doubled backslash leaves \x7F for the compiler to read.
    const std::string text = "resource 'TEST' -2 \"\xC3\xA9\" locked {\n"
                             "  byte -1 word 0x1234 long 'ABCD' pstring \"caf\xC3\xA9\\x7F\"\n"
                             "  file \"table.bin\"\n"
                             "}\n";
    kzrescomp::Compiler c;
    ASSERT_TRUE(c.AddSourceText(text, "typed.r", fFolder.Path())) << c.Errors()[0];
    std::vector<uint8_t> out;
    ASSERT_TRUE(c.Write(out));
    std::vector<uint8_t> want(256, 0);
    auto put = [&](const char* hex) {
        std::vector<uint8_t> b = Hex(hex);
        want.insert(want.end(), b.begin(), b.end());
    };
    // header: data 256, map 275, data length 19, map length 52
    std::copy_n(Hex("00000100 00000113 00000013 00000034").begin(), 16, want.begin());
    // The length 0F is 1 + 2 + 4 + 6 + 2 bytes: byte, word, long, the pstring with its length
    // byte, and the file. With the four length bytes the data takes 19.
    put("0000000F FF 1234 41424344 05 6361668E7F AABB");      // data
    put("00000100 00000113 00000013 00000034 00000000 0000"); // map header
    // The type list starts 28 bytes into the map; 10 bytes of types and a 12-byte entry put the
    // names at 50 (0x32).
    put("0000 001C 0032");                                    // attributes, list offsets
    put("0000 54455354 0000 000A");                           // one type, one resource
    put("FFFE 0000 10 000000 00000000");                      // id -2, name 0, locked
    put("01 8E");                                             // name "é"
    EXPECT_EQ(out, want);
}

TEST_F(Rescomp, ErrorsNameFileAndLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"resource 'STR ' 1 {\n  pstring \"\xE2\x82\xAC\xE4\xB8\x80\"\n}\n",
         "bad.r:2: text has a character"},
        {"\n\nresource 'AB' 1 { }\n", "bad.r:3: a type code has four characters"},
        {"resource 'DATA' 40000 { }\n", "bad.r:1: number 40000 out of range"},
        {"resource 'DATA' 1 {\n byte 256\n}\n", "bad.r:2: number 256 out of range"},
        {"resource 'DATA' 1 {\n\n word x12\n}\n", "bad.r:3: expected a number"},
        {"resource 'DATA' 1 shiny { }\n", "bad.r:1: unknown attribute \"shiny\""},
        {"resource 'DATA' 1 {\n bogus 1\n}\n", "bad.r:2: unknown field \"bogus\""},
        {"resource 'DATA' 1 {\n hex \"ABC\"\n}\n", "bad.r:2: odd number of hex digits"},
        {"resource 'DATA' 1 {\n pstring \"open\n}\n", "bad.r:2: unterminated string"},
        {"resource 'DATA' 1 {\n file \"no-such-file\"\n}\n", "bad.r:2: cannot read file"},
        {"resource 'DATA' 1 { }\n# again\nresource 'DATA' 1 { }\n", "bad.r:3: resource 1"},
        {"resource 'DATA' 1 {\n byte 1\n", "bad.r:1: resource not closed"},
        {"data 'DATA' 1 { }\n", "bad.r:1: expected \"resource\""},
    };
    for (const auto& k : cases) {
        kzrescomp::Compiler c;
        EXPECT_FALSE(c.AddSourceText(k.text, "bad.r", fFolder.Path())) << k.text;
        ASSERT_FALSE(c.Errors().empty()) << k.text;
        // Searching backwards from position 0 can match only at the start, so a case may give just
        // the beginning of its message.
        EXPECT_EQ(c.Errors()[0].rfind(k.error, 0), 0u) << c.Errors()[0];
    }

    // 256 characters are one more than a length byte can count.
    std::string longText = "resource 'STR ' 1 { pstring \"" + std::string(256, 'x') + "\" }";
    kzrescomp::Compiler c;
    EXPECT_FALSE(c.AddSourceText(longText, "long.r", ""));
    EXPECT_EQ(c.Errors().at(0), "long.r:1: a length-byte string holds at most 255 bytes");
}

TEST_F(Rescomp, FailedSourceAddsNothing) {
    kzrescomp::Compiler c;
    ASSERT_TRUE(c.AddSourceText("resource 'DATA' 1 { byte 1 }", "a.r", ""));
    // Resource 2 is well formed, but the error in resource 3 must drop the whole source: the
    // output has to equal that of a compiler that saw a.r alone.
    EXPECT_FALSE(
        c.AddSourceText("resource 'DATA' 2 { byte 2 }\nresource 'DATA' 3 { byte }", "b.r", ""));
    std::vector<uint8_t> out, one;
    ASSERT_TRUE(c.Write(out));
    kzrescomp::Compiler d;
    ASSERT_TRUE(d.AddSourceText("resource 'DATA' 1 { byte 1 }", "a.r", ""));
    ASSERT_TRUE(d.Write(one));
    EXPECT_EQ(out, one);
}

} // namespace
