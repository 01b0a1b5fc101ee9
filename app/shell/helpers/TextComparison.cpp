#include "shell/helpers/TextComparison.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>
#include <kzmac/TextUtils.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dbfiles/StructurePreferences.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/SortTableChoice.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextSortTables.h"
#include "storage/DataFile.h"
#include "toolbox/core/StoredFields.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A text as the comparators read it: never a byte past n.
struct Run {
    const uint8_t* p;
    int32_t n;
    uint8_t operator[](int32_t i) const { return p[i]; }
};

Run RunOf(const Bytes& b) {
    return Run{b.data(), static_cast<int32_t>(b.size())};
}

Bytes Copy(Run r) {
    return Bytes(r.p, r.p + r.n);
}

Bytes ExpandSharpS(Run r) {
    Bytes out;
    out.reserve(static_cast<size_t>(r.n) * 2);
    for (int32_t i = 0; i < r.n; ++i) {
        if (r[i] == kSharpS) {
            out.push_back('s');
            out.push_back('s');
        } else {
            out.push_back(r[i]);
        }
    }
    return out;
}

// The system's script-aware order: -1, 0 or 1.
int16_t SystemOrder(Run a, Run b) {
    const int16_t la = static_cast<int16_t>(std::min<int32_t>(a.n, INT16_MAX));
    const int16_t lb = static_cast<int16_t>(std::min<int32_t>(b.n, INT16_MAX));
    return CompareText(a.p, b.p, la, lb, nullptr);
}

bool SystemIdentical(Run a, Run b) {
    const int16_t la = static_cast<int16_t>(std::min<int32_t>(a.n, INT16_MAX));
    const int16_t lb = static_cast<int16_t>(std::min<int32_t>(b.n, INT16_MAX));
    return IdenticalText(a.p, b.p, la, lb, nullptr) == 0;
}

// A "contains" pattern B (the wildcard, characters none of which is a wildcard, the wildcard)
// against text A, in one pass that ends at the first place where the characters stand in A by
// their base characters (T1). It answers what the walk below answers for such a pattern: equal
// when they stand somewhere in A, else the answer for a pattern left over, smaller when B is as
// long as A or longer.
uint8_t ContainsCompare(Run a, Run b, const uint8_t* t1) {
    const uint8_t* core = b.p + 1;
    const int32_t m = b.n - 2;
    const uint8_t first = t1[core[0]];
    for (int32_t s = 0; s + m <= a.n; ++s) {
        if (t1[a[s]] != first) continue;
        int32_t k = 1;
        while (k < m && t1[a[s + k]] == t1[core[k]])
            ++k;
        if (k == m) return kCompareEqual;
    }
    return b.n >= a.n ? kCompareSmaller : kCompareGreater;
}

// Text A against pattern B through the base table T1 and the order table T2. A wildcard that
// ends the pattern matches the rest of A; nothing is read past either text.
uint8_t WildcardCompare(Run a, Run b, const SortTables& t, bool restricted) {
    const uint8_t* t1 = t.base;
    const uint8_t* t2 = t.order;
    auto isWildcard = [&](int32_t at) {
        return t1[b[at]] == kWildcard && (!restricted || at == 0 || at == b.n - 1);
    };
    if (b.n >= 3 && isWildcard(0) && isWildcard(b.n - 1)) {
        bool inner = false;
        for (int32_t k = 1; k < b.n - 1 && !inner; ++k)
            inner = isWildcard(k);
        if (!inner) return ContainsCompare(a, b, t1);
    }
    int32_t ia = 0, ib = 0;
    bool searching = false;
    uint8_t result = kCompareEqual;
    int32_t restart = -1, back = -1;
    uint8_t wanted = 0;
    auto backtrack = [&] {
        ib = back;
        ia = ++restart;
        wanted = t1[b[ib]];
        searching = true;
    };
    while (ia < a.n && result == kCompareEqual) {
        if (searching) {
            if (t1[a[ia]] == wanted) {
                searching = false;
                ++ib;
            }
            ++ia;
            continue;
        }
        if (ib >= b.n) {
            if (back >= 0)
                backtrack();
            else
                result = kCompareGreater;
            continue;
        }
        if (isWildcard(ib)) {
            ++ib;
            if (ib >= b.n) return kCompareEqual; // the rest of the text matches
            restart = ia;
            back = ib;
            wanted = t1[b[ib]];
            searching = true;
            continue;
        }
        if (back >= 0 && t1[b[ib]] != t1[a[ia]]) {
            backtrack();
            continue;
        }
        const uint8_t x = t2[t1[a[ia]]];
        const uint8_t y = t2[t1[b[ib]]];
        if (x > y)
            result = kCompareGreater;
        else if (x < y)
            result = kCompareSmaller;
        else
            ++ib;
        ++ia;
    }
    if (result != kCompareEqual) return result;
    if (ib < b.n) {
        const bool oneFinalWildcard = ib == b.n - 1 && t1[b[ib]] == kWildcard;
        if (!oneFinalWildcard) return b.n >= a.n ? kCompareSmaller : kCompareGreater;
    }
    return kCompareEqual;
}

