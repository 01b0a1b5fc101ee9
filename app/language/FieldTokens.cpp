/*
 * Builds and follows field tokens, and converts references to constants and plug-in routines
 * between names and number pairs. A field token holds a table, a field and a path through nested
 * subtables: MakeFieldToken finds that path by searching the descriptors, and
 * ResolveFieldPathToken and FieldTokenToTitleText walk it down again. ParseReferenceText,
 * ResolveNamedConstant and RoutineReferenceName write references into a payload, and the two
 * functions at the end turn a payload back into a name, or into quoted numbers when no name is
 * found. Constant names come from string-list resources, routine names from NameLookups().
 */
#include "language/FieldTokens.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "language/LineTokens.h"
#include "language/NumberTexts.h"
#include "language/TokenTexts.h"
#include "language/ValueConversions.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "storage/Tables.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr ResType kConstantGroupType = 0x4B7A4B23; // 'KzK#'
constexpr uint8_t kConstantItemSeparator = ':';

// Works on Pascal strings, with the length in byte 0, and cuts the added text to the room left:
// with 250 characters in out, a text of 10 adds only its first 5.
void Append(uint8_t* out, const uint8_t* text, int32_t max = 255) {
    const int32_t n = std::min<int32_t>(text[0], max - out[0]);
    if (n <= 0) return;
    std::memcpy(out + 1 + out[0], text + 1, size_t(n));
    out[0] = uint8_t(out[0] + n);
}

void AppendNumber(uint8_t* out, int32_t value) {
    Str255 digits;
    NumberToPString(value, digits);
    Append(out, digits);
}

// Requires the descriptor as well as the type, so callers can go down into the subtable without a
// null check of their own.
bool IsSubtable(Handle list, int32_t field) {
    return GetFieldType(list, field) == FieldType::kSubtable && SubtableDescriptor(list, field);
}

// Searches depth first for the descriptor that is the target and builds the path in the token on
// the way. Starting with field 5 and no path, entering subtable field 2 gives 2 with path 5;
// entering field 3 below that gives 2 with path 3, 5. The field first asked for thus stays last.
bool SearchSubtables(Handle list, MethodToken* token, Handle target, int32_t depth) {
    // The depth limit also ends the recursion if a descriptor leads back to itself.
    if (!list || depth >= kMaxSubtableSearchDepth) return false;
    const int16_t count = DescriptorFieldCount(list);
    for (int16_t a = 1; a <= count; ++a) {
        if (!IsSubtable(list, a)) continue;
        const MethodToken saved = *token;
        int16_t path[kMaxFieldPath] = {};
        int16_t n = FieldTokenPathLength(*token);
        for (int32_t i = 0; i < n; ++i)
            path[i] = FieldTokenPathElement(*token, i);
        int16_t field = FieldTokenField(*token);
        if (n == 0) {
            path[0] = field;
            field = a;
            n = 1;
        } else {
            if (n >= kMaxFieldPath) continue; // a sixth level does not fit a token
            // The last element moves up before its old place takes the new subtable field; in the
            // other order the field asked for would be lost.
            path[n] = path[n - 1];
            path[n - 1] = a;
            ++n;
        }
        MakeFieldTokenValue(*token, field, FieldTokenTable(saved), n, path);
        Handle sub = SubtableDescriptor(list, a);
        // Compares the handles themselves, not their contents. The token is complete by now, so a
        // match returns at once, while a failed branch puts the saved token back.
        if (sub == target) return true;
        if (SearchSubtables(sub, token, target, depth + 1)) return true;
        *token = saved;
    }
    return false;
}

// The text of the item of a string-list handle, cut before its first colon.
bool ConstantItemName(Handle group, int32_t item, uint8_t* out) {
    out[0] = 0;
    if (!group || !*group) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*group);
    const int32_t size = int32_t(GetHandleSize(group));
    // The layout read here is a big-endian 16-bit count followed by packed Pascal strings. Items
    // count from 1 and can be reached only by stepping over those before them.
    if (size < 2) return false;
    const int32_t count = LoadS16BE(bytes);
    if (item < 1 || item > count) return false;
    int32_t at = 2;
    for (int32_t i = 1; i < item; ++i) {
        if (at >= size) return false;
        at += 1 + bytes[at];
    }
    // The whole string must lie inside the handle, its length byte included, before any of it is
    // copied.
    if (at >= size || at + 1 + bytes[at] > size) return false;
    int32_t length = bytes[at];
    const void* colon = std::memchr(bytes + at + 1, kConstantItemSeparator, size_t(length));
    // An item such as Blue:3 gives the name Blue; one without a colon is taken whole, up to
    // kTokenizerTextMax.
    if (colon) length = int32_t(static_cast<const uint8_t*>(colon) - (bytes + at + 1));
    length = std::min(length, int32_t(kTokenizerTextMax));
    out[0] = uint8_t(length);
    std::memcpy(out + 1, bytes + at + 1, size_t(length));
    return true;
}

