// The picture parsers: the factory, the placeholders, and the QuickDraw parser's opcode walk
// over hand-written version 2 pictures in memory and in files.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "../PictFixtures.h"
#include "drawing/PictureScan.h"
#include "drawing/pictures/ImageParsers.h"
#include "toolbox/core/VStream.h"

namespace {

using namespace kzpict;
using kztest::Hex;

// A picture with the header, a clip and a short comment: the comment is the mark the walks
// look for after what a test puts in front of it.
constexpr uint16_t kMark = 0x00A0;

void Mark(Bytes& b) {
    Append(b, {0x00, 0xA0, 0x00, 0x07});
}

// The offsets of the opcode's matches, one call after the other.
std::vector<int32_t> Matches(const Bytes& bytes, uint16_t opcode, bool fromFile = false) {
    VPtrStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    VPictParser parser(&stream, fromFile);
    EXPECT_EQ(parser.Open(), 0);
    std::vector<int32_t> found;
    for (int32_t at = parser.FindOpcode(opcode); at >= 0; at = parser.FindOpcode(opcode)) {
        found.push_back(at);
        if (found.size() > 100) break;
    }
    parser.Close();
    return found;
}

TEST(VPictParser, MemoryWalksStartAtTenAndFilesAtFiveHundredTwentyTwo) {
    Bytes picture = Header();
    const size_t mark = picture.size();
    Mark(picture);
    End(picture);
    EXPECT_EQ(Matches(picture, kMark), std::vector<int32_t>{static_cast<int32_t>(mark)});
    // The version opcode at 10 is found in memory; in a file its place is header bytes.
    EXPECT_EQ(Matches(picture, 0x0011), std::vector<int32_t>{10});

    Bytes file(kPictFileHeaderSize, 0x11); // header bytes that look like opcodes
    file.insert(file.end(), picture.begin(), picture.end());
    EXPECT_EQ(Matches(file, kMark, true),
              std::vector<int32_t>{static_cast<int32_t>(kPictFileHeaderSize + mark)});
    EXPECT_EQ(Matches(file, 0x0011, true), std::vector<int32_t>{kPictFirstOpcodeInFile});
}

TEST(VPictParser, AnUnknownOpcodeEndsTheWalk) {
    Bytes picture = Header();
    Word(picture, 0x0065);
    Mark(picture);
    End(picture);
    EXPECT_TRUE(Matches(picture, kMark).empty());
}

TEST(VPictParser, CountedDataIsSkippedByItsRule) {
    struct Case {
        const char* name;
        Bytes data; // after the header, before the mark
    } cases[] = {
        // Long comment: kind, size 10, ten bytes: 2 + 2 + 10 after the opcode.
        {"long comment", Hex("00A1 0064 000A 0102 0304 0506 0708 090A")},
        // LongText: point, count, text; odd and even counts keep the opcodes on even offsets.
        {"long text of 3", Hex("0028 0001 0002 03 414243")},
        {"long text of 4", Hex("0028 0001 0002 04 41424344 00")},
        {"DH text of 2", Hex("0029 05 02 4142")},
        {"DHDV text of 1", Hex("002B 05 06 01 41")},
        {"DV text of 0", Hex("002A 05 00")},
        {"clip region", Hex("0001 000A 0000 0000 0001 0004")},
        {"odd size word", Hex("0070 0005 414243 00")},
        {"long length", Hex("8100 00000003 414243 00")},
        {"fixed lengths", Hex("0007 00010001 001A FFFF 0000 0000 0020 0000 0000 0001 0001")},
        {"nops", Hex("00FF 0000 001E")},
    };
    for (const Case& c : cases) {
        Bytes picture = Header();
        picture.insert(picture.end(), c.data.begin(), c.data.end());
        const size_t mark = picture.size();
        Mark(picture);
        End(picture);
        EXPECT_EQ(Matches(picture, kMark), std::vector<int32_t>{static_cast<int32_t>(mark)})
            << c.name;
    }
}

TEST(VPictParser, DirectBitsSkipTheirRowsWhateverTheirTop) {
    struct Case {
        const char* name;
        PixMapSpec spec;
    } cases[] = {
        {"16 bits, top 0", {0x009A, 0, 0, 2, 4, 8, 1, 16, 3, 5}},
        {"16 bits, top 5", {0x009A, 5, 3, 7, 7, 8, 1, 16, 3, 5}},
        {"32 bits, top 5", {0x009A, 5, 3, 8, 7, 16, 1, 32, 3, 8}},
        {"with a mask region", {0x009B, 5, 3, 8, 7, 16, 1, 32, 3, 8}},
    };
    for (const Case& c : cases) {
        Bytes picture = Header();
        Clip(picture);
        UnpackedDirectBits(picture, c.spec, 0xA0);
        const size_t mark = picture.size();
        Mark(picture);
        End(picture);
        EXPECT_EQ(Matches(picture, kMark), std::vector<int32_t>{static_cast<int32_t>(mark)})
            << c.name;
    }
}

TEST(VPictParser, PackedDirectBitsSkipEachRowsCount) {
    PixMapSpec s{0x009A, 3, 0, 5, 4, 16, 4, 32, 3, 8};
    Bytes picture = Header();
    const size_t at = DirectBits(picture, s);
    // Two rows: counts 3 and 5 (bytes, the rows being no wider than 250 bytes).
    Append(picture, {3, 0xA0, 0xA0, 0xA0, 5, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0});
    const size_t mark = picture.size();
    Mark(picture);
    End(picture);
    EXPECT_EQ(Matches(picture, kMark), std::vector<int32_t>{static_cast<int32_t>(mark)});
    EXPECT_EQ(Matches(picture, 0x009A), std::vector<int32_t>{static_cast<int32_t>(at)});
}

TEST(VPictParser, PackedBitsRowsRunFromTheTop) {
    // Packed bits rectangle: row bytes 8, bounds top 2 to bottom 4 (two rows), the pixel map's
    // rest, a colour table of two entries, rectangles and mode, then two rows of counts 2 and 1.
    Bytes picture = Header();
    Append(picture, Hex("0098 8008 0002 0000 0004 0008"));
    picture.insert(picture.end(), 18 + 2 + 22, 0);
    Append(picture, Hex("0001")); // table size: two entries
    picture.insert(picture.end(), 2 * 8 + 18, 0);
    Append(picture, Hex("02 AAAA 01 BB"));
    picture.push_back(0); // pad
    const size_t mark = picture.size();
    Mark(picture);
    End(picture);
    EXPECT_EQ(Matches(picture, kMark), std::vector<int32_t>{static_cast<int32_t>(mark)});
}

TEST(VPictParser, EachMatchIsAnsweredOnceAndItsDataSkipped) {
    Bytes picture = Header();
    Clip(picture);
    const size_t first = UnpackedDirectBits(picture, {});
    const size_t second = UnpackedDirectBits(picture, {});
    End(picture);
    EXPECT_EQ(Matches(picture, 0x009A),
              (std::vector<int32_t>{static_cast<int32_t>(first), static_cast<int32_t>(second)}));
}

TEST(VPictParser, OpensOnceAndAnswersNothingWhenClosed) {
    Bytes picture = Header();
    Mark(picture);
    VPtrStream stream(picture.data(), static_cast<int32_t>(picture.size()));
    VPictParser parser(&stream, false);
    EXPECT_EQ(parser.FindOpcode(kMark), -1);
    EXPECT_EQ(parser.Open(), 0);
    EXPECT_EQ(parser.Open(), 202);
    EXPECT_EQ(parser.ParserQueryA(), 0);
    EXPECT_EQ(parser.CreateImage(), nullptr);
    EXPECT_EQ(parser.ParserQueryB(), 0);
    parser.Close();
    EXPECT_FALSE(parser.IsOpen());
    EXPECT_EQ(parser.FindOpcode(kMark), -1);
}

TEST(MakeImageParser, GivesThePictParserForPicturesAndPlaceholdersForTheRest) {
    Bytes picture = Header();
    VPtrStream stream(picture.data(), static_cast<int32_t>(picture.size()));
    for (int16_t kind : {kImageKindPict, kImageKindQuickTime}) {
        std::unique_ptr<VImageParser> parser(MakeImageParser(kind, &stream, false));
        EXPECT_NE(dynamic_cast<VPictParser*>(parser.get()), nullptr) << kind;
    }
    for (int16_t kind :
         {kImageKindEmf, kImageKindWmf, kImageKindDxf, kImageKindEpsf, kImageKindBmp, kImageKindGif,
          kImageKindPcx, kImageKindJpeg, kImageKindTiff, kImageKindPixels}) {
        std::unique_ptr<VImageParser> parser(MakeImageParser(kind, &stream, true));
        ASSERT_NE(parser, nullptr) << kind;
        EXPECT_EQ(dynamic_cast<VPictParser*>(parser.get()), nullptr) << kind;
        EXPECT_EQ(parser->Open(), kParserNotSupported) << kind;
        EXPECT_EQ(parser->CreateImage(), nullptr) << kind;
        EXPECT_EQ(parser->ParserQueryA(), 0) << kind;
        EXPECT_EQ(parser->ParserQueryB(), 0) << kind;
        parser->Close();
    }
    EXPECT_NE(dynamic_cast<VGifParser*>(
                  std::unique_ptr<VImageParser>(MakeImageParser(101, &stream, true)).get()),
              nullptr);
    for (int16_t kind : {0, 6, 99, 107, -1})
        EXPECT_EQ(MakeImageParser(kind, &stream, false), nullptr) << kind;
}

// The scan over pictures built for it.

TEST(ScanPictureDirectBits, EveryDirectBitsOpcodeIsClampedNotOnlyTheFirst) {
    Bytes picture = Header();
    Clip(picture);
    PixMapSpec s;
    s.cmpSize = 16;
    const size_t first = UnpackedDirectBits(picture, s);
    const size_t second = UnpackedDirectBits(picture, s);
    End(picture);
    Bytes expected = picture;
    expected[first + 39] = 8;
    expected[second + 39] = 8;
    EXPECT_TRUE(ScanPictureDirectBits(picture.data(), static_cast<int32_t>(picture.size())));
    EXPECT_EQ(picture, expected);
}

TEST(ScanPictureDirectBits, AWordThatLooksLikeDirectBitsInsidePixelDataIsNeverRewritten) {
    // Read as opcodes, this pixel map leads a walk that did not skip the match's data (base
    // address 0000 00FF, row bytes 80FF, bounds 0 0 1 24 read as a clip whose size skips to the
    // component size ...) into the pixels at their 12th byte, where a 0x009A word stands with a
    // component size word of 16 38 bytes further.
    PixMapSpec s{0x009A, 0, 0, 1, 24, 255, 1, 16, 3, 8};
    Bytes picture = Header();
    const size_t at = DirectBits(picture, s);
    Bytes pixels(255, 0);
    pixels[12] = 0x00;
    pixels[13] = 0x9A;
    pixels[12 + 38] = 0x00;
    pixels[12 + 39] = 0x10;
    picture.insert(picture.end(), pixels.begin(), pixels.end());
    picture.push_back(0);
    End(picture);
    ASSERT_EQ(at + 70 + 12, 122u);
    const Bytes before = picture;
    EXPECT_FALSE(ScanPictureDirectBits(picture.data(), static_cast<int32_t>(picture.size())));
    EXPECT_EQ(picture, before);
}

// Seeded, bounded mutations of a few pictures: whatever the bytes, the scan reads and writes
// only inside the picture (its bytes live in a block of exactly their size, which the sanitizer
// tree checks), and the only bytes it changes are component size words of direct bits opcodes,
// each set to 8 from a larger value.
TEST(ScanPictureDirectBits, MutatedPicturesChangeOnlyComponentSizeWords) {
    std::vector<Bytes> seeds;
    {
        Bytes b = Header();
        Clip(b);
        PixMapSpec s;
        s.cmpSize = 16;
        UnpackedDirectBits(b, s);
        s.opcode = 0x009B;
        UnpackedDirectBits(b, s);
        End(b);
        seeds.push_back(b);
    }
    {
        Bytes b = Header();
        Append(b, Hex("00A1 0064 000A 0102 0304 0506 0708 090A 0028 0001 0002 03 414243"));
        PixMapSpec s{0x009A, 3, 0, 5, 4, 16, 4, 32, 3, 16};
        DirectBits(b, s);
        Append(b, {3, 0xA0, 0xA0, 0xA0, 5, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0});
        End(b);
        seeds.push_back(b);
    }
    std::mt19937 random(35);
    for (int round = 0; round < 3000; ++round) {
        const Bytes& seed = seeds[static_cast<size_t>(round) % seeds.size()];
        Bytes mutated = seed;
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % mutated.size();
            switch (random() % 4) {
            case 0:
                mutated[at] = static_cast<uint8_t>(random());
                break;
            case 1:
                mutated[at] = 0xFF;
                break;
            case 2:
                mutated[at] = 0;
                break;
            default:
                mutated.resize(at + 1); // cut
                break;
            }
        }
        const size_t size = mutated.size();
        auto block = std::make_unique<uint8_t[]>(size);
        std::copy(mutated.begin(), mutated.end(), block.get());
        const bool changed = ScanPictureDirectBits(block.get(), static_cast<int32_t>(size));
        bool differs = false;
        for (size_t i = 0; i < size; ++i) {
            if (block[i] == mutated[i]) continue;
            differs = true;
            bool inWord = false;
            for (size_t w : {i, i - 1}) {
                if (i == 0 && w != i) continue;
                if (w + 2 > size || w < 38) continue;
                const int16_t old = static_cast<int16_t>(mutated[w] << 8 | mutated[w + 1]);
                const uint16_t now = static_cast<uint16_t>(block[w] << 8 | block[w + 1]);
                const uint16_t op = static_cast<uint16_t>(mutated[w - 38] << 8 | mutated[w - 37]);
                if (now == 8 && old > 8 && (op == 0x009A || op == 0x009B)) inWord = true;
            }
            ASSERT_TRUE(inWord) << "round " << round << " byte " << i;
        }
        EXPECT_EQ(changed, differs) << "round " << round;
    }
}

} // namespace
