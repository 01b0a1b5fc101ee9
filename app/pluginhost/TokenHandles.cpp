/*
 * Converts between a plug-in's token handle and a line this host can run. ReadTokenHandle copies
 * the line out and records its writer's version, PrepareTokenLine uses that version to decide
 * whether the copy must be rebuilt, and WriteTokenHandle puts a header before a finished line.
 * SwapTokenPayloads works apart from these, on raw token bytes in place. The helpers at the top do
 * the byte work and leave bounds to their callers.
 */
#include "pluginhost/TokenHandles.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>

#include "language/LanguageNames.h"
#include "language/LineChecks.h"
#include "language/LineTokens.h"
#include "language/TokenFormat.h"
#include "pluginhost/SelectorHandlers.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"

namespace {

uint32_t Swapped32(uint32_t v) {
    return __builtin_bswap32(v);
}

// Reads the i-th 32-bit word in this machine's order. The caller must have checked that the block
// holds a full header; memcpy avoids any alignment demand on the pointer.
uint32_t HeaderLong(const uint8_t* header, int i) {
    uint32_t v;
    std::memcpy(&v, header + 4 * i, sizeof v);
    return v;
}

// The 16-bit number at p in the given order.
int32_t Read16(const uint8_t* p, bool bigEndian) {
    // Bytes 01 02 read as 258 in big-endian order and as 513 in the other.
    return bigEndian ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0];
}

void Swap16At(uint8_t* token, int32_t at) {
    SwapShort(token + at);
}

void Swap32At(uint8_t* token, int32_t at) {
    SwapLong(token + at);
}

// An encoded reference (a name of 5 or 7 bytes starting with the mark) holds its numbers after
// the mark.
void SwapEncodedReference(uint8_t* token) {
    // The length counts the mark: 5 is the mark and two 16-bit numbers, 7 the mark and three.
    // Other names are plain characters and must stay untouched.
    const uint8_t length = token[kTokenNameAt];
    if ((length != kEncodedReferenceLength && length != kEncodedReferenceLongLength) ||
        token[kTokenNameAt + 1] != kEncodedReferenceMark)
        return;
    Swap16At(token, kTokenNameAt + 2);
    Swap16At(token, kTokenNameAt + 4);
    if (length == kEncodedReferenceLongLength) Swap16At(token, kTokenNameAt + 6);
}

// Swaps the numbers of one token whose kind and size are known to lie within the bytes.
void SwapTokenNumbers(uint8_t* token, int32_t size) {
    switch (token[kTokenKindAt]) {
    case kTokenCommand:
    case kTokenParameter:
        Swap16At(token, kTokenNumberAt);
        break;
    case kTokenConstant:
        switch (token[kTokenConstantTypeAt]) {
        case kConstantDate:
            // A date is three 16-bit numbers, so six bytes are swapped in pairs.
            for (int32_t at = kTokenConstantValueAt; at < kTokenConstantValueAt + 6; at += 2)
                Swap16At(token, at);
            break;
        case kConstantLong:
        case kConstantTime:
            Swap32At(token, kTokenConstantValueAt);
            break;
        case kConstantInteger64:
            Swap32At(token, kTokenConstantValueAt);
            Swap32At(token, kTokenConstantValueAt + 4);
            break;
        default:
            break;
        }
        break;
    case kTokenField:
        for (int32_t at = kTokenFieldAt; at < size; at += 2)
            Swap16At(token, at);
        break;
    case kTokenRoutine:
    case kTokenNamedConstant:
        SwapEncodedReference(token);
        break;
    default:
        break;
    }
}

// The token's size as it stands in big-endian order; 0 when it is not accepted.
int32_t MeasureToken(const uint8_t* token, int32_t available, bool olderLayout, int32_t previous) {
    // A reserved token takes the size of the token before it. At the start of a line that is 0,
    // which the walk refuses.
    if (token[kTokenKindAt] == kTokenReserved) return previous;
    return olderLayout ? OlderTokenSize(token, available) : StoredTokenSize(token, available);
}

} // namespace