// The first constant of that name among the groups of the resource chain.
bool FindConstant(const uint8_t* name, int16_t* group, int16_t* item, uint8_t* ownName) {
    const int16_t groups = CountResources(kConstantGroupType);
    for (int16_t g = 1; g <= groups; ++g) {
        Handle h = GetIndResource(kConstantGroupType, g);
        if (!h || !*h || GetHandleSize(h) < 2) continue;
        short id = 0;
        ResType type = 0;
        Str255 resourceName;
        GetResInfo(h, &id, &type, resourceName);
        const int16_t count = LoadS16BE(*h);
        for (int16_t i = 1; i <= count; ++i) {
            Str255 candidate;
            // An item that cannot be read ends the group, since the places of later items depend
            // on its length.
            if (!ConstantItemName(h, i, candidate)) break;
            if (candidate[0] == 0 || ComparePStrings(candidate, name) != kCompareEqual) continue;
            *group = id;
            *item = i;
            std::memcpy(ownName, candidate, size_t(candidate[0]) + 1);
            return true;
        }
    }
    return false;
}

// Apart from the quotes, this is the form ParseReferenceText reads back: the mark for a constant,
// then two numbers around the separator.
void QuotedReference(uint8_t* out, bool constant, int16_t first, int16_t second) {
    out[0] = 0;
    Append(out, SymbolText(kSymbolQuote));
    if (constant) {
        const uint8_t k[2] = {1, kConstantReferenceMark};
        Append(out, k);
    }
    AppendNumber(out, first);
    Append(out, SymbolText(kSymbolSeparator));
    AppendNumber(out, second);
    Append(out, SymbolText(kSymbolQuote));
}

// The target needs max + 1 bytes, one of them for the length.
void CopyName(uint8_t* out, const uint8_t* name, int32_t max) {
    const int32_t n = std::min<int32_t>(name[0], max);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, name + 1, size_t(n));
}

} // namespace

void MakeFieldToken(const StructureNames* s, Handle fieldList, int16_t field, MethodToken* token) {
    MakeFieldTokenValue(*token, field, 0, 0, nullptr);
    if (!fieldList) return;
    // A descriptor with a table number is a table's own, and the field needs no path. With 0 it is
    // taken for a subtable, and each table's descriptor tree is searched for it.
    const int16_t table = DescriptorTableNumber(fieldList);
    if (table != 0) {
        SetFieldTokenTable(*token, table);
        return;
    }
    const int16_t tables = StructureTableCount(s);
    for (int16_t t = 1; t <= tables; ++t) {
        // The token is made anew for each table, because the search needs the wanted field with an
        // empty path to start from.
        MakeFieldTokenValue(*token, field, t, 0, nullptr);
        if (FindSubTableField(StructureTableDescriptor(s, t), token, fieldList)) return;
    }
}

bool FindSubTableField(Handle fieldList, MethodToken* token, Handle target) {
    return SearchSubtables(fieldList, token, target, 0);
}

void ResolveFieldPathToken(const StructureNames* s, const MethodToken& token, Handle* list,
                           int16_t* field) {
    *list = nullptr;
    *field = FieldTokenField(token);
    const int16_t table = FieldTokenTable(token);
    if (table < 1 || table > StructureTableCount(s)) return;
    Handle current = StructureTableDescriptor(s, table);
    int16_t f = FieldTokenField(token);
    const int16_t n = FieldTokenPathLength(token);
    if (n < 0 || n > kMaxFieldPath) return;
    // Each step enters the subtable of the current field and takes the next path element as the
    // field there: field 2 with path 3, 5 ends at field 5 of the subtable in 2, then 3. The
    // outputs are set only after the last step, so a broken path leaves the list null.
    for (int32_t i = 0; i < n; ++i) {
        if (!IsSubtable(current, f)) return;
        current = SubtableDescriptor(current, f);
        f = FieldTokenPathElement(token, i);
    }
    *list = current;
    *field = f;
}

void FieldTokenToTitleText(const StructureNames* s, const MethodToken& token, Handle defaultFields,
                           uint8_t* out) {
    out[0] = 0;
    const int16_t field = FieldTokenField(token);
    if (field == 0) return;
    const int16_t table = FieldTokenTable(token);
    Handle list = defaultFields;
    uint8_t name[256];
    // With table 0 the names come from defaultFields and no table name is written.
    if (table != 0) {
        list = StructureTableDescriptor(s, table);
        Append(out, SymbolText(kSymbolTableOpen));
        StructureTableName(s, table, name);
        Append(out, name);
        Append(out, SymbolText(kSymbolTableClose));
    }
    GetFieldName(list, field, name);
    Append(out, name);
    int16_t f = field;
    const int16_t n = std::clamp<int16_t>(FieldTokenPathLength(token), 0, kMaxFieldPath);
    for (int32_t i = 0; i < n; ++i) {
        // A path that no longer fits the structure ends the text here, with the names found so
        // far.
        if (!IsSubtable(list, f)) break;
        list = SubtableDescriptor(list, f);
        f = FieldTokenPathElement(token, i);
        Append(out, SymbolText(kSymbolSubfield));
        GetFieldName(list, f, name);
        Append(out, name);
    }
}

