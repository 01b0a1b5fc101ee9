#include "language/Tokenizer.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "language/FieldTokens.h"
#include "language/LineTokens.h"
#include "language/NumberTexts.h"
#include "language/TokenTexts.h"
#include "language/ValueConversions.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/CaseMapping.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "shell/lifecycle/CommandLists.h"
#include "storage/Tables.h"
#include "toolbox/core/DateRecord.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr int32_t kTwoByteStartSize = 24;

// Characters of the single-byte tokenizer.
constexpr uint8_t kCommentMark = 0x60; // grave accent
constexpr uint8_t kQuote = 0x22;       // double quote
constexpr uint8_t kDateMark = '!';
constexpr uint8_t kDagger = 0xA0;           // time literals, operators 22 to 24
constexpr uint8_t kReferenceQuote = 0xD4;   // quoted routine and constant references
constexpr uint8_t kInterprocessMark = 0xD7; // interprocess names
constexpr uint8_t kLocalMark = '$';
constexpr uint8_t kPlusMinus = 0xB1;
constexpr uint8_t kSection = 0xA4; // name indirection
constexpr uint8_t kLessEqualSign = 0xB2;
constexpr uint8_t kGreaterEqualSign = 0xB3;
constexpr uint8_t kGuillemet = 0xC8; // pointer dereference
constexpr uint8_t kEllipsis = 0xC9;
constexpr uint8_t kBullet = 0xA5;

// A length-byte text of at most 80 characters.
struct Text {
    uint8_t bytes[kTokenizerTextMax + 2] = {0};
    void Add(uint8_t c) {
        if (bytes[0] < kTokenizerTextMax) bytes[++bytes[0]] = c;
    }
    uint8_t Length() const { return bytes[0]; }
    uint8_t At(int32_t i) const { return bytes[i]; } // 1-based
    void TrimTrailing() {
        while (bytes[0] > 0 && (bytes[bytes[0]] == ' ' || bytes[bytes[0]] == kNonBreakingSpace))
            --bytes[0];
    }
    void CutTo(int32_t n) {
        if (bytes[0] > n) bytes[0] = uint8_t(n);
    }
};

struct Reader {
    const uint8_t* text;
    int32_t length;
    int32_t pos = 0;
    const CharacterSequenceMap* map;

    uint8_t At(int32_t i) const {
        if (i < 0 || i >= length) return 0;
        return text[i] == 0 ? 1 : text[i];
    }
    uint8_t Read() {
        const uint8_t b = At(pos);
        if (pos < length) ++pos;
        return b;
    }
    uint8_t Peek() const { return At(pos); }
    uint8_t Peek2() const { return At(pos + 1); }

    // The entry standing for the characters from i on (the first one at i already known to
    // be c); its length in *used.
    uint8_t Mapped(uint8_t c, int32_t next, int32_t* used) const {
        *used = 1;
        if (c == 0) return 0;
        for (int32_t e = 0; e < kCharacterSequenceEntries; ++e) {
            const int32_t at = e * kCharacterSequenceEntrySize;
            if (at + kCharacterSequenceEntrySize > map->length) break;
            const uint8_t* entry = map->bytes + at;
            if (entry[0] == 0) break;
            if (entry[3] != c) continue;
            const uint8_t n = entry[2];
            if (n == 1 || (n == 2 && At(next) == entry[4]) ||
                (n == 3 && At(next) == entry[4] && At(next + 1) == entry[5])) {
                *used = n;
                return entry[0];
            }
        }
        return c;
    }
    uint8_t MappedRead() {
        const uint8_t c = Read();
        int32_t used = 1;
        const uint8_t m = Mapped(c, pos, &used);
        pos = std::min(length, pos + used - 1);
        return m;
    }
    uint8_t MappedPeek() const {
        int32_t used = 1;
        return Mapped(Peek(), pos + 1, &used);
    }
};

bool IsNameTerminator(uint8_t c) {
    switch (c) {
    case 0:
    case '(':
    case ')':
    case '+':
    case '-':
    case '/':
    case '*':
    case kQuote:
    case ';':
    case '=':
    case '&':
    case '|':
    case '#':
    case '>':
    case '<':
    case '^':
    case kCommentMark:
    case '{':
    case '}':
    case '\\':
    case '%':
    case kPlusMinus:
    case kLessEqualSign:
    case kGreaterEqualSign:
    case kSection:
    case kGuillemet:
    case kDagger:
    case kInterprocessMark:
    case kReferenceQuote:
    case kEllipsis:
    case kBullet:
        return true;
    default:
        return false;
    }
}

bool IsExtraNameByte(uint8_t c) {
    return c == 0xA7 || c == 0xAE || c == 0xBE || c == 0xCE || c == 0xCF ||
           (c >= 0xDA && c <= 0xDF);
}

bool StartsName(uint8_t c, uint8_t next) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == gDecimalSeparator || c == '_' || c == '[' || (c >= 0x80 && c <= 0x9F) ||
           c == 0xD8 || IsExtraNameByte(c) || (c == ':' && next != '=');
}