bool SwapTokenPayloads(uint8_t* tokens, int32_t count, bool bigEndianNow, bool olderLayout) {
    int32_t at = 0;
    int32_t previous = 0;
    while (at < count) {
        uint8_t* token = tokens + at;
        const int32_t available = count - at;
        // A field token's path length is the one number its size depends on: read it in the
        // order the line is in now, so that the other order is measured as this one.
        if (!bigEndianNow && token[kTokenKindAt] == kTokenField) {
            // The path length may be read only once its bytes are known to be there.
            if (available < kTokenPathAt) return false;
            const int32_t path = Read16(token + kTokenPathLengthAt, false);
            if (path < 0 || path > kMaxFieldPath || kTokenPathAt + 2 * path > available)
                return false;
            // Swapping comes before measuring here, because the measure reads big-endian numbers.
            // The path check above keeps the swap within the count.
            SwapTokenNumbers(token, kTokenPathAt + 2 * path);
            const int32_t size = MeasureToken(token, available, olderLayout, previous);
            if (size <= 0) return false;
            previous = size;
            at += size;
            continue;
        }
        // Measured before the swap: once swapped, a big-endian field token's path length would be
        // misread.
        const int32_t size = MeasureToken(token, available, olderLayout, previous);
        if (size <= 0) return false;
        SwapTokenNumbers(token, size);
        previous = size;
        at += size;
    }
    return at == count;
}

OSErr ReadTokenHandle(PA_Handle tokens, ReadTokens* out) {
    *out = ReadTokens{};
    Handle h = LiveHandleOf(tokens);
    if (!h) return kTokenHandleNull;
    const Size size = GetHandleSize(h);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    // A block shorter than a header gets mark 0 and so is taken as a header-less line.
    const uint32_t mark = size >= kTokenHeaderSize ? HeaderLong(bytes, 0) : 0;
    if (mark == kTokenHeaderMark || mark == kTokenHeaderMarkSwapped) {
        uint32_t version = HeaderLong(bytes, 1);
        if (mark == kTokenHeaderMarkSwapped) version = Swapped32(version);
        // This also keeps a header from claiming 0 or kTokenOlderLayoutVersion, the two values
        // that stand for header-less lines below.
        if (version < kTokenFirstHeaderVersion) return kTokenInconsistent;
        Handle line = NewHandle(size - kTokenHeaderSize);
        if (!line) return memFullErr;
        // Dereferences h again instead of using bytes, since NewHandle can move the block.
        std::memcpy(*line, *h + kTokenHeaderSize, static_cast<size_t>(size - kTokenHeaderSize));
        *out = ReadTokens{line, version};
        return noErr;
    }
    Handle line = NewHandle(size);
    if (!line) return memFullErr;
    std::memcpy(*line, *h, static_cast<size_t>(size));
    // Only the resource's presence matters; its contents are not read.
    Handle mark1280 = GetResource(kOlderLayoutMarkType, kOlderLayoutMarkId);
    *out = ReadTokens{line, mark1280 ? kTokenOlderLayoutVersion : 0};
    if (mark1280) ReleaseResource(mark1280);
    return noErr;
}

namespace {

// A fresh line with the tokens of `line` up to its end-of-line token.
OSErr CopyTokensIntoNewLine(Handle line, Handle* out) {
    *out = nullptr;
    Handle fresh = NewHandleClear(kLineOverhead);
    if (!fresh) return memFullErr;
    int32_t position = 0;
    for (;;) {
        MethodToken token{};
        CopyLineTokenHeader(line, &token, &position);
        if (TokenKindOf(token) == kTokenEndOfLine) break;
        if (!AppendTokenToLine(fresh, token)) {
            DisposeHandle(fresh);
            return memFullErr;
        }
    }
    *out = fresh;
    return noErr;
}

} // namespace

OSErr PrepareTokenLine(ReadTokens& tokens) {
    if (!tokens.line) return kTokenHandleNull;
    Handle fresh = nullptr;
    OSErr err = noErr;
    if (tokens.version == kTokenOlderLayoutVersion) {
        err = ConvertOlderTokenLine(tokens.line, &fresh);
    } else if (tokens.version == 0) {
        const DataFileContext* db = GetOpenDataFile();
        const StructureNames names = db ? StructureNamesOf(*db, 0) : StructureNames{};
        // A line that passes is kept as it is, without a copy.
        if (CheckTokenizedLine(&names, nullptr, tokens.line) == kLineWellFormed) return noErr;
        err = CopyTokensIntoNewLine(tokens.line, &fresh);
    } else {
        return noErr;
    }
    // The old line goes whether or not the rebuild worked, so the caller never holds a stale one.
    DisposeHandle(tokens.line);
    tokens.line = err == noErr ? fresh : nullptr;
    return err;
}

Handle WriteTokenHandle(Handle line) {
    const Size size = GetHandleSize(line);
    // Cleared memory supplies the header's last 20 bytes, as only 12 are written below. The caller
    // keeps its line.
    Handle h = NewHandleClear(kTokenHeaderSize + size);
    if (!h) return nullptr;
    const uint32_t header[3] = {kTokenHeaderMark, kTokenWriterVersion, kTokenHeaderTag};
    std::memcpy(*h, header, sizeof header);
    std::memcpy(*h + kTokenHeaderSize, *line, static_cast<size_t>(size));
    return h;
}
