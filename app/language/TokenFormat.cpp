/*
 * Measures tokens inside raw line bytes and builds or reads the fixed-size token record. The two
 * size functions turn a pointer and a count of readable bytes into a step to the next token, or 0
 * when the bytes there can't be taken as one. The Make functions start from a zeroed record and
 * then fill in the payload at the offsets the size functions expect. Apart from TokenName, the
 * getters don't look at the kind, so callers test TokenKindOf, and ConstantTypeOf for constants,
 * first.
 */
#include "language/TokenFormat.h"

#include <algorithm>
#include <cstring>

#include "toolbox/core/StoredFields.h"

namespace {

// The longest name or text a kind holds.
int32_t NameRoom(uint8_t kind) {
    switch (kind) {
    case kTokenComment:
        return kMaxCommentText;
    case kTokenUnresolved:
        return kMaxUnresolvedText;
    // Kinds without a name land here too, so StoredTokenSize tests the kind before asking.
    default:
        return kMaxTokenName;
    }
}

// Gives the size the constant claims, without comparing it to the available bytes; StoredTokenSize
// passes the result through Fitting for that. The checks here only guard the bytes read on the
// way.
int32_t ConstantSize(const uint8_t* token, int32_t available) {
    if (available < 4) return 0;
    switch (token[kTokenConstantTypeAt]) {
    case kConstantString: {
        // The string's length byte is the fifth byte, one past what the first check covers.
        if (available < 5) return 0;
        const int32_t length = token[kTokenConstantValueAt];
        if (length > kMaxStringConstant) return 0;
        // The length byte counts in the rounding: 4 characters give 4 + 6 = 10, and so do 5, while
        // 6 give 12.
        return 4 + EvenSize(length + 1);
    }
    case kConstantReal:
        return kStoredRealSize;
    case kConstantDate:
        return 10;
    case kConstantLong:
    case kConstantTime:
        return 8;
    case kConstantInteger64:
        return 12;
    default:
        return 0;
    }
}

// Turns a size that runs past the readable bytes into 0 and lets an invalid 0 through unchanged,
// so callers have a single failure value.
int32_t Fitting(int32_t size, int32_t available) {
    return size > 0 && size <= available ? size : 0;
}

} // namespace

bool IsNameKind(uint8_t kind) {
    switch (kind) {
    case kTokenProcessVariable:
    case kTokenProjectMethod:
    case kTokenRoutine:
    case kTokenLocalVariable:
    case kTokenInterprocessVariable:
    case kTokenNamedConstant:
        return true;
    default:
        return false;
    }
}

bool IsTextKind(uint8_t kind) {
    return kind == kTokenComment || kind == kTokenUnresolved;
}

bool IsValidConstantType(uint8_t type) {
    switch (type) {
    case kConstantString:
    case kConstantReal:
    case kConstantDate:
    case kConstantLong:
    case kConstantTime:
    case kConstantInteger64:
        return true;
    default:
        return false;
    }
}

int32_t StoredTokenSize(const uint8_t* token, int32_t available) {
    if (!token || available < 2) return 0;
    const uint8_t kind = token[kTokenKindAt];
    switch (kind) {
    case kTokenOperator:
    case kTokenCommand:
    case kTokenParameter:
        return Fitting(4, available);
    case kTokenConstant:
        return Fitting(ConstantSize(token, available), available);
    case kTokenField: {
        if (available < kTokenPathAt) return 0;
        const int16_t n = LoadS16BE(token + kTokenPathLengthAt);
        if (n < 0 || n > kMaxFieldPath) return 0;
        // A path of 2 takes 8 + 4 = 12 bytes; with only 11 readable the answer is 0.
        return Fitting(kTokenPathAt + 2 * n, available);
    }
    case kTokenReserved:
    case kTokenEndOfLine:
        // An end-of-line token measures 2, so a size above 0 doesn't by itself mean there is a
        // token to process.
        return kind == kTokenEndOfLine ? 2 : 0;
    default:
        break;
    }
    // Must come before the final return, which would otherwise give unknown kinds a size of 2.
    if (kind > kLastTokenKind) return 0;
    if (IsNameKind(kind) || IsTextKind(kind)) {
        const int32_t at = IsTextKind(kind) ? kTokenTextAt : kTokenNameAt;
        // The length byte itself has to be readable before it is used.
        if (available <= at) return 0;
        const int32_t length = token[at];
        if (length > NameRoom(kind)) return 0;
        return Fitting(at + EvenSize(length + 1), available);
    }
    // Only kinds without payload remain, and the first check already ensured their 2 bytes.
    return 2;
}