// Characters of variable names after $ and the interprocess mark.
bool IsVariableNameChar(uint8_t c, bool dollar) {
    const uint8_t u = UpperCaseChar(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || u == '_' || u == ' ' ||
           IsExtraNameByte(u) || (dollar && u == '$');
}

bool Equal(const uint8_t* a, const uint8_t* b) {
    return ComparePStrings(a, b) == kCompareEqual;
}

// The last field of the list equal to the name, 0 when none.
int16_t FindField(Handle list, const uint8_t* name) {
    if (!list || name[0] == 0) return 0;
    int16_t found = 0;
    const int16_t count = DescriptorFieldCount(list);
    for (int16_t f = 1; f <= count; ++f) {
        uint8_t candidate[40];
        GetFieldName(list, f, candidate);
        if (Equal(candidate, name)) found = f;
    }
    return found;
}

int16_t FindTable(const StructureNames* s, const uint8_t* name) {
    if (name[0] == 0) return 0;
    int16_t found = 0;
    const int16_t count = StructureTableCount(s);
    for (int16_t t = 1; t <= count; ++t) {
        uint8_t candidate[40];
        StructureTableName(s, t, candidate);
        if (Equal(candidate, name)) found = t;
    }
    return found;
}

void SubText(const Text& text, int32_t from, int32_t to, uint8_t* out) { // 1-based, inclusive
    const int32_t n = std::max<int32_t>(0, std::min<int32_t>(to, text.Length()) - from + 1);
    out[0] = uint8_t(std::min(n, 255));
    if (n > 0) std::memcpy(out + 1, text.bytes + from, size_t(out[0]));
}

int32_t FindChar(const Text& text, uint8_t c, int32_t from = 1) {
    for (int32_t i = from; i <= text.Length(); ++i)
        if (text.At(i) == c) return i;
    return 0;
}

class Tokenizer {
public:
    Tokenizer(const StructureNames* s, Handle fields, Handle line, bool noDefaultTable)
        : fStructure(s), fFields(fields), fLine(line), fNoDefaultTable(noDefaultTable) {}

    void Append(const MethodToken& token, bool exact) {
        if (fFailed) return;
        const bool ok =
            exact ? AppendTokenToLine(fLine, token) : AppendTokenToLineGrowing(fLine, token);
        if (ok) return;
        fFailed = true;
        const int32_t size = StoredTokenSize(token.bytes, kTokenRecordSize);
        fMemoryFailed = std::max<int32_t>(LineUsedCount(fLine), 0) + size <= kMaxLineUsedBytes;
    }

    // The line becomes one unresolved-name token of the text's first 80 characters.
    void FallBack(const uint8_t* text, int32_t length) {
        if (!fFailed || !fLine || !*fLine || GetHandleSize(fLine) < kLineHeaderSize) return;
        Store16BE(*fLine + kLineUsedCount, 0);
        Text kept;
        for (int32_t i = 0; i < length && kept.Length() < kTokenizerTextMax; ++i)
            kept.Add(text[i]);
        MethodToken t;
        MakeNameToken(t, kTokenUnresolved, kept.bytes);
        const int32_t size = StoredTokenSize(t.bytes, kTokenRecordSize);
        if (GetHandleSize(fLine) >= kLineOverhead + size ||
            SetHandleSizeChecked(fLine, kLineOverhead + size) == noErr) {
            const int32_t work = LoadS16BE(*fLine);
            Store16BE(*fLine + kLineUsedCount, 0);
            fFailed = false;
            AppendTokenToLine(fLine, t);
            Store16BE(*fLine, uint16_t(work));
        }
    }

    // The memory error stays in the last-error word once the line is finished.
    void ReportMemory() const {
        if (fMemoryFailed) gLastError = memFullErr;
    }

    // Resolves a name (or number) text into a token.
    void Resolve(const Text& text, MethodToken* t) {
        if (FindChar(text, '\'')) {
            if (!ResolvePath(text, t)) MakeNameToken(*t, kTokenUnresolved, text.bytes);
            return;
        }
        if (FindChar(text, '[')) {
            if (!ResolveTableField(text, t)) MakeNameToken(*t, kTokenUnresolved, text.bytes);
            return;
        }
        const uint8_t* name = text.bytes;
        if (fFields) {
            if (const int16_t f = FindField(fFields, name)) {
                MakeFieldTokenValue(*t, f, DefaultTable(), 0, nullptr);
                return;
            }
        }
        if (const int16_t command = FindCommandByName(name)) {
            MakeNumberToken(*t, kTokenCommand, command);
            return;
        }
        uint8_t spelled[256] = {0};
        if (NameLookups().findProjectMethod(name, spelled) > 0) {
            if (text.Length() > kMaxTokenName)
                MakeNameToken(*t, kTokenUnresolved, name);
            else
                MakeNameToken(*t, kTokenProjectMethod, spelled[0] ? spelled : name);
            return;
        }
        if (const int32_t routine = NameLookups().resolveExternalRoutine(name)) {
            uint8_t payload[256] = {0};
            RoutineReferenceName(payload, routine);
            if (payload[0] > 0) {
                MakeNameToken(*t, kTokenRoutine, payload);
                return;
            }
        }
        if (const uint8_t kind = FlowKeyword(name)) {
            ClearToken(*t, kind);
            return;
        }
        uint8_t constant[256];
        std::memcpy(constant, name, size_t(name[0]) + 1);
        if (ResolveNamedConstant(constant)) {
            MakeNameToken(*t, kTokenNamedConstant, constant);
            return;
        }
        const uint8_t first = text.At(1);
        if ((first >= '0' && first <= '9') || first == gDecimalSeparator) {
            if (text.Length() >= 2 && first == '0' && (text.At(2) == 'x' || text.At(2) == 'X')) {
                MakeLongConstant(*t, kConstantLong, int32_t(HexTextToLong(name)));
            } else {
                double value = 0;
                TextToReal(name, &value);
                MakeRealConstant(*t, value);
            }
            return;
        }
        if (text.Length() > kMaxTokenName)
            MakeNameToken(*t, kTokenUnresolved, name);
        else
            MakeNameToken(*t, kTokenProcessVariable, name);
    }

    // Whether a command or a plug-in routine has the name (a name holding the wildcard is
    // none: it would stand for other names).
    bool NamesCommandOrRoutine(const Text& text) const {
        if (text.Length() == 0 || std::memchr(text.bytes + 1, gScriptWildcard, text.Length()))
            return false;
        return FindCommandByName(text.bytes) != 0 ||
               NameLookups().resolveExternalRoutine(text.bytes) != 0;
    }

    int16_t DefaultTable() const {
        return fNoDefaultTable || !fStructure ? 0 : fStructure->defaultTable;
    }

    static uint8_t FlowKeyword(const uint8_t* name) {
        uint8_t kind = 0;
        for (int16_t item = 1; item <= kFlowKeywordCount; ++item) {
            Str255 keyword;
            GetIndString(keyword, kFlowKeywordList, item);
            if (keyword[0] > 0 && Equal(keyword, name)) kind = kFlowKeywordKinds[item - 1];
        }
        return kind;
    }

    // [Table]Field: the table must exist, and a field name that is not empty must be found.
    bool TableField(const uint8_t* text, int16_t* table, int16_t* field) {
        const uint8_t* open = static_cast<const uint8_t*>(std::memchr(text + 1, '[', text[0]));
        if (!open) return false;
        const int32_t from = int32_t(open - text) + 1;
        const uint8_t* close = static_cast<const uint8_t*>(
            std::memchr(text + from, ']', size_t(std::max<int32_t>(text[0] - from + 1, 0))));
        const int32_t to = close ? int32_t(close - text) : text[0] + 1;
        uint8_t name[256];
        name[0] = uint8_t(std::max(to - from, 0));
        std::memcpy(name + 1, text + from, name[0]);
        *table = FindTable(fStructure, name);
        if (*table == 0) return false;
        name[0] = uint8_t(close ? text[0] - to : 0);
        if (close) std::memcpy(name + 1, text + to + 1, name[0]);
        if (name[0] == 0) {
            *field = 0;
            return true;
        }
        *field = FindField(StructureTableDescriptor(fStructure, *table), name);
        return *field != 0;
    }

    bool ResolveTableField(const Text& text, MethodToken* t) {
        int16_t table = 0, field = 0;
        if (!TableField(text.bytes, &table, &field)) return false;
        MakeFieldTokenValue(*t, field, table, 0, nullptr);
        return true;
    }

    // Field'Sub'Sub…: the first part a subtable field (of [Table] or of the default fields),
    // each further part a field of the subtable reached so far; at most 5 parts after the first.
    bool ResolvePath(const Text& text, MethodToken* t) {
        const int32_t apostrophe = FindChar(text, '\'');
        uint8_t head[256];
        SubText(text, 1, apostrophe - 1, head);
        int16_t table = 0, field = 0;
        Handle list = fFields;
        if (std::memchr(head + 1, '[', head[0])) {
            if (!TableField(head, &table, &field) || field == 0) return false;
            list = StructureTableDescriptor(fStructure, table);
        } else {
            field = FindField(fFields, head);
            if (field == 0) return false;
        }
        if (GetFieldType(list, field) != FieldType::kSubtable) return false;
        Handle current = SubtableDescriptor(list, field);
        int16_t path[kMaxFieldPath] = {};
        int16_t n = 0;
        int32_t from = apostrophe + 1;
        for (;;) {
            int32_t end = FindChar(text, '\'', from);
            const int32_t last = end ? end - 1 : text.Length();
            uint8_t part[256];
            SubText(text, from, last, part);
            const int16_t f = FindField(current, part);
            if (f == 0 || n == kMaxFieldPath) return false; // not found, or a sixth level
            path[n++] = f;
            if (GetFieldType(current, f) == FieldType::kSubtable && SubtableDescriptor(current, f))
                current = SubtableDescriptor(current, f);
            if (!end) break;
            from = end + 1;
        }
        if (table == 0) table = DefaultTable();
        MakeFieldTokenValue(*t, field, table, n, path);
        return true;
    }

    bool Failed() const { return fFailed; }

private:
    const StructureNames* fStructure;
    Handle fFields;
    Handle fLine;
    bool fNoDefaultTable;
    bool fFailed = false;
    bool fMemoryFailed = false;
};

// Reads up to the closing character (or the end), keeping 80.
void ReadUntil(Reader& r, uint8_t close, bool mapped, Text* out) {
    while (r.pos < r.length) {
        const uint8_t c = mapped ? r.MappedRead() : r.Read();
        if (c == close || c == 0) break;
        out->Add(c);
    }
}

void ReadVariableName(Reader& r, bool dollar, Text* out) {
    while (r.pos < r.length && IsVariableNameChar(r.MappedPeek(), dollar))
        out->Add(r.Read());
    out->TrimTrailing();
}

// The token of an operator or punctuation character, or false when ch is none.
bool PunctuationToken(uint8_t ch, Reader& r, MethodToken* t) {
    auto op = [&](uint8_t code) {
        MakeOperatorToken(*t, code);
        return true;
    };
    auto kind = [&](uint8_t k) {
        ClearToken(*t, k);
        return true;
    };
    auto next = [&](uint8_t c) {
        if (r.Peek() != c) return false;
        r.Read();
        return true;
    };
    switch (ch) {
    case '+':
        return op(kOperatorPlus);
    case '-':
        return next('>') ? kind(kTokenDereference) : op(kOperatorMinus);
    case '/':
        return next('/') ? op(kOperatorDoubleGreater) : op(kOperatorSlash);
    case '*':
        if (next('/')) return op(kOperatorStarSlash);
        if (next('+')) return op(kOperatorStarPlus);
        return op(kOperatorStar);
    case '<':
        if (next('=')) return op(kOperatorLessEqual);
        if (r.Peek() == '<' && r.Peek2() != '>') {
            r.Read();
            return op(kOperatorDoubleLess);
        }
        return op(kOperatorLess);
    case '>':
        if (next('=')) return op(kOperatorGreaterEqual);
        if (next('>')) return op(kOperatorDoubleGreater);
        return op(kOperatorGreater);
    case '=':
        return op(kOperatorEqual);
    case '#':
        return op(kOperatorHash);
    case '&':
        return op(kOperatorAmpersand);
    case '|':
        return op(kOperatorBar);
    case '^':
        return next('|') ? op(kOperatorCaretBar) : op(kOperatorCaret);
    case '\\':
        return next('\\') ? op(kOperatorDoubleLess) : op(kOperatorBackslash);
    case '%':
        return op(kOperatorPercent);
    case '~':
        return op(kOperatorTilde);
    case kPlusMinus:
        return op(kOperatorPlusMinus);
    case '?':
        if (next('+')) return op(kOperatorQuestionPlus);
        if (next('-')) return op(kOperatorQuestionMinus);
        next('?');
        return op(kOperatorQuestion);
    case '(':
        return kind(kTokenOpenParenthesis);
    case ')':
        return kind(kTokenCloseParenthesis);
    case ';':
        return kind(kTokenSeparator);
    case ':':
        if (r.Peek() != '=') return false;
        r.Read();
        return kind(kTokenAssignment);
    case '{':
        return kind(kTokenOpenBrace);
    case '}':
        return kind(kTokenCloseBrace);
    case kSection:
        return kind(kTokenIndirection);
    case kLessEqualSign:
        return kind(kTokenOpenCharacter);
    case kGreaterEqualSign:
        return kind(kTokenCloseCharacter);
    case kGuillemet:
        return kind(kTokenDereference);
    default:
        return false;
    }
}

// --- the walk in both widths ---

// The symbol whose text the characters at the position begin: the text of two characters
// first, then of one; 0 when none. *size gets the bytes the symbol takes.
int16_t FindSymbolAt(const uint8_t* text, int32_t pos, int32_t length, int32_t* size) {
    uint32_t code = 0;
    int32_t first = 0;
    if (!GetMultiByteCharCode(text, pos, length, &code, &first)) return 0;
    int32_t second = 0;
    uint32_t code2 = 0;
    const bool hasSecond = GetMultiByteCharCode(text, pos + first, length, &code2, &second);
    for (int32_t take : {hasSecond ? first + second : 0, first}) {
        if (take <= 0 || take > kTokenTextMax) continue;
        for (int16_t item = 1; item <= kSymbolCount; ++item) {
            const uint8_t* symbol = SymbolText(item);
            if (symbol[0] == take && std::memcmp(symbol + 1, text + pos, size_t(take)) == 0) {
                *size = take;
                return item;
            }
        }
    }
    return 0;
}

bool IsSystemDigit(uint32_t code) {
    return IsDigitOfAnySet(code);
}

// The token of a symbol that is an operator or punctuation; false for any other symbol.
bool SymbolToken(int16_t symbol, MethodToken* t) {
    if (const int16_t op = OperatorOfSymbol(symbol); op >= 0) {
        MakeOperatorToken(*t, uint8_t(op));
        return true;
    }
    static constexpr struct {
        int16_t symbol;
        uint8_t kind;
    } kKinds[] = {{kSymbolSeparator, kTokenSeparator},
                  {kSymbolOpenParenthesis, kTokenOpenParenthesis},
                  {kSymbolCloseParenthesis, kTokenCloseParenthesis},
                  {kSymbolOpenBrace, kTokenOpenBrace},
                  {kSymbolCloseBrace, kTokenCloseBrace},
                  {kSymbolIndirection, kTokenIndirection},
                  {kSymbolAssignment, kTokenAssignment},
                  {kSymbolDereference, kTokenDereference},
                  {kSymbolOpenCharacter, kTokenOpenCharacter},
                  {kSymbolCloseCharacter, kTokenCloseCharacter}};
    for (const auto& k : kKinds)
        if (k.symbol == symbol) {
            ClearToken(*t, k.kind);
            return true;
        }
    return false;
}

// A two-byte name or variable loses its trailing spaces and daggers.
void TrimTwoByte(Text* s) {
    while (s->Length() > 0 && (s->At(s->Length()) == ' ' || s->At(s->Length()) == kDagger))
        s->bytes[0]--;
}

// What the characters at the walk's position begin: the same kinds in both widths.
enum class TokenStart {
    kEnd,  // the text ends, or its next character cannot be read
    kSkip, // a character of no token
    kComment,
    kString,
    kDate,
    kTime,
    kReference, // a quoted routine or constant reference
    kLocal,     // a parameter or a local variable
    kInterprocess,
    kMade, // an operator or punctuation, its token made already
    kName, // a name or a number
};

// Where each literal ends: a character of the one-byte script (read through the
// character-sequence map or not), a symbol of a two-byte script.
constexpr struct {
    TokenStart start;
    uint8_t close;
    bool mapped;
    int16_t symbol;
} kLiteralEnds[] = {
    {TokenStart::kString, kQuote, false, kSymbolString},
    {TokenStart::kDate, kDateMark, false, kSymbolDate},
    {TokenStart::kTime, kDagger, true, kSymbolTime},
    {TokenStart::kReference, kReferenceQuote, true, kSymbolQuote},
};

// One walk over a method line's text, its characters one byte wide (read through the
// character-sequence map, a name ended by the name terminators) or those of a two-byte script
// (whole characters, the marks the symbols of the symbol list, a name ended by the next
// symbol). The walk, the literals and the variables are the same in both; the steps that read
// characters look at the width. The one-byte tokens grow the line as they come; the two-byte
// ones take exactly their room.
class TokenWalk {
public:
    TokenWalk(Tokenizer& tk, const uint8_t* text, int32_t length, int32_t width,
              const CharacterSequenceMap* map)
        : fTk(tk), fR{text, length, 0, map}, fWide(width == 2) {}

    void Run() {
        while (fR.pos < fR.length) {
            MethodToken t;
            const TokenStart start = fWide ? StartTwoByte(&t) : StartOneByte(&t);
            if (start == TokenStart::kEnd) return;
            if (start == TokenStart::kComment) {
                Comment(&t);
                fTk.Append(t, fWide);
                return;
            }
            if (MakeToken(start, &t)) fTk.Append(t, fWide);
        }
    }

private:
    bool CharAt(int32_t at, uint32_t* code, int32_t* size) const {
        return GetMultiByteCharCode(fR.text, at, fR.length, code, size);
    }
    int16_t SymbolAt(int32_t at, int32_t* size) const {
        return FindSymbolAt(fR.text, at, fR.length, size);
    }

    TokenStart StartOneByte(MethodToken* t) {
        const uint8_t ch = fR.MappedRead();
        switch (ch) {
        case 0:
            return TokenStart::kEnd;
        case kCommentMark:
            return TokenStart::kComment;
        case kQuote:
            return TokenStart::kString;
        case kDateMark:
            return TokenStart::kDate;
        case kDagger:
            return DaggerStart(t);
        case kReferenceQuote:
            return TokenStart::kReference;
        case kInterprocessMark:
            return TokenStart::kInterprocess;
        case kLocalMark:
            return TokenStart::kLocal;
        default:
            break;
        }
        if (PunctuationToken(ch, fR, t)) return TokenStart::kMade;
        if (!StartsName(ch, fR.Peek())) return TokenStart::kSkip; // not a character of the language
        fNameStart = ch;
        return TokenStart::kName;
    }

    // The dagger starts a time, or with a second dagger, a plus or a minus the operators 24,
    // 22 and 23.
    TokenStart DaggerStart(MethodToken* t) {
        const uint8_t c = fR.MappedPeek();
        if (c != kDagger && c != '+' && c != '-') return TokenStart::kTime;
        fR.MappedRead();
        MakeOperatorToken(*t, c == kDagger ? kOperatorQuestion
                              : c == '+'   ? kOperatorQuestionPlus
                                           : kOperatorQuestionMinus);
        return TokenStart::kMade;
    }

    TokenStart StartTwoByte(MethodToken* t) {
        uint32_t code = 0;
        int32_t n = 1;
        if (!CharAt(fR.pos, &code, &n)) return TokenStart::kEnd;
        if (code <= 4 || code == ' ' || code == '\t') {
            fR.pos += n;
            return TokenStart::kSkip;
        }
        int32_t size = 0;
        const int16_t symbol = SymbolAt(fR.pos, &size);
        if (symbol == 0 || symbol == kSymbolTableOpen) {
            fNameStartSize = n;
            return TokenStart::kName;
        }
        fR.pos += size;
        switch (symbol) {
        case kSymbolUnresolved:
            return TokenStart::kSkip;
        case kSymbolDate:
            return TokenStart::kDate;
        case kSymbolString:
            return TokenStart::kString;
        case kSymbolTime:
            return TokenStart::kTime;
        case kSymbolQuote:
            return TokenStart::kReference;
        case kSymbolComment:
            return TokenStart::kComment;
        case kSymbolLocal:
            return TokenStart::kLocal;
        case kSymbolInterprocess:
            return TokenStart::kInterprocess;
        default:
            return SymbolToken(symbol, t) ? TokenStart::kMade : TokenStart::kSkip;
        }
    }

    // The token of what the start begins; false when there is none.
    bool MakeToken(TokenStart start, MethodToken* t) {
        Text s;
        switch (start) {
        case TokenStart::kString:
            ReadLiteral(start, &s);
            MakeStringConstant(*t, s.bytes);
            return true;
        case TokenStart::kDate: {
            ReadLiteral(start, &s);
            DateRecord date{};
            TextToDate(s.bytes, &date);
            MakeDateConstant(*t, date.day, date.month, date.year);
            return true;
        }
        case TokenStart::kTime: {
            ReadLiteral(start, &s);
            int32_t seconds = 0;
            TextToTime(s.bytes, &seconds);
            MakeLongConstant(*t, kConstantTime, seconds);
            return true;
        }
        case TokenStart::kReference: {
            ReadLiteral(start, &s);
            uint8_t payload[8];
            const bool constant = ParseReferenceText(s.bytes, payload);
            MakeNameToken(*t, constant ? kTokenNamedConstant : kTokenRoutine, payload);
            return true;
        }
        case TokenStart::kInterprocess:
            ReadVariable(false, &s);
            TruncatePStringSafely(s.bytes, kMaxTokenName);
            MakeNameToken(*t, kTokenInterprocessVariable, s.bytes);
            return true;
        case TokenStart::kLocal:
            ReadVariable(true, &s);
            Local(s, t);
            return true;
        case TokenStart::kMade:
            return true;
        case TokenStart::kName:
            return Name(t);
        default:
            return false;
        }
    }

    // The rest of the line, 80 bytes of it, whole characters only.
    void Comment(MethodToken* t) {
        Text s;
        while (fR.pos < fR.length && s.Length() < kTokenizerTextMax)
            s.Add(fWide ? fR.text[fR.pos++] : fR.Read());
        TruncatePStringSafely(s.bytes, s.Length());
        MakeNameToken(*t, kTokenComment, s.bytes);
    }

    // Up to the literal's closing mark (or the end), 80 bytes at most.
    void ReadLiteral(TokenStart start, Text* out) {
        for (const auto& end : kLiteralEnds) {
            if (end.start != start) continue;
            if (fWide)
                CollectUntil(end.symbol, out);
            else
                ReadUntil(fR, end.close, end.mapped, out);
            return;
        }
    }

    // Characters up to the symbol (or the end), 80 bytes at most, whole characters only.
    void CollectUntil(int16_t closing, Text* out) {
        while (fR.pos < fR.length) {
            int32_t size = 0;
            if (SymbolAt(fR.pos, &size) == closing) {
                fR.pos += size;
                return;
            }
            uint32_t code = 0;
            int32_t n = 1;
            CharAt(fR.pos, &code, &n);
            if (out->Length() + n <= kTokenizerTextMax)
                for (int32_t i = 0; i < n; ++i)
                    out->Add(fR.text[fR.pos + i]);
            fR.pos += n;
        }
    }

    // The name after the local or interprocess mark.
    void ReadVariable(bool local, Text* s) {
        if (!fWide) {
            ReadVariableName(fR, local, s);
            return;
        }
        while (fR.pos < fR.length) {
            uint32_t c = 0;
            int32_t k = 1;
            CharAt(fR.pos, &c, &k);
            int32_t ignored = 0;
            if (c <= ' ' || SymbolAt(fR.pos, &ignored) != 0) break;
            if (s->Length() + k > kTokenizerTextMax) break;
            for (int32_t i = 0; i < k; ++i)
                s->Add(fR.text[fR.pos + i]);
            fR.pos += k;
        }
        TrimTwoByte(s);
    }

    // A parameter ($ alone, ${ or $ and a number) or a local variable.
    void Local(Text& s, MethodToken* t) {
        if (s.Length() == 0) {
            MakeNumberToken(*t, kTokenParameter, NextOpensBrace() ? -1 : 0);
        } else if (IsParameterNumber(s)) {
            MakeNumberToken(*t, kTokenParameter, ParameterNumber(s));
        } else {
            TruncatePStringSafely(s.bytes, kMaxTokenName);
            MakeNameToken(*t, kTokenLocalVariable, s.bytes);
        }
    }

    bool NextOpensBrace() const {
        int32_t size = 0;
        return fWide ? SymbolAt(fR.pos, &size) == kSymbolOpenBrace : fR.Peek() == '{';
    }

    // One byte wide: digits, spaces and dollars only; two: a first character among the
    // digits of the first digit set.
    bool IsParameterNumber(const Text& s) const {
        if (fWide) {
            uint32_t first = 0;
            int32_t k = 0;
            return GetMultiByteCharCode(s.bytes + 1, 0, s.Length(), &first, &k) &&
                   DigitValueOfAnySet(first) >= 0 && first >= gDigitSetZeros[0] &&
                   first <= uint32_t(gDigitSetZeros[0] + 9);
        }
        for (int32_t i = 1; i <= s.Length(); ++i) {
            const uint8_t u = UpperCaseChar(s.At(i));
            if (u != '$' && u != ' ' && (u < '0' || u > '9')) return false;
        }
        return true;
    }

    // In both widths a number past 16 bits is held at the greatest rather than wrapped into a
    // negative or a small parameter; a two-byte name is read from its first characters.
    int16_t ParameterNumber(const Text& s) const {
        Text cut = s;
        if (fWide) TruncatePStringSafely(cut.bytes, kMaxTokenName);
        return int16_t(std::clamp<int32_t>(PStringToLong(cut.bytes), 0, INT16_MAX));
    }

    // A name (or number); false when it comes out empty.
    bool Name(MethodToken* t) {
        Text name;
        if (fWide)
            ReadTwoByteName(&name);
        else
            ReadOneByteName(&name);
        if (name.Length() == 0) {
            if (fWide) fR.pos += fNameStartSize;
            return false;
        }
        if (fWide)
            TwoByteNameToken(name, t);
        else
            fTk.Resolve(name, t);
        return true;
    }

    void ReadOneByteName(Text* name) {
        name->Add(fNameStart);
        ReadNameCharacters(name);
        TakeHyphenatedName(name);
        name->TrimTrailing();
    }

    // Up to the next name terminator, or in a two-byte script the next symbol that is not part
    // of a field reference.
    void ReadNameCharacters(Text* name) {
        if (fWide) {
            ReadTwoByteNameCharacters(name);
            return;
        }
        while (fR.pos < fR.length) {
            const uint8_t next = fR.MappedPeek();
            if (IsNameTerminator(next) || (next == ':' && fR.Peek2() == '=')) break;
            name->Add(fR.Read());
        }
    }

    // The size of the "-" that stands at the walk's position, 0 when none does.
    int32_t HyphenAt() const {
        if (!fWide) return fR.pos < fR.length && fR.MappedPeek() == '-' ? 1 : 0;
        int32_t size = 0;
        const int16_t symbol = SymbolAt(fR.pos, &size);
        return symbol != 0 && OperatorOfSymbol(symbol) == kOperatorMinus ? size : 0;
    }

    // A command or plug-in routine whose name holds "-" is taken whole: the longest text of the
    // name and the parts after its hyphens that the command list or the routine table holds.
    // Any other name ends at the "-", which stays an operator ("a-b" a subtraction).
    void TakeHyphenatedName(Text* name) {
        const int32_t start = fR.pos;
        int32_t takenTo = -1;
        Text run = *name;
        Text taken;
        for (int32_t hyphen = HyphenAt(); hyphen > 0; hyphen = HyphenAt()) {
            for (int32_t i = 0; i < hyphen; ++i)
                run.Add(fR.text[fR.pos + i]);
            fR.pos += hyphen;
            ReadNameCharacters(&run);
            // A text cut at the longest a name may be is no name of the tables.
            if (run.Length() >= kTokenizerTextMax) break;
            Text trimmed = run;
            if (fWide)
                TrimTwoByte(&trimmed);
            else
                trimmed.TrimTrailing();
            if (fTk.NamesCommandOrRoutine(trimmed)) {
                taken = run;
                takenTo = fR.pos;
            }
        }
        fR.pos = takenTo >= 0 ? takenTo : start;
        if (takenTo >= 0) *name = taken;
    }

    void ReadTwoByteName(Text* name) {
        ReadTwoByteNameCharacters(name);
        TakeHyphenatedName(name);
        TrimTwoByte(name);
    }

    // Up to the next symbol that is not part of a field reference.
    void ReadTwoByteNameCharacters(Text* name) {
        while (fR.pos < fR.length) {
            int32_t k = 0;
            const int16_t sym = SymbolAt(fR.pos, &k);
            if (sym != 0 && sym != kSymbolTableOpen && sym != kSymbolTableClose &&
                sym != kSymbolSubfield)
                break;
            uint32_t c = 0;
            int32_t m = 1;
            CharAt(fR.pos, &c, &m);
            if (sym == 0 && c < ' ') break;
            if (sym == kSymbolTableOpen) {
                if (name->Length() < kTokenizerTextMax) name->Add('[');
            } else if (sym == kSymbolTableClose) {
                if (name->Length() < kTokenizerTextMax) name->Add(']');
            } else if (sym == kSymbolSubfield) {
                if (name->Length() < kTokenizerTextMax) name->Add('\'');
            } else if (name->Length() + m <= kTokenizerTextMax) {
                for (int32_t i = 0; i < m; ++i)
                    name->Add(fR.text[fR.pos + i]);
            }
            fR.pos += sym ? k : m;
        }
    }

    // A two-byte name that starts with a digit of any set is a named constant or a number;
    // any other is resolved as a one-byte name is.
    void TwoByteNameToken(Text& name, MethodToken* t) {
        uint32_t first = 0;
        int32_t k = 0;
        GetMultiByteCharCode(name.bytes + 1, 0, name.Length(), &first, &k);
        if (!IsSystemDigit(first) && first != gDecimalSeparator) {
            TruncatePStringSafely(name.bytes, kTokenizerTextMax);
            fTk.Resolve(name, t);
            return;
        }
        uint8_t constant[256];
        std::memcpy(constant, name.bytes, size_t(name.Length()) + 1);
        if (ResolveNamedConstant(constant)) {
            MakeNameToken(*t, kTokenNamedConstant, constant);
            return;
        }
        uint32_t second = 0;
        int32_t k2 = 0;
        const bool hex = name.Length() >= 2 &&
                         (first == gDigitSetZeros[0] || first == gDigitSetZeros[1]) &&
                         GetMultiByteCharCode(name.bytes + 1, k, name.Length(), &second, &k2) &&
                         (second == 'x' || second == 'X');
        if (hex) {
            MakeLongConstant(*t, kConstantLong, int32_t(HexTextToLong(name.bytes)));
        } else {
            double value = 0;
            TextToReal(name.bytes, &value);
            MakeRealConstant(*t, value);
        }
    }

    Tokenizer& fTk;
    Reader fR;
    const bool fWide;
    uint8_t fNameStart = 0;     // one byte wide: the name's first character, read already
    int32_t fNameStartSize = 1; // two bytes wide: the size of the name's first character
};

// The offsets of the items of STR# 8 inside its resource, made on the first lookup.
struct CommandNameOffsets {
    Handle list = nullptr;
    Size size = -1;
    std::vector<int32_t> offsets; // item n at offsets[n - 1]
};
CommandNameOffsets gCommandOffsets;

const std::vector<int32_t>& CommandOffsets(Handle* list) {
    Handle h = GetResource(kStringListType, kCommandNamesList);
    *list = h;
    if (!h || !*h) {
        gCommandOffsets = {};
        return gCommandOffsets.offsets;
    }
    const Size size = GetHandleSize(h);
    if (h == gCommandOffsets.list && size == gCommandOffsets.size) return gCommandOffsets.offsets;
    gCommandOffsets = {};
    gCommandOffsets.list = h;
    gCommandOffsets.size = size;
    if (size < 2) return gCommandOffsets.offsets;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    const int32_t count = LoadS16BE(bytes);
    int32_t at = 2;
    for (int32_t i = 0; i < count && at < size && at + 1 + bytes[at] <= size; ++i) {
        gCommandOffsets.offsets.push_back(at);
        at += 1 + bytes[at];
    }
    return gCommandOffsets.offsets;
}

} // namespace