// Base characters first; at the first difference, and between texts equal by their base, the
// order of the characters themselves.
uint8_t TwoLevelCompare(Run a, Run b, const SortTables& t) {
    const int32_t common = std::min(a.n, b.n);
    for (int32_t i = 0; i < common; ++i) {
        if (t.base[a[i]] != t.base[b[i]])
            return t.order[a[i]] > t.order[b[i]] ? kCompareGreater : kCompareSmaller;
    }
    if (a.n != b.n) return a.n > b.n ? kCompareGreater : kCompareSmaller;
    for (int32_t i = 0; i < common; ++i) {
        if (t.order[a[i]] != t.order[b[i]])
            return t.order[a[i]] > t.order[b[i]] ? kCompareGreater : kCompareSmaller;
    }
    return kCompareEqual;
}

// --- two-byte codes and their weights ---

constexpr uint8_t kVoicedMark = 0xDE;
constexpr uint8_t kSemiVoicedMark = 0xDF;
constexpr uint32_t kUntabledWeight = 0x10000; // above every table weight

struct Weights {
    uint32_t first, second;
};

// The code at *i (a lead byte of the two-byte script starts a two-byte code; with the tables a
// half-width kana and a following voiced mark make one code); *i moves past it.
uint32_t NextCode(Run r, int32_t* i, const TwoByteSortTables* tables) {
    const uint8_t c = r[*i];
    if (StartsTwoByteChar(c) && *i + 1 < r.n) {
        const uint32_t code = LoadU16BE(r.p + *i); // the lead byte first
        *i += 2;
        return code;
    }
    ++*i;
    if (tables && tables->voiced[c] != 0 && *i < r.n) {
        if (r[*i] == kVoicedMark) {
            ++*i;
            return tables->voiced[c];
        }
        if (r[*i] == kSemiVoicedMark) {
            ++*i;
            return uint32_t{c} * 3 + 0x8112;
        }
    }
    return c;
}

Weights WeightsOf(uint32_t code, const TwoByteSortTables* tables) {
    if (!tables) {
        const uint32_t first = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
        return Weights{first, code};
    }
    int32_t index = -1;
    if (code < 256) {
        index = static_cast<int32_t>(code);
    } else {
        const uint32_t lead = code >> 8;
        if (lead >= 0x81 && lead <= 0x83)
            index = 256 + static_cast<int32_t>((lead - 0x81) * 256 + (code & 0xFF));
    }
    if (index < 0) return Weights{kUntabledWeight + code, kUntabledWeight + code};
    return Weights{tables->primary[static_cast<size_t>(index)],
                   tables->secondary[static_cast<size_t>(index)]};
}

