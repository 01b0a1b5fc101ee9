// The pieces that the form definition stream's writer, its readers and the layout objects share:
// chunk ids, the drawing and font states that 'DRAW' and 'FONT' chunks carry, the writer's
// state, and the field helpers that read a chunk's numbers in the stream's byte order.
//
// Numbers are written big-endian. A reader reads each field either as bytes, as 16-bit words
// or as 32-bit longs through the chunk layer; words and longs come back as big-endian bytes
// whatever the stream's order (the layer swaps them in a byte-reversed stream), so they are
// always decoded big-endian. A multi-byte number read as bytes keeps the stream's order and is
// decoded by it (ReadState::swapped).
//
// Drawing state (31 bytes; a 'DRAW' chunk is these and one reserved 0 byte):
//   0  8  fill pattern         bytes
//   8  8  frame pattern        bytes
//   16 2  pen width            word
//   18 2  pen height           word
//   20 4  foreground 0xRRGGBB  long
//   24 4  background 0xRRGGBB  long
//   28 1  filled, 29 1 has-frame, 30 1 fine-line
// An older 'DRAW' of any other size holds two palette indexes at 20 and 22 (words) and the three
// flags at 24 to 26.
//
// Font state ('FONT', 12 bytes of words; an older chunk of 8 bytes stops after the face):
//   font number, size, justification, face, style-sheet id (-1 none), the style sheet's line
//   height.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <cstring>

#include "dbfiles/IffStreams.h"
#include "shell/windows/FormRecords.h"

constexpr int32_t ChunkId(const char (&tag)[5]) {
    return int32_t(uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 |
                   uint32_t(uint8_t(tag[2])) << 8 | uint32_t(uint8_t(tag[3])));
}

constexpr int32_t kChunkLayout = ChunkId("LAYO");
constexpr int32_t kChunkObjectGroup = ChunkId("OBJG");
constexpr int32_t kChunkObjectSet = ChunkId("OBJS");
constexpr int32_t kChunkVersion = ChunkId("Vers");
constexpr int32_t kChunkEditorValues = ChunkId("KhPr");
constexpr int32_t kChunkLayers = ChunkId("Layr");
constexpr int32_t kChunkNameCounters = ChunkId("Nam#");
constexpr int32_t kChunkDraw = ChunkId("DRAW");
constexpr int32_t kChunkFont = ChunkId("FONT");
constexpr int32_t kChunkFlags = ChunkId("FLAG");
constexpr int32_t kChunkPageCount = ChunkId("PAG#");
constexpr int32_t kChunkPage = ChunkId("PAGE");
constexpr int32_t kChunkValueList = ChunkId("DfSt");
constexpr int32_t kChunkFontNames = ChunkId("FON#");
constexpr int32_t kChunkMethod = ChunkId("CCKz");
constexpr int32_t kChunkExtras = ChunkId("SATT");
constexpr int32_t kChunkThemes = ChunkId("Thm#");
constexpr int32_t kChunkRect = ChunkId("RECT");
constexpr int32_t kChunkRoundRect = ChunkId("RRCT");
constexpr int32_t kChunkOval = ChunkId("OVAL");
constexpr int32_t kChunkLine = ChunkId("LINE");
constexpr int32_t kChunkMatrix = ChunkId("GRID");
constexpr int32_t kChunkText = ChunkId("TEXT");
constexpr int32_t kChunkGroupBox = ChunkId("GRPB");
constexpr int32_t kChunkGroup = ChunkId("GRUP");
constexpr int32_t kChunkPicture = ChunkId("PICT");
constexpr int32_t kChunkLibraryPicture = ChunkId("SPIC");
constexpr int32_t kChunkSubform = ChunkId("MULT");
constexpr int32_t kChunkField = ChunkId("FILD");
constexpr int32_t kChunkVariable = ChunkId("VAR ");
constexpr int32_t kChunkListBox = ChunkId("GDTL");
constexpr int32_t kChunkListBoxColumn = ChunkId("GCOL");
constexpr ResType kMethodResourceType = 0x43434B7A; // 'CCKz'
constexpr uint32_t kStringListTag = 0x53545223;     // 'STR#'
constexpr uint32_t kStringListTagReversed = 0x23525453;