CharacterSequenceMap CurrentCharacterSequenceMap() {
    CharacterSequenceMap map;
    map.length = std::clamp<int32_t>(AppGlobals().w2mtLength, 0, int32_t(sizeof map.bytes));
    std::memcpy(map.bytes, AppGlobals().w2mtTable, size_t(map.length));
    return map;
}

void TokenizeMethodLineWithMap(const StructureNames* s, Handle defaultFields, Handle line,
                               const uint8_t* text, int32_t length, bool noDefaultTable,
                               const CharacterSequenceMap& map) {
    if (!line) return;
    length = std::max<int32_t>(0, std::min<int32_t>(length, INT16_MAX));
    if (!text) length = 0;
    Tokenizer tk(s, defaultFields, line, noDefaultTable);
    if (gTwoByteText) {
        // The line starts as a 24-byte block and grows token by token to its exact size.
        const int16_t kept = *line && GetHandleSize(line) >= 2 ? LoadS16BE(*line) : 0;
        if (SetHandleSizeChecked(line, kTwoByteStartSize) != noErr) {
            if (*line && GetHandleSize(line) >= kLineHeaderSize)
                Store16BE(*line + kLineUsedCount, 0);
            gLastError = memFullErr;
            return;
        }
        std::memset(*line, 0, size_t(kTwoByteStartSize));
        Store16BE(*line, uint16_t(kept));
        TokenWalk(tk, text, length, 2, &map).Run();
        tk.FallBack(text, length);
        SetHandleSizeChecked(line, std::max<int32_t>(LineUsedCount(line), 0) + kLineOverhead);
        tk.ReportMemory();
        return;
    }
    const int16_t kept = BeginGrowingLine(line);
    TokenWalk(tk, text, length, 1, &map).Run();
    tk.FallBack(text, length);
    FinishGrowingLine(line, kept);
    tk.ReportMemory();
}