// In prefix mode A matches when it begins with B.
uint8_t TwoByteTableCompare(Run a, Run b, bool prefix, const TwoByteSortTables* tables) {
    int32_t i = 0, j = 0;
    uint8_t result = kCompareEqual;
    bool set = false;
    while (true) {
        const bool endA = i >= a.n, endB = j >= b.n;
        if (prefix && endB) return result;
        if (endA && endB) return result;
        if (endA) return kCompareSmaller;
        if (endB) return kCompareGreater;
        const Weights wa = WeightsOf(NextCode(a, &i, tables), tables);
        const Weights wb = WeightsOf(NextCode(b, &j, tables), tables);
        if (wa.second != wb.second) {
            result = wa.second > wb.second ? kCompareGreater : kCompareSmaller;
            set = true;
        }
        if (wa.first != wb.first) {
            if (!tables) return wa.first > wb.first ? kCompareGreater : kCompareSmaller;
            if (set) return result;
        }
    }
}

// 1-based byte position of the pattern in the text by first weights, stepping over whole
// characters; 0 when absent or the pattern is empty.
int32_t TwoByteSearch(Run pattern, Run text, const TwoByteSortTables* tables) {
    if (pattern.n == 0) return 0;
    for (int32_t start = 0; start < text.n;) {
        int32_t i = start, j = 0;
        bool match = true;
        while (j < pattern.n && match) {
            if (i >= text.n) {
                match = false;
                break;
            }
            match = WeightsOf(NextCode(text, &i, tables), tables).first ==
                    WeightsOf(NextCode(pattern, &j, tables), tables).first;
        }
        if (match && j >= pattern.n) return start + 1;
        NextCode(text, &start, tables);
    }
    return 0;
}

// The system's text search in upper-cased copies; a hit that starts inside a two-byte
// character is skipped. An empty pattern is found.
bool ContainsFolded(Bytes text, Bytes pattern) {
    for (Bytes* b : {&text, &pattern}) {
        if (b->empty()) continue;
        if (gTwoByteText) {
            UppercaseStripDiacriticsText(reinterpret_cast<Ptr>(b->data()),
                                         static_cast<int32_t>(b->size()));
            b->resize(static_cast<size_t>(
                std::clamp<int32_t>(gLastTransformedLength, 0, static_cast<int32_t>(b->size()))));
        } else {
            UppercaseTextInPlace(reinterpret_cast<Ptr>(b->data()), static_cast<int32_t>(b->size()));
        }
    }
    if (pattern.empty()) return true;
    const Run t = RunOf(text);
    for (size_t at = 0; at + pattern.size() <= text.size(); ++at) {
        if (std::memcmp(text.data() + at, pattern.data(), pattern.size()) != 0) continue;
        if (ByteTypeAt(t.p, t.n, static_cast<int32_t>(at)) == smLastByte) continue;
        return true;
    }
    return false;
}

