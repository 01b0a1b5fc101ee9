// The picture format parsers: one class per picture format the application knows by file
// type, behind one factory. Only the QuickDraw picture parser reads anything: it walks the
// opcodes of a version 2 picture on a stream, skipping each opcode's data by its length rule,
// and finds the offsets of a given opcode. The others answer no image and cannot be opened.
//
// A version 2 picture on the stream, big-endian: a 16-bit size, the 8-byte frame, then 16-bit
// opcodes, each followed by its data and, after data of odd length, a pad byte, so that every
// opcode starts at an even offset. A picture file puts a 512-byte header before it. The walk
// reads only inside the stream; a read or a move that fails ends it, and so does an opcode
// whose data length is unknown.
#pragma once

#include <cstdint>

#include "toolbox/core/VObject.h"

class VStream;
class VPictData;

// Image kinds of the parsers (and of the picture values).
constexpr int16_t kImageKindPict = 1;
constexpr int16_t kImageKindEmf = 2;
constexpr int16_t kImageKindWmf = 3;
constexpr int16_t kImageKindDxf = 4;
constexpr int16_t kImageKindEpsf = 5;
constexpr int16_t kImageKindBmp = 100;
constexpr int16_t kImageKindGif = 101;
constexpr int16_t kImageKindPcx = 102;
constexpr int16_t kImageKindJpeg = 103;
constexpr int16_t kImageKindTiff = 104;
constexpr int16_t kImageKindQuickTime = 105;
constexpr int16_t kImageKindPixels = 106;

// What a placeholder parser's Open answers.
constexpr int32_t kParserNotSupported = -2;
// The first opcode of a picture in memory and in a file.
constexpr int32_t kPictFileHeaderSize = 512;
constexpr int32_t kPictFirstOpcode = 10;
constexpr int32_t kPictFirstOpcodeInFile = kPictFileHeaderSize + kPictFirstOpcode;

class VImageParser : public VObject {
public:
    // The stream stays the caller's; fromFile: it holds a whole picture file.
    VImageParser(VStream* stream, bool fromFile) : fStream(stream), fFromFile(fromFile) {}

    virtual int32_t ParserQueryA() { return 0; }
    // A new picture value, or null.
    virtual VPictData* CreateImage() { return nullptr; }
    virtual int32_t ParserQueryB() { return 0; }
    virtual int32_t Open() { return kParserNotSupported; }
    virtual void Close() {}

protected:
    VStream* fStream;
    bool fFromFile;
};

// Not yet open.
constexpr int32_t kPictParserClosed = -1;

class VPictParser : public VImageParser {
public:
    VPictParser(VStream* stream, bool fromFile) : VImageParser(stream, fromFile) {}

    // 202 when open already; else the stream's open result. The stream reads big-endian.
    int32_t Open() override;
    void Close() override;
    bool IsOpen() const { return fState != kPictParserClosed; }

    // The offset of the next target opcode on the stream, or -1 when the walk ends first. At
    // position 0 the walk starts at the first opcode; otherwise it goes on from the stream's
    // position. The match's data is skipped, so the next call goes on after it and never walks
    // pixel data.
    int32_t FindOpcode(uint16_t target);
    // The data bytes still to skip after the opcode word (its length fields read from the
    // stream), or -1 when the opcode cannot be skipped or a read fails.
    static int64_t OpcodeDataLength(VStream* stream, uint16_t opcode);

private:
    // Moves on by count bytes and to an even offset; false (the stream at its end) when that
    // leaves the stream.
    bool Skip(int64_t count);

    // The stream's size noted at opening, or kPictParserClosed.
    int32_t fState = kPictParserClosed;
};

// The placeholders, one type per format.
template <int16_t Kind> class VPlaceholderParser final : public VImageParser {
public:
    using VImageParser::VImageParser;
};
using VEmfParser = VPlaceholderParser<kImageKindEmf>;
using VWmfParser = VPlaceholderParser<kImageKindWmf>;
using VDxfParser = VPlaceholderParser<kImageKindDxf>;
using VEpsfParser = VPlaceholderParser<kImageKindEpsf>;
using VBmpParser = VPlaceholderParser<kImageKindBmp>;
using VGifParser = VPlaceholderParser<kImageKindGif>;
using VPcxParser = VPlaceholderParser<kImageKindPcx>;
using VJpegParser = VPlaceholderParser<kImageKindJpeg>;
using VTiffParser = VPlaceholderParser<kImageKindTiff>;
using VPixelParser = VPlaceholderParser<kImageKindPixels>;

// A new parser of the image kind on the stream, or null for a kind without one.
VImageParser* MakeImageParser(int16_t kind, VStream* stream, bool fromFile);