void TokenizeMethodLine(const StructureNames* s, Handle defaultFields, Handle line,
                        const uint8_t* text, int32_t length, bool noDefaultTable) {
    TokenizeMethodLineWithMap(s, defaultFields, line, text, length, noDefaultTable,
                              CurrentCharacterSequenceMap());
}

void FieldTokenFromText(const StructureNames* s, const uint8_t* text, MethodToken* token) {
    Handle line = NewHandle(kLineOverhead);
    ClearToken(*token, kTokenEndOfLine);
    if (!line) return;
    std::memset(*line, 0, kLineOverhead);
    TokenizeMethodLine(s, nullptr, line, text + 1, text[0], true);
    int32_t position = 0;
    CopyLineTokenHeader(line, token, &position);
    DisposeHandle(line);
    if (TokenKindOf(*token) != kTokenField) {
        const uint8_t kind = TokenKindOf(*token);
        MakeFieldTokenValue(*token, 0, 0, 0, nullptr);
        token->bytes[kTokenKindAt] = kind;
    }
}

void TokenizeMethodLineHandle(const StructureNames* s, Handle defaultFields, Handle line,
                              Handle text, int32_t length, bool noDefaultTable) {
    if (!text || !*text) {
        TokenizeMethodLine(s, defaultFields, line, nullptr, 0, noDefaultTable);
        return;
    }
    length = std::min<int32_t>(length, int32_t(GetHandleSize(text)));
    const SignedByte state = HGetState(text);
    HLock(text);
    TokenizeMethodLine(s, defaultFields, line, reinterpret_cast<const uint8_t*>(*text), length,
                       noDefaultTable);
    HSetState(text, state);
}