// Text A against pattern B whose wildcard W counts only as its first or last character.
uint8_t ScriptCompare(Run textA, Run textB) {
    Bytes a = Copy(textA), b = Copy(textB);
    const int16_t kind = SortKind();
    if (kind >= 10 && kind <= 12) {
        for (Bytes* t : {&a, &b}) {
            if (t->empty()) continue;
            UppercaseStripDiacriticsText(reinterpret_cast<Ptr>(t->data()),
                                         static_cast<int32_t>(t->size()));
            t->resize(static_cast<size_t>(
                std::clamp<int32_t>(gLastTransformedLength, 0, static_cast<int32_t>(t->size()))));
        }
    }
    const Run ra = RunOf(a), rb = RunOf(b);
    const uint8_t w = gScriptWildcard;
    auto wildcardAt = [&](int32_t at) {
        return at >= 0 && at < rb.n && rb[at] == w && ByteTypeAt(rb.p, rb.n, at) == smSingleByte;
    };
    const bool begins = wildcardAt(0);
    const bool ends = wildcardAt(rb.n - 1);
    const TwoByteSortTables* tables = GetTwoByteSortTables();
    if (begins && ends) {
        const Run p{rb.p + 1, std::max<int32_t>(rb.n - 2, 0)};
        if (tables)
            return p.n == 0 || TwoByteSearch(p, ra, tables) ? kCompareEqual : kCompareGreater;
        return ContainsFolded(a, Copy(p)) ? kCompareEqual : kCompareGreater;
    }
    if (ends) {
        const Run p{rb.p, rb.n - 1};
        if (tables) return TwoByteTableCompare(ra, p, true, tables);
        if (ra.n >= p.n && SystemIdentical(Run{ra.p, p.n}, p)) return kCompareEqual;
        return SystemOrder(ra, p) < 0 ? kCompareSmaller : kCompareGreater;
    }
    if (begins) {
        const Run p{rb.p + 1, rb.n - 1};
        if (ra.n < p.n) return kCompareGreater;
        const Run tail{ra.p + ra.n - p.n, p.n};
        if (tables)
            return p.n == 0 || TwoByteSearch(p, tail, tables) == 1 ? kCompareEqual
                                                                   : kCompareGreater;
        return SystemOrder(tail, p) == 0 ? kCompareEqual : kCompareGreater;
    }
    if (tables) return TwoByteTableCompare(ra, rb, false, tables);
    if (ra.n == rb.n && SystemIdentical(ra, rb)) return kCompareEqual;
    return SystemOrder(ra, rb) < 0 ? kCompareSmaller : kCompareGreater;
}

// Kept out of line, as are the table orders: the system's sort order, which the index keys
// compare in, then runs without their frames.
[[gnu::noinline]] uint8_t LanguageCompare(Run a, Run b) {
    const int16_t kind = SortKind();
    if (gTwoByteText || kind == kSortKindScript) return ScriptCompare(a, b);
    const bool restricted = IsWildcardRestricted();
    if (kind == kSortKindGerman) {
        const Bytes ea = ExpandSharpS(a), eb = ExpandSharpS(b);
        return WildcardCompare(RunOf(ea), RunOf(eb), CurrentSortTables(), restricted);
    }
    return WildcardCompare(a, b, CurrentSortTables(), restricted);
}

// The sort order through the custom tables, or else the two-byte tables; kept out of line, so
// that the system's order runs without its frame.
[[gnu::noinline]] uint8_t TableSortCompare(Run a, Run b) {
    if (CustomSortTablesLoaded()) {
        if (SortKind() == kSortKindGerman) {
            const Bytes ea = ExpandSharpS(a), eb = ExpandSharpS(b);
            return TwoLevelCompare(RunOf(ea), RunOf(eb), CurrentSortTables());
        }
        return TwoLevelCompare(a, b, CurrentSortTables());
    }
    return TwoByteTableCompare(a, b, false, GetTwoByteSortTables());
}

uint8_t SortCompare(Run a, Run b) {
    if (!SystemSortOrderInService()) return TableSortCompare(a, b);
    // Asked as B against A.
    const int16_t order = SystemOrder(b, a);
    return order < 0 ? kCompareGreater : order > 0 ? kCompareSmaller : kCompareEqual;
}

bool gNameReferenceMode = false;

constexpr int32_t kNameReferenceLength = 5;
constexpr uint8_t kNameReferenceLastKind = 7;
constexpr uint8_t kInterprocessOffsetKind = 1;
constexpr uint8_t kProcessOffsetKind = 7;

bool IsNameReference(ConstStr255Param s) {
    return s && s[0] == kNameReferenceLength && s[1] <= kNameReferenceLastKind;
}

int32_t NameReferenceValue(ConstStr255Param s, uint32_t interprocessBase, uint32_t processBase) {
    uint32_t value = LoadU32Native(s + 2);
    if (s[1] == kInterprocessOffsetKind) value += interprocessBase;
    if (s[1] == kProcessOffsetKind) value += processBase;
    return static_cast<int32_t>(value);
}

} // namespace