// Form-object colours (FormColor, 0xRRGGBB or the automatic markers) and event masks
// (FormEventMask) are the runtime records' types.
constexpr FormColor kFormBlack = MakeFormColor(0);
constexpr FormColor kFormWhite = MakeFormColor(0xFFFFFF);
// A colour read as 0xFFFF00FF (an unset colour of older streams) stands for white.
constexpr FormColor StoredColor(int32_t v) {
    return v == static_cast<int32_t>(0xFFFF00FFu) ? kFormWhite : MakeFormColor(v);
}

constexpr int32_t kDrawStateSize = 31;
constexpr int32_t kDrawChunkSize = 32;

struct DrawState {
    uint8_t fillPattern[8] = {};
    uint8_t framePattern[8] = {};
    int16_t penWidth = 0;
    int16_t penHeight = 0;
    FormColor foreColor = kFormBlack;
    FormColor backColor = kFormBlack;
    uint8_t filled = 0;
    uint8_t hasFrame = 0;
    uint8_t fineLine = 0;

    bool operator==(const DrawState&) const = default;
    // The 31 bytes, big-endian.
    void Store(uint8_t* out) const;
};

constexpr int32_t kFontChunkSize = 12;
constexpr int32_t kOldFontChunkSize = 8;
constexpr int16_t kNoStyleSheet = -1;

struct FontState {
    int16_t fontNumber = 0;
    int16_t size = 0;
    int16_t justification = 0;
    int16_t face = 0;
    int16_t styleSheet = kNoStyleSheet;
    int16_t lineHeight = 0;
};

// The writer's state, handed to every object's WriteChunk. `context` is the level chunks go
// to: a group points it at its nested FORM while it writes its members.
struct FormWriter {
    IffContext* context = nullptr;
    DrawState draw;
    FontState font;
    // Members with an object method get a 'CCKz' chunk after them.
    bool embedMethods = false;
};

// --- writing fields: big-endian, straight into the open chunk ---

int32_t WriteU8(IffContext* c, uint8_t v);
int32_t Write16(IffContext* c, int16_t v);
int32_t Write32(IffContext* c, int32_t v);
int32_t WriteRect(IffContext* c, const Rect& r);
// A length byte and at most `limit` characters of the string (the length byte says how many).
int32_t WritePString(IffContext* c, const uint8_t* s, int32_t limit);

// --- reading fields ---

// Bytes left in the chunk being read.
inline int32_t ChunkBytesLeft(const IffContext* c) {
    return c->chunkSize - c->bytesSoFar;
}
int32_t ReadU8(IffContext* c, uint8_t* v);
int32_t ReadWord(IffContext* c, int16_t* v);
int32_t ReadLong(IffContext* c, int32_t* v);
int32_t ReadRect(IffContext* c, Rect* r);
// A multi-byte number read as bytes, decoded by the stream's order.
int16_t DecodeWord(const IffContext* c, const uint8_t* p);
int32_t DecodeLong(const IffContext* c, const uint8_t* p);
// A length byte and its characters; at most `limit` of them are kept in out (a length byte and
// characters), the rest skipped. A length that reaches past the chunk gives -8, out empty.
int32_t ReadPString(IffContext* c, uint8_t* out, int32_t limit);
// Skips n bytes (nothing for n <= 0).
int32_t SkipChunkBytes(IffContext* c, int32_t n);

// The look of a chunk: outside -3..7 it is -1.
int16_t StoredLook(int32_t look);

// Length-byte strings.
inline void CopyPString(uint8_t* out, const uint8_t* in, int32_t limit) {
    const int32_t n = in[0] < limit ? in[0] : limit;
    out[0] = uint8_t(n);
    std::memmove(out + 1, in + 1, size_t(n));
}
inline bool PStringEqual(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}