int32_t OlderTokenSize(const uint8_t* token, int32_t available) {
    if (!token || available < 2) return 0;
    const uint8_t kind = token[kTokenKindAt];
    switch (kind) {
    case kTokenProcessVariable:
    case kTokenLocalVariable:
    case kTokenInterprocessVariable: {
        if (available < 3) return 0;
        // The width follows from the length byte: 5 characters plus that byte fill the 6 bytes
        // after the kind and reserved bytes. The wider form has 12 there, so 11 characters still
        // fit and 12 are refused.
        const int32_t size = token[kTokenNameAt] <= 5 ? 8 : 14;
        // The name lies within its token.
        if (token[kTokenNameAt] + 1 > size - kTokenNameAt) return 0;
        return Fitting(size, available);
    }
    case kTokenProjectMethod:
    case kTokenRoutine:
        // Of the 18 bytes 16 are left for the name, which allows 15 characters and its length
        // byte.
        if (available < 3 || token[kTokenNameAt] + 1 > 18 - kTokenNameAt) return 0;
        return Fitting(18, available);
    case kTokenNamedConstant:
        return 0;
    case kTokenField: {
        if (available < kTokenPathAt) return 0;
        const int16_t n = LoadS16BE(token + kTokenPathLengthAt);
        // No upper limit here, unlike StoredTokenSize: the size covers the whole path, so it can
        // exceed a token record. A path of 41 gives 90 bytes.
        if (n < 0) return 0;
        return Fitting(kTokenPathAt + 2 * n, available);
    }
    default:
        return StoredTokenSize(token, available);
    }
}

uint8_t TokenKindOf(const MethodToken& t) {
    return t.bytes[kTokenKindAt];
}

// Zeroes the whole record, so reserved, padding and unused bytes are 0 whatever the record held
// before.
void ClearToken(MethodToken& t, uint8_t kind) {
    std::memset(t.bytes, 0, sizeof t.bytes);
    t.bytes[kTokenKindAt] = kind;
}

void MakeOperatorToken(MethodToken& t, uint8_t code) {
    ClearToken(t, kTokenOperator);
    t.bytes[kTokenOperatorAt] = code;
}

void MakeNumberToken(MethodToken& t, uint8_t kind, int16_t number) {
    ClearToken(t, kind);
    // The cast keeps the bit pattern: -1 is stored as FF FF and TokenNumber reads it back as -1.
    Store16BE(t.bytes + kTokenNumberAt, uint16_t(number));
}

int16_t TokenNumber(const MethodToken& t) {
    return LoadS16BE(t.bytes + kTokenNumberAt);
}

uint8_t TokenOperator(const MethodToken& t) {
    return t.bytes[kTokenOperatorAt];
}

// A null name gives an empty one. The name must not point into t, since the record is cleared
// before the copy.
void MakeNameToken(MethodToken& t, uint8_t kind, const uint8_t* name) {
    ClearToken(t, kind);
    const int32_t at = IsTextKind(kind) ? kTokenTextAt : kTokenNameAt;
    const int32_t length = std::min<int32_t>(name ? name[0] : 0, NameRoom(kind));
    // Stores the cut length, not the original: a 40-character variable name becomes 31 characters,
    // and StoredTokenSize then gives 2 + 32 = 34.
    t.bytes[at] = uint8_t(length);
    if (length > 0) std::memcpy(t.bytes + at + 1, name + 1, size_t(length));
}

// The result points into t, so it lasts only as long as the record and changes when the record is
// rebuilt.
const uint8_t* TokenName(const MethodToken& t) {
    const uint8_t kind = TokenKindOf(t);
    if (IsNameKind(kind)) return t.bytes + kTokenNameAt;
    if (IsTextKind(kind)) return t.bytes + kTokenTextAt;
    return nullptr;
}

// Text follows the same rules as in MakeNameToken: null gives an empty string, and it must not lie
// inside t.
void MakeStringConstant(MethodToken& t, const uint8_t* text) {
    ClearToken(t, kTokenConstant);
    t.bytes[kTokenConstantTypeAt] = kConstantString;
    const int32_t length = std::min<int32_t>(text ? text[0] : 0, kMaxStringConstant);
    t.bytes[kTokenConstantValueAt] = uint8_t(length);
    if (length > 0) std::memcpy(t.bytes + kTokenConstantValueAt + 1, text + 1, size_t(length));
}

void MakeRealConstant(MethodToken& t, double value) {
    ClearToken(t, kTokenConstant);
    t.bytes[kTokenConstantTypeAt] = kConstantReal;
    // The double fills bytes 4 to 11; bytes 12 and 13 stay 0, yet the token still measures 14.
    StoreF64BE(t.bytes + kTokenConstantValueAt, value);
}