uint8_t CompareTextsWithSortOrder(const void* a, const void* b, int16_t lengthA, int16_t lengthB,
                                  int16_t mode) {
    const Run ra{static_cast<const uint8_t*>(a), a ? std::max<int32_t>(lengthA, 0) : 0};
    const Run rb{static_cast<const uint8_t*>(b), b ? std::max<int32_t>(lengthB, 0) : 0};
    return mode == kCompareModeLanguage ? LanguageCompare(ra, rb) : SortCompare(ra, rb);
}

uint8_t ComparePStringsMode(ConstStr255Param a, ConstStr255Param b, int16_t mode) {
    // A missing text compares as the empty one. The texts are read where they stand: the
    // comparisons only read them, and make their own copies where they transform them.
    static const uint8_t kEmpty[1] = {0};
    if (!a) a = kEmpty;
    if (!b) b = kEmpty;
    const Run ra{a + 1, a[0]};
    const Run rb{b + 1, b[0]};
    return mode == kCompareModeLanguage ? LanguageCompare(ra, rb) : SortCompare(ra, rb);
}

uint8_t ComparePStrings(ConstStr255Param a, ConstStr255Param b) {
    return ComparePStringsMode(a, b, kCompareModeLanguage);
}

uint8_t CompareTextRuns(const void* a, int16_t lengthA, const void* b, int16_t lengthB) {
    return CompareTextsWithSortOrder(a, b, lengthA, lengthB, kCompareModeLanguage);
}

uint8_t CompareCachedTexts(int16_t lengthA, Handle a, int16_t lengthB, Handle b) {
    auto usable = [](int16_t length, Handle h) -> int16_t {
        if (!h || !*h || length <= 0) return 0;
        return static_cast<int16_t>(std::min<int32_t>(length, GetHandleSize(h)));
    };
    const SignedByte stateA = CacheHGetState(a);
    const SignedByte stateB = CacheHGetState(b);
    CacheHLock(a);
    CacheHLock(b);
    const int16_t la = usable(lengthA, a), lb = usable(lengthB, b);
    const uint8_t result = CompareTextsWithSortOrder(la ? *a : nullptr, lb ? *b : nullptr, la, lb,
                                                     kCompareModeLanguage);
    CacheHSetState(b, stateB);
    CacheHSetState(a, stateA);
    return result;
}

uint8_t CompareNameStrings(ConstStr255Param a, ConstStr255Param b) {
    if (gNameReferenceMode && IsNameReference(a) && IsNameReference(b)) {
        uint32_t interprocess = 0, process = 0;
        ShellLanguage().GetCompiledVariableBases(&interprocess, &process);
        const int32_t x = NameReferenceValue(a, interprocess, process);
        const int32_t y = NameReferenceValue(b, interprocess, process);
        return x == y ? kCompareEqual : x > y ? kCompareGreater : kCompareSmaller;
    }
    // An encoded reference is no text: the language's comparison would take two different
    // ones for equal (it ignores case and diacritics), so it compares as the bytes it holds.
    if (a && b && (IsNameReference(a) || IsNameReference(b))) {
        const int order = std::memcmp(a + 1, b + 1, std::min(a[0], b[0]));
        if (order == 0 && a[0] == b[0]) return kCompareEqual;
        return order > 0 || (order == 0 && a[0] > b[0]) ? kCompareGreater : kCompareSmaller;
    }
    return ComparePStringsMode(a, b, kCompareModeLanguage);
}

uint8_t CompareNameReferences(ConstStr255Param a, ConstStr255Param b) {
    const bool was = gNameReferenceMode;
    gNameReferenceMode = true;
    const uint8_t result = CompareNameStrings(a, b);
    gNameReferenceMode = was;
    return result;
}

void UppercaseTextInPlace(Ptr text, int32_t length) {
    UpperCaseBytesKeepDiacritics(text, length);
    gLastTransformedLength = text && length > 0 ? length : 0;
}

bool IsWildcardRestricted() {
    return gRestrictWildcard != 0;
}
