/*
 * Reads, appends and converts the tokens of a line held in a handle: a header, then the tokens,
 * then a few spare bytes. The reading calls find their token through LocateToken, which holds the
 * position inside the block, and the appending calls end in StoreToken, which writes the token,
 * the used count and the spare zeros. A real constant is an extended real in the line and a double
 * in a record, so it is converted on each crossing. The ring of converted reals is shared by all
 * lines. A growing line needs Begin, then its appends, then Finish.
 */
#include "language/LineTokens.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/StoredFields.h"

namespace {

// Sized as a whole record, so a caller that looks at a later field of the answer still reads
// inside the array.
const uint8_t kEndOfLineToken[kTokenRecordSize] = {kTokenEndOfLine, 0};

// The recent real tokens handed out, each good until the ring comes round to it again.
struct RealRing {
    MethodToken slots[kRealRingSlots];
    // Starts on the last slot because the reader advances before it writes: (15 + 1) % 16 puts the
    // first real into slot 0.
    int32_t last = kRealRingSlots - 1;
};
RealRing gRealRing;

// The address holds only while the block stays where it is, so writers take it again after a
// resize.
const uint8_t* LineBytes(Handle line) {
    return reinterpret_cast<const uint8_t*>(*line);
}

// Whether the kind reads as the end of the line with the position advanced by 2.
bool IsSkippedKind(uint8_t kind) {
    return kind == kTokenReserved || kind > kLastTokenKind;
}

bool IsRealConstant(const uint8_t* token, int32_t size) {
    return token[kTokenKindAt] == kTokenConstant && token[kTokenConstantTypeAt] == kConstantReal &&
           size == kStoredRealSize;
}

// The token at the position and its size in the layout; null for the end of the line (with
// *skip set when the position moves by 2).
const uint8_t* LocateToken(Handle line, int32_t position, bool older, int32_t* size, bool* skip) {
    *skip = false;
    // Every later bound comes from this limit, so a used count larger than the block cannot lead a
    // reader outside it.
    const int32_t limit = LineReadLimit(line);
    if (position < 0 || position >= limit) return nullptr;
    const uint8_t* token = LineBytes(line) + kLineHeaderSize + position;
    const int32_t available = limit - position;
    // The position moves only when 2 bytes are left; with a single byte left it stays, and so
    // cannot pass the limit.
    if (IsSkippedKind(token[kTokenKindAt]) ||
        (older && token[kTokenKindAt] == kTokenNamedConstant)) {
        *skip = available >= 2;
        return nullptr;
    }
    if (token[kTokenKindAt] == kTokenEndOfLine) return nullptr;
    *size = older ? OlderTokenSize(token, available) : StoredTokenSize(token, available);
    // A size of 0 reads as the end of the line without a skip, which lets a reading loop stop on a
    // token it cannot measure.
    return *size > 0 ? token : nullptr;
}

// Copies a stored token into a record, a real converted to a double.
void CopyIntoRecord(const uint8_t* token, int32_t size, MethodToken* record) {
    // Cleared first, so that a short token leaves nothing of the record's former contents behind
    // it.
    std::memset(record->bytes, 0, sizeof record->bytes);
    std::memcpy(record->bytes, token, size_t(std::min<int32_t>(size, kTokenRecordSize)));
    if (IsRealConstant(token, size))
        StoreF64BE(record->bytes + kTokenConstantValueAt, LoadX80(token + kTokenConstantValueAt));
}

// The stored size of a record, 0 when no writer stores it.
int32_t RecordSize(const MethodToken& token) {
    // These two kinds are refused before their size is asked for; the writers treat the 0 as an
    // invalid token.
    const uint8_t kind = TokenKindOf(token);
    if (kind == kTokenEndOfLine || kind == kTokenReserved) return 0;
    return StoredTokenSize(token.bytes, kTokenRecordSize);
}

// The spare bytes after the tokens are written as zeros, so that a line's bytes depend only on
// its tokens.
void ClearSpareBytes(Handle line) {
    // A compiled line's count of -1 is taken as 0, which keeps the cleared range behind the
    // header.
    const int32_t end = kLineHeaderSize + std::max<int32_t>(LoadS16BE(*line + kLineUsedCount), 0);
    const int32_t size = int32_t(GetHandleSize(line));
    if (end < size) std::memset(*line + end, 0, size_t(std::min(kLineSpareBytes, size - end)));
}

// The caller has already made room for the token and the spare bytes. With 10 bytes used, a 6-byte
// token goes to offsets 26 to 31 and the count becomes 16; ClearSpareBytes reads that new count,
// so it has to come last.
void StoreToken(Handle line, int32_t used, const MethodToken& token, int32_t size) {
    uint8_t* at = reinterpret_cast<uint8_t*>(*line) + kLineHeaderSize + used;
    std::memcpy(at, token.bytes, size_t(size));
    if (IsRealConstant(token.bytes, size))
        StoreX80(at + kTokenConstantValueAt, LoadF64BE(token.bytes + kTokenConstantValueAt));
    Store16BE(reinterpret_cast<uint8_t*>(*line) + kLineUsedCount, uint16_t(used + size));
    ClearSpareBytes(line);
}

bool HasHeader(Handle line) {
    return line && *line && GetHandleSize(line) >= kLineHeaderSize;
}

} // namespace

