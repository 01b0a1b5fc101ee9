// The stored form of method lines: the tokenized line and its tokens. Method resources ('CCKz')
// hold these bytes as they are and plug-ins exchange them, so every offset, width and padding
// byte below is fixed. All multi-byte numbers are big-endian. even(n) is n rounded up to even.
//
// TokenizedLine (one block, addressed through a handle):
//   0   work word (int16). While a writer builds the line it holds the block's capacity (read
//       unsigned, so that a line near 32,767 used bytes never wraps it); when the writer is
//       done it gets back the value it had before. Linked methods keep the next line's number
//       here in memory. No reader interprets it.
//   2   used count (int16): token bytes after the header, 0 to 32,767; -1 marks a compiled
//       line, which holds no tokens but two 32-bit words at 16 and 20 for the compiled code.
//   4   reserved (12 bytes). Linked methods use the word at 4 (the line to go to when a
//       condition holds) and the byte at 6 (1 for a condition line) in memory. The converter of
//       the older layout copies the words at 4, 8, 10, 12, 14 and the byte at 6 as they are.
//   16  the tokens, one after another.
//   16 + used: 4 spare bytes. A finished line's block is exactly used + 20 bytes.
//
// MethodToken: kind (byte), a reserved byte, then the payload. Every token has an even size,
// so every token starts at an even offset. Stored sizes:
//   0  operator               byte 2 operator code (0 to 24), byte 3 reserved       4
//   1  built-in command       int16 command number (item of STR# 8)                 4
//   2  constant               byte 2 constant type, byte 3 reserved, value from 4   by type
//   3  field or table         int16 field (0: the table), int16 table (0: the
//                             reader's default), int16 path length n (0 to 5),
//                             n int16 field numbers, one per subtable level         8 + 2n
//   4 to 8, 12, 14 to 21, 24, 25, 28 to 34   no payload                             2
//   9, 11, 22, 26, 35, 36     length-byte name, at most 31 characters               2 + even(len +
//   1) 13 method parameter       int16 number; -1: given by the braced expression      4 23 comment
//   2 reserved bytes, length-byte text (at most 80)       4 + even(len + 1) 27 unresolved name 2
//   reserved bytes, length-byte text (at most 81)       4 + even(len + 1) 10, 37 to 255 invalid:
//   never stored; read as the end of the line
// Kind 8 (end of line) is never stored either: readers make it when they reach the end.
//
// Constant types (byte 2 of a kind-2 token):
//   0  string, length-byte, at most 81 characters   4 + even(len + 1)
//   1  real, 10-byte extended (sign and 15-bit exponent with bias 16383, 64-bit significand
//      with its integer bit)                          14
//   4  date: int16 day, month, year (all 0: none)     10
//   9  long integer, int32                            8
//   11 time, int32 seconds                            8
//   25 8-byte number, two 32-bit words                12
// Any other type has no size and is invalid.
//
// Encoded references: a plug-in routine (kind 22) or a named constant (kind 36) stored by
// number is a name of length 5 whose first character is the byte 2, then two int16: the
// plug-in's resource id and the routine's index inside it (stored when the id is 10000 to
// 14999), or the 'KzK#' group id and the item number (stored when the group is below 15000).
// The 7-byte form that earlier writers made adds an int16 module number (-1 none); it is read,
// never written.
//
// The older layout (token buffers of earlier plug-ins) differs only in sizes: kinds 9, 26, 35
// take 8 bytes when the name has at most 5 characters and 14 otherwise; kinds 11 and 22 take 18;
// kind 36 does not exist (it reads as the end); a field path longer than 5 is cut to 5.
//
// In memory a token is an 88-byte record laid out as stored (numbers big-endian), except that a
// real constant holds a 64-bit double (big-endian, at 4) where the line holds the extended
// real. Readers copy at most 88 bytes into a record; writers append exactly the stored size.
//
// Rules the readers keep over untrusted lines: nothing is read past the used count, past the
// line's block, or past a kind's room (names of 31, 80 or 81 characters, paths of 5); where a
// token would break one of them the reader answers the end-of-line token.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// --- the line ---