bool ParseReferenceText(const uint8_t* text, uint8_t* payload) {
    uint8_t t[kTokenizerTextMax + 1];
    CopyName(t, text, kTokenizerTextMax);
    const uint8_t* separator = SymbolText(kSymbolSeparator);
    int32_t at = 0; // 1-based start of the separator, 0 when absent
    if (separator[0] > 0) {
        for (int32_t i = 1; i + separator[0] - 1 <= t[0]; ++i) {
            if (std::memcmp(t + i, separator + 1, separator[0]) == 0) {
                at = i;
                break;
            }
        }
    }
    // Without a separator the whole text is read as the first number, the second is 0, and a
    // constant mark is not looked for.
    if (at == 0) {
        WriteEncodedReference(payload, int16_t(PStringToLong(t)), 0);
        return false;
    }
    int32_t from = 1;
    while (from < at && t[from] == ' ')
        ++from;
    const bool constant = from < at && t[from] == kConstantReferenceMark;
    if (constant) ++from;
    uint8_t part[kTokenizerTextMax + 1];
    // With a one-character separator, 12 and 7 around it put the separator at 3: the first part
    // has 3 - 1 = 2 characters, and the second starts at 4 and has 4 - 4 + 1 = 1.
    part[0] = uint8_t(at - from);
    std::memcpy(part + 1, t + from, part[0]);
    const int16_t first = int16_t(PStringToLong(part));
    const int32_t after = at + separator[0];
    part[0] = uint8_t(std::max<int32_t>(t[0] - after + 1, 0));
    std::memcpy(part + 1, t + after, part[0]);
    WriteEncodedReference(payload, first, int16_t(PStringToLong(part)));
    return constant;
}

bool ResolveNamedConstant(uint8_t* name) {
    int16_t group = 0, item = 0;
    uint8_t own[256];
    if (name[0] == 0 || !FindConstant(name, &group, &item, own)) return false;
    // The buffer is both input and output. Groups from kFirstNamedConstantGroup up keep the name,
    // in the resource's own spelling; lower ones are replaced by the group and item numbers.
    if (group >= kFirstNamedConstantGroup)
        CopyName(name, own, kTokenizerTextMax);
    else
        WriteEncodedReference(name, group, item);
    return true;
}

void RoutineReferenceName(uint8_t* payload, int32_t routine) {
    uint8_t name[256] = {0};
    int16_t plugin = 0, index = 0;
    // Cleared first, so an unknown routine leaves an empty name.
    payload[0] = 0;
    if (!NameLookups().routineInfo(routine, name, &plugin, &index)) return;
    if (plugin >= kFirstEncodedPluginId && plugin <= kLastEncodedPluginId) {
        WriteEncodedReference(payload, plugin, index);
        return;
    }
    CopyName(payload, name, kMaxTokenName);
    TruncatePStringSafely(payload, kMaxTokenName);
}

void RoutineReferenceText(uint8_t* out, const uint8_t* payload) {
    EncodedReference r;
    if (!ReadEncodedReference(payload, &r)) {
        CopyName(out, payload, kMaxTokenName);
        return;
    }
    const int32_t routine = NameLookups().resolveExternalRoutine(payload);
    uint8_t name[256] = {0};
    int16_t plugin = 0, index = 0;
    // The name is used only if the routine found has the very plug-in and index of the reference;
    // otherwise the numbers are shown, not another routine's name.
    if (routine > 0 && NameLookups().routineInfo(routine, name, &plugin, &index) &&
        plugin == r.first && index == r.second) {
        CopyName(out, name, kMaxTokenName);
        TruncatePStringSafely(out, kMaxTokenName);
        return;
    }
    QuotedReference(out, false, r.first, r.second);
}

void ConstantReferenceText(uint8_t* out, const uint8_t* payload) {
    EncodedReference r;
    if (!ReadEncodedReference(payload, &r)) {
        CopyName(out, payload, kMaxTokenName);
        return;
    }
    // The current resource file is saved and set again around the lookup, so the caller's choice
    // of file stands.
    const int16_t previous = CurResFile();
    Handle group = GetResource(kConstantGroupType, r.first);
    UseResFile(previous);
    uint8_t name[256];
    if (group && ConstantItemName(group, r.second, name)) {
        CopyName(out, name, kMaxTokenName);
        return;
    }
    QuotedReference(out, true, r.first, r.second);
}