int16_t LineUsedCount(Handle line) {
    if (!HasHeader(line)) return 0;
    return LoadS16BE(LineBytes(line) + kLineUsedCount);
}

// A count of 100 in an 80-byte block gives 80 - 16 = 64; a count of -1 gives 0.
int32_t LineReadLimit(Handle line) {
    if (!HasHeader(line)) return 0;
    const int32_t used = LineUsedCount(line);
    if (used <= 0) return 0;
    return std::min<int32_t>(used, int32_t(GetHandleSize(line)) - kLineHeaderSize);
}

const uint8_t* PeekLineToken(Handle line, int32_t* position) {
    int32_t size = 0;
    bool skip = false;
    const uint8_t* token = LocateToken(line, *position, false, &size, &skip);
    if (!token) {
        if (skip) *position += 2;
        return kEndOfLineToken;
    }
    *position += size;
    // Only a real needs the ring; other tokens are answered where they lie in the block.
    if (!IsRealConstant(token, size)) return token;
    gRealRing.last = (gRealRing.last + 1) % kRealRingSlots;
    CopyIntoRecord(token, size, &gRealRing.slots[gRealRing.last]);
    return gRealRing.slots[gRealRing.last].bytes;
}

int32_t LastRealRingSlot() {
    return gRealRing.last;
}

void CopyLineTokenHeader(Handle line, MethodToken* record, int32_t* position) {
    int32_t size = 0;
    bool skip = false;
    const uint8_t* token = LocateToken(line, *position, false, &size, &skip);
    if (!token) {
        if (skip) *position += 2;
        ClearToken(*record, kTokenEndOfLine);
        return;
    }
    CopyIntoRecord(token, size, record);
    *position += size;
}

void CopyLineToken(Handle line, MethodToken* record, int32_t* position) {
    int32_t size = 0;
    bool skip = false;
    const uint8_t* token = LocateToken(line, *position, true, &size, &skip);
    if (!token) {
        if (skip) *position += 2;
        ClearToken(*record, kTokenEndOfLine);
        return;
    }
    const uint8_t kind = token[kTokenKindAt];
    if (kind == kTokenField) {
        // The path is cut to 5 levels; the position moves past the whole older token.
        int16_t path[kMaxFieldPath] = {};
        const int16_t n = std::min<int16_t>(LoadS16BE(token + kTokenPathLengthAt), kMaxFieldPath);
        for (int32_t i = 0; i < n; ++i)
            path[i] = LoadS16BE(token + kTokenPathAt + 2 * i);
        // The field token is built anew from its parts instead of copied, because the older one
        // may hold a longer path than a record takes.
        MakeFieldTokenValue(*record, LoadS16BE(token + kTokenFieldAt),
                            LoadS16BE(token + kTokenTableAt), n, path);
    } else if (IsNameKind(kind)) {
        MakeNameToken(*record, kind, token + kTokenNameAt);
    } else {
        CopyIntoRecord(token, size, record);
    }
    *position += size;
}