constexpr int32_t kLineWorkWord = 0;
constexpr int32_t kLineUsedCount = 2;
constexpr int32_t kLineLinkedNext = 0;
constexpr int32_t kLineLinkedTarget = 4;
constexpr int32_t kLineLinkedCondition = 6;
constexpr int32_t kLineHeaderSize = 16;
constexpr int32_t kLineSpareBytes = 4;
// A finished line's block is the used count plus this.
constexpr int32_t kLineOverhead = kLineHeaderSize + kLineSpareBytes;
constexpr int16_t kCompiledLineMark = -1;
// The used count is a signed 16-bit word.
constexpr int32_t kMaxLineUsedBytes = 32767;

// --- tokens ---

constexpr int32_t kTokenRecordSize = 88;
constexpr int32_t kTokenPayloadOffset = 2;

enum TokenKind : uint8_t {
    kTokenOperator = 0,
    kTokenCommand = 1,
    kTokenConstant = 2,
    kTokenField = 3,
    kTokenOpenParenthesis = 4,
    kTokenCloseParenthesis = 5,
    kTokenSeparator = 6,
    kTokenAssignment = 7,
    kTokenEndOfLine = 8,
    kTokenProcessVariable = 9,
    kTokenReserved = 10,
    kTokenProjectMethod = 11,
    kTokenIndirection = 12,
    kTokenParameter = 13,
    kTokenWhile = 14,
    kTokenEndWhile = 15,
    kTokenIf = 16,
    kTokenElse = 17,
    kTokenEndIf = 18,
    kTokenCaseOf = 19,
    kTokenCaseBranch = 20,
    kTokenEndCase = 21,
    kTokenRoutine = 22,
    kTokenComment = 23,
    kTokenOpenBrace = 24,
    kTokenCloseBrace = 25,
    kTokenLocalVariable = 26,
    kTokenUnresolved = 27,
    kTokenDereference = 28,
    kTokenFor = 29,
    kTokenEndFor = 30,
    kTokenRepeat = 31,
    kTokenUntil = 32,
    kTokenOpenCharacter = 33,
    kTokenCloseCharacter = 34,
    kTokenInterprocessVariable = 35,
    kTokenNamedConstant = 36,
};
constexpr uint8_t kLastTokenKind = kTokenNamedConstant;

enum ConstantType : uint8_t {
    kConstantString = 0,
    kConstantReal = 1,
    kConstantDate = 4,
    kConstantLong = 9,
    kConstantTime = 11,
    kConstantInteger64 = 25,
};

// Operator codes 0 to 24, named by their single-byte spelling (what each does is the
// evaluator's business).
enum OperatorCode : uint8_t {
    kOperatorPlus = 0,           // +
    kOperatorMinus = 1,          // -
    kOperatorSlash = 2,          // /
    kOperatorStar = 3,           // *
    kOperatorLess = 4,           // <
    kOperatorGreater = 5,        // >
    kOperatorEqual = 6,          // =
    kOperatorHash = 7,           // #
    kOperatorAmpersand = 8,      // &
    kOperatorBar = 9,            // |
    kOperatorCaret = 10,         // ^
    kOperatorLessEqual = 11,     // <=
    kOperatorGreaterEqual = 12,  // >=
    kOperatorPlusMinus = 13,     // 0xB1
    kOperatorStarPlus = 14,      // *+
    kOperatorStarSlash = 15,     // */
    kOperatorBackslash = 16,     // one backslash
    kOperatorPercent = 17,       // %
    kOperatorCaretBar = 18,      // ^|
    kOperatorTilde = 19,         // ~
    kOperatorDoubleGreater = 20, // >> and //
    kOperatorDoubleLess = 21,    // << and two backslashes
    kOperatorQuestionPlus = 22,  // ?+ and 0xA0 +
    kOperatorQuestionMinus = 23, // ?- and 0xA0 -
    kOperatorQuestion = 24,      // ? alone, ?? and 0xA0 0xA0
};
constexpr uint8_t kLastOperatorCode = kOperatorQuestion;

// The longest names and texts each kind holds.
constexpr int32_t kMaxTokenName = 31;
constexpr int32_t kMaxCommentText = 80;
constexpr int32_t kMaxUnresolvedText = 81;
constexpr int32_t kMaxStringConstant = 81;
// What the tokenizers keep of a text.
constexpr int32_t kTokenizerTextMax = 80;
constexpr int32_t kMaxFieldPath = 5;