void MakeDateConstant(MethodToken& t, int16_t day, int16_t month, int16_t year) {
    ClearToken(t, kTokenConstant);
    t.bytes[kTokenConstantTypeAt] = kConstantDate;
    Store16BE(t.bytes + 4, uint16_t(day));
    Store16BE(t.bytes + 6, uint16_t(month));
    Store16BE(t.bytes + 8, uint16_t(year));
}

void MakeLongConstant(MethodToken& t, uint8_t type, int32_t value) {
    ClearToken(t, kTokenConstant);
    t.bytes[kTokenConstantTypeAt] = type;
    Store32BE(t.bytes + kTokenConstantValueAt, uint32_t(value));
}

void MakeInteger64Constant(MethodToken& t, uint32_t high, uint32_t low) {
    ClearToken(t, kTokenConstant);
    t.bytes[kTokenConstantTypeAt] = kConstantInteger64;
    Store32BE(t.bytes + 4, high);
    Store32BE(t.bytes + 8, low);
}

uint8_t ConstantTypeOf(const MethodToken& t) {
    return t.bytes[kTokenConstantTypeAt];
}

// Works on records only: a real in a stored line has the 10-byte form and must be converted before
// this can read it.
double RealConstantValue(const MethodToken& t) {
    return LoadF64BE(t.bytes + kTokenConstantValueAt);
}

// Serves long and time constants alike, as both keep their value in the same four bytes.
int32_t LongConstantValue(const MethodToken& t) {
    return LoadS32BE(t.bytes + kTokenConstantValueAt);
}

void MakeFieldTokenValue(MethodToken& t, int16_t field, int16_t table, int16_t pathLength,
                         const int16_t* path) {
    ClearToken(t, kTokenField);
    // A length of 7 becomes 5 and -1 becomes 0. With 0 the path is never read, so it may be null
    // then.
    const int16_t n = std::clamp<int16_t>(pathLength, 0, kMaxFieldPath);
    Store16BE(t.bytes + kTokenFieldAt, uint16_t(field));
    Store16BE(t.bytes + kTokenTableAt, uint16_t(table));
    Store16BE(t.bytes + kTokenPathLengthAt, uint16_t(n));
    for (int32_t i = 0; i < n; ++i)
        Store16BE(t.bytes + kTokenPathAt + 2 * i, uint16_t(path[i]));
}

int16_t FieldTokenField(const MethodToken& t) {
    return LoadS16BE(t.bytes + kTokenFieldAt);
}

int16_t FieldTokenTable(const MethodToken& t) {
    return LoadS16BE(t.bytes + kTokenTableAt);
}

int16_t FieldTokenPathLength(const MethodToken& t) {
    return LoadS16BE(t.bytes + kTokenPathLengthAt);
}

int16_t FieldTokenPathElement(const MethodToken& t, int32_t i) {
    // The limit is the record's room, not the stored path length. In a record from
    // MakeFieldTokenValue, elements past the length read as 0.
    if (i < 0 || i >= kMaxFieldPath) return 0;
    return LoadS16BE(t.bytes + kTokenPathAt + 2 * i);
}

void SetFieldTokenTable(MethodToken& t, int16_t table) {
    Store16BE(t.bytes + kTokenTableAt, uint16_t(table));
}

// On false, out is left untouched; a null out just tests the name. The length is checked first, so
// the bytes read afterwards lie within the name.
bool ReadEncodedReference(const uint8_t* name, EncodedReference* out) {
    if (!name) return false;
    if (name[0] != kEncodedReferenceLength && name[0] != kEncodedReferenceLongLength) return false;
    if (name[1] != kEncodedReferenceMark) return false;
    // Starts with the module defaults, which the 5-byte form keeps.
    EncodedReference r;
    r.first = LoadS16BE(name + 2);
    r.second = LoadS16BE(name + 4);
    if (name[0] == kEncodedReferenceLongLength) {
        r.module = LoadS16BE(name + 6);
        r.hasModule = true;
    }
    if (out) *out = r;
    return true;
}

// The buffer needs 6 bytes. First 10000 and second 3 give 05 02 27 10 00 03.
void WriteEncodedReference(uint8_t* name, int16_t first, int16_t second) {
    name[0] = kEncodedReferenceLength;
    name[1] = kEncodedReferenceMark;
    Store16BE(name + 2, uint16_t(first));
    Store16BE(name + 4, uint16_t(second));
}