int16_t CommandNameCount() {
    Handle h = GetResource(kStringListType, kCommandNamesList);
    if (!h || !*h || GetHandleSize(h) < 2) return 0;
    return LoadS16BE(*h);
}

void ForgetCommandNameOffsets() {
    gCommandOffsets = {};
}

bool CommandNameOffsetsAreKnown() {
    return gCommandOffsets.list != nullptr || gCommandOffsets.size != -1 ||
           !gCommandOffsets.offsets.empty();
}

int16_t FindCommandByName(const uint8_t* name) {
    if (!name || name[0] == 0) return 0;
    uint8_t sought[kTokenizerTextMax + 1];
    sought[0] = std::min<uint8_t>(name[0], kTokenizerTextMax);
    std::memcpy(sought + 1, name + 1, sought[0]);
    Handle list = nullptr;
    const std::vector<int32_t>& offsets = CommandOffsets(&list);
    if (offsets.empty()) return 0;
    auto item = [&](int32_t n, uint8_t* out) {
        const auto* at = reinterpret_cast<const uint8_t*>(*list) + offsets[size_t(n - 1)];
        std::memcpy(out, at, size_t(at[0]) + 1);
    };
    const void* wildcard = std::memchr(sought + 1, gScriptWildcard, sought[0]);
    if (wildcard && static_cast<const uint8_t*>(wildcard) != sought + sought[0]) {
        for (int32_t n = 1; n <= int32_t(offsets.size()); ++n) {
            Str255 text;
            item(n, text);
            if (text[0] > 0 && ComparePStrings(text, sought) == kCompareEqual) return int16_t(n);
        }
        return 0;
    }
    EnsureCommandAndThemeLists();
    int32_t low = 0, high = int32_t(gCommandList.size()) - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const int16_t n = gCommandList[size_t(middle)];
        if (n < 1 || n > int32_t(offsets.size())) return 0;
        Str255 text;
        item(n, text);
        const uint8_t c = ComparePStrings(text, sought);
        if (c == kCompareEqual) return n;
        if (c == kCompareGreater)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return 0;
}