// Offsets inside a token.
constexpr int32_t kTokenKindAt = 0;
constexpr int32_t kTokenOperatorAt = 2;
constexpr int32_t kTokenNumberAt = 2; // command, parameter
constexpr int32_t kTokenConstantTypeAt = 2;
constexpr int32_t kTokenConstantValueAt = 4;
constexpr int32_t kTokenFieldAt = 2;
constexpr int32_t kTokenTableAt = 4;
constexpr int32_t kTokenPathLengthAt = 6;
constexpr int32_t kTokenPathAt = 8;
constexpr int32_t kTokenNameAt = 2;     // the name kinds
constexpr int32_t kTokenTextAt = 4;     // comments and unresolved names
constexpr int32_t kStoredRealSize = 14; // a real constant token, in the line and in a record

// An 88-byte token record.
struct MethodToken {
    uint8_t bytes[kTokenRecordSize];
};

// --- sizes ---

constexpr int32_t EvenSize(int32_t n) {
    return (n + 1) & ~1;
}
// Whether the kind carries a length-byte name at 2 (9, 11, 22, 26, 35, 36).
bool IsNameKind(uint8_t kind);
// Whether the kind carries a length-byte text at 4 (23, 27).
bool IsTextKind(uint8_t kind);
// Whether the constant type is one of the six.
bool IsValidConstantType(uint8_t type);
// The stored size of the token at token, of which available bytes can be read (a record gives
// 88); 0 when the token is invalid or does not lie within those bytes: an invalid kind or
// constant type, a path length outside 0 to 5, a name longer than its kind holds, a size past
// the bytes.
int32_t StoredTokenSize(const uint8_t* token, int32_t available);
// The same for the older layout.
int32_t OlderTokenSize(const uint8_t* token, int32_t available);

// --- records ---

uint8_t TokenKindOf(const MethodToken& t);
void ClearToken(MethodToken& t, uint8_t kind);
void MakeOperatorToken(MethodToken& t, uint8_t code);
// Kinds 1 and 13.
void MakeNumberToken(MethodToken& t, uint8_t kind, int16_t number);
int16_t TokenNumber(const MethodToken& t);
uint8_t TokenOperator(const MethodToken& t);
// Kinds 9, 11, 22, 26, 35, 36 (name cut to 31) and 23, 27 (text cut to 80 or 81).
void MakeNameToken(MethodToken& t, uint8_t kind, const uint8_t* name);
// The length-byte name or text of a name or text kind; null for other kinds.
const uint8_t* TokenName(const MethodToken& t);
void MakeStringConstant(MethodToken& t, const uint8_t* text); // cut to 81
void MakeRealConstant(MethodToken& t, double value);
void MakeDateConstant(MethodToken& t, int16_t day, int16_t month, int16_t year);
void MakeLongConstant(MethodToken& t, uint8_t type, int32_t value); // 9 or 11
void MakeInteger64Constant(MethodToken& t, uint32_t high, uint32_t low);
uint8_t ConstantTypeOf(const MethodToken& t);
double RealConstantValue(const MethodToken& t);
int32_t LongConstantValue(const MethodToken& t);
// The field token with a path of at most 5 elements (more are cut).
void MakeFieldTokenValue(MethodToken& t, int16_t field, int16_t table, int16_t pathLength,
                         const int16_t* path);
int16_t FieldTokenField(const MethodToken& t);
int16_t FieldTokenTable(const MethodToken& t);
int16_t FieldTokenPathLength(const MethodToken& t);
// Element i (0-based) of the path; 0 outside 0 to 4.
int16_t FieldTokenPathElement(const MethodToken& t, int32_t i);
void SetFieldTokenTable(MethodToken& t, int16_t table);

// --- encoded references ---

constexpr uint8_t kEncodedReferenceMark = 2;
constexpr uint8_t kEncodedReferenceLength = 5;
constexpr uint8_t kEncodedReferenceLongLength = 7;
constexpr int16_t kNoModule = -1;

struct EncodedReference {
    int16_t first = 0;  // plug-in resource id, or 'KzK#' group id
    int16_t second = 0; // routine index, or item number
    int16_t module = kNoModule;
    bool hasModule = false; // the 7-byte form
};
// Reads a length-byte name as an encoded reference (the 5-byte or the 7-byte form); false for a
// plain name.
bool ReadEncodedReference(const uint8_t* name, EncodedReference* out);
// Writes the 5-byte form as a length-byte string (6 bytes).
void WriteEncodedReference(uint8_t* name, int16_t first, int16_t second);