bool AppendTokenToLine(Handle line, const MethodToken& token) {
    if (!HasHeader(line)) return false;
    const int32_t size = RecordSize(token);
    const int32_t used = std::max<int32_t>(LineUsedCount(line), 0);
    if (size <= 0 || used + size > kMaxLineUsedBytes) return false;
    // The resize comes before any write, so a failure leaves the line as it was. The block may
    // move here; StoreToken takes its address afterwards.
    if (SetHandleSizeChecked(line, used + size + kLineOverhead) != noErr) return false;
    StoreToken(line, used, token, size);
    return true;
}

int16_t BeginGrowingLine(Handle line) {
    if (!line) return 0;
    int16_t kept = 0;
    const int32_t before = *line ? int32_t(GetHandleSize(line)) : 0;
    if (before >= 2) kept = LoadS16BE(LineBytes(line));
    // If both sizes are refused, a block that already has its header is still emptied and used at
    // the size it has.
    if (SetHandleSizeChecked(line, kGrowingLineStep) != noErr)
        SetHandleSizeChecked(line, kGrowingLowMemorySize);
    if (!HasHeader(line)) return kept;
    auto* bytes = reinterpret_cast<uint8_t*>(*line);
    // The reserved header bytes a new block did not have are zeros.
    if (before < kLineHeaderSize)
        std::memset(bytes + std::max(before, 0), 0, size_t(kLineHeaderSize - std::max(before, 0)));
    Store16BE(bytes + kLineWorkWord, uint16_t(GetHandleSize(line)));
    Store16BE(bytes + kLineUsedCount, 0);
    return kept;
}

bool AppendTokenToLineGrowing(Handle line, const MethodToken& token) {
    if (!HasHeader(line)) return false;
    const int32_t size = RecordSize(token);
    const int32_t used = std::max<int32_t>(LineUsedCount(line), 0);
    if (size <= 0 || used + size > kMaxLineUsedBytes) return false;
    // The block's own size is the capacity that counts; the work word mirrors it.
    int32_t capacity = int32_t(GetHandleSize(line));
    // With a capacity of 1024 and 1000 bytes used, a 4-byte token just fits (1000 + 4 + 20), while
    // a 6-byte one grows the block to 2048.
    if (used + size + kLineOverhead > capacity) {
        const int32_t grown = capacity + kGrowingLineStep;
        if (SetHandleSizeChecked(line, grown) != noErr) return false;
        capacity = grown;
        // Growth happens only below a capacity of 32,787, so the new one stays under 33,811 and
        // fits the word when read as unsigned.
        Store16BE(reinterpret_cast<uint8_t*>(*line) + kLineWorkWord, uint16_t(capacity));
    }
    StoreToken(line, used, token, size);
    return true;
}

void FinishGrowingLine(Handle line, int16_t keptWord) {
    if (!HasHeader(line)) return;
    const int32_t used = std::max<int32_t>(LineUsedCount(line), 0);
    SetHandleSizeChecked(line, used + kLineOverhead); // a block that shrinks never fails
    ClearSpareBytes(line);
    // Written last, since the growing appends use this same word for the capacity.
    Store16BE(reinterpret_cast<uint8_t*>(*line) + kLineWorkWord, uint16_t(keptWord));
}

OSErr ConvertOlderTokenLine(Handle older, Handle* out) {
    *out = nullptr;
    Handle line = NewHandleChecked(kLineOverhead);
    if (!line) return memFullErr;
    std::memset(*line, 0, kLineOverhead);
    // An older line without a header gives an empty new line: the loop below then meets the end at
    // once.
    if (HasHeader(older)) {
        const uint8_t* from = LineBytes(older);
        auto* to = reinterpret_cast<uint8_t*>(*line);
        for (int32_t at : {4, 8, 10, 12, 14})
            std::memcpy(to + at, from + at, 2);
        to[kLineLinkedCondition] = from[kLineLinkedCondition];
    }
    int32_t position = 0;
    for (;;) {
        MethodToken token;
        const int32_t before = position;
        CopyLineToken(older, &token, &position);
        if (TokenKindOf(token) == kTokenEndOfLine) {
            // An unmoved position is the real end, for example 12 before and after; 12 becoming 14
            // is a skipped kind, and reading goes on.
            if (position == before) break;
            continue; // a skipped kind moved the position on
        }
        if (!AppendTokenToLine(line, token)) {
            DisposeHandle(line);
            return memFullErr;
        }
    }
    *out = line;
    return noErr;
}
