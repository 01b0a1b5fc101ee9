// 'KCHR' tables of the built-in layouts, derived from their 'uchr' data, and KeyTranslate.
#include <kzmac/KeyTranslation.h>
#include <kzmac/Keyboards.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "../os/posix/TextCodec.h"

namespace {

constexpr int kKeys = 128;
constexpr int kModifierCombinations = 256;
constexpr uint16_t kSpaceKey = 49;
// The version takes 2 bytes, the modifier map 256 and the table count 2, so the character tables
// start at byte 260.
constexpr size_t kTablesStart = 2 + kModifierCombinations + 2;

// A key that starts an accent, by table and key code. Its position in the list plus one is the
// state number that KeyTranslate hands out.
struct DeadKey {
    uint8_t table;
    uint8_t key;
    uint32_t state; // the layout's own dead state
};

struct Kchr {
    KeyboardLayoutRef layout;
    uint8_t* data;
    size_t size;
};

// Adding a layout may move the elements, so a Kchr pointer holds only until the next KchrOf that
// builds a table. The data blocks themselves stay put until Reset.
std::vector<Kchr>& Cache() {
    static std::vector<Kchr> cache;
    return cache;
}

// Gives 0, which stands for no character throughout these tables, unless there is exactly one unit
// and Mac Roman has it as one byte.
uint8_t ToMacRoman(const UniChar* units, UniCharCount n) {
    if (n != 1) return 0;
    std::vector<uint8_t> out;
    const uint16_t unit = units[0];
    if (!kzplat::os::EncodeFromUtf16(kzplat::os::Codec::MacRoman, &unit, 1, out) || out.size() != 1)
        return 0;
    return out[0];
}

struct Translation {
    UniChar chars[4];
    UniCharCount n = 0;
    uint32_t state = 0;
};

Translation Translate(const UCKeyboardLayout* uchr, uint16_t key, uint32_t modifiers,
                      uint32_t state) {
    Translation t;
    t.state = state;
    if (UCKeyTranslate(uchr, key, kUCKeyActionDown, modifiers, LMGetKbdType(), 0, &t.state, 4, &t.n,
                       t.chars) != noErr)
        t.n = 0;
    return t;
}

// Runs every modifier byte and key through UCKeyTranslate, keeps each distinct table once, then
// writes version, modifier map, tables and dead-key records, in the order KeyTranslate reads them.
std::vector<uint8_t> BuildKchr(const UCKeyboardLayout* uchr) {
    std::vector<std::array<uint8_t, kKeys>> tables;
    std::vector<DeadKey> dead;
    std::array<uint8_t, kModifierCombinations> modifierTable{};
    std::vector<std::array<uint32_t, kKeys>> deadRows; // per table: dead state or 0

    for (int m = 0; m < kModifierCombinations; ++m) {
        std::array<uint8_t, kKeys> row{};
        std::array<uint32_t, kKeys> deadRow{};
        for (int k = 0; k < kKeys; ++k) {
            const Translation t = Translate(uchr, static_cast<uint16_t>(k), m, 0);
            // No output but a new state is the sign of a dead key; its place in the character row
            // stays 0.
            if (t.n == 0 && t.state != 0)
                deadRow[k] = t.state;
            else
                row[k] = ToMacRoman(t.chars, t.n);
        }
        size_t index = 0;
        // The dead rows are compared too, because two tables may have the same characters and
        // differ only in which accent a key starts.
        while (index < tables.size() && (tables[index] != row || deadRows[index] != deadRow))
            ++index;
        if (index == tables.size()) {
            tables.push_back(row);
            deadRows.push_back(deadRow);
            for (int k = 0; k < kKeys; ++k)
                if (deadRow[k])
                    dead.push_back(
                        {static_cast<uint8_t>(index), static_cast<uint8_t>(k), deadRow[k]});
        }
        // There are at most 256 tables, one per modifier byte, so the index fits in a byte.
        modifierTable[m] = static_cast<uint8_t>(index);
    }

    std::vector<uint8_t> out;
    Append16BE(out, kKCHRVersion);
    out.insert(out.end(), modifierTable.begin(), modifierTable.end());
    Append16BE(out, static_cast<uint32_t>(tables.size()));
    for (const auto& row : tables)
        out.insert(out.end(), row.begin(), row.end());
    Append16BE(out, static_cast<uint32_t>(dead.size()));
    for (const DeadKey& d : dead) {
        // Completions: every key of every table that the accent combines with; the accent alone
        // is what it gives with the space bar.
        std::map<uint8_t, uint8_t> completions;
        for (size_t t = 0; t < tables.size(); ++t) {
            // Takes the first modifier byte that selects table t. One exists, since each table was
            // added for some byte.
            const int m = static_cast<int>(
                std::find(modifierTable.begin(), modifierTable.end(), static_cast<uint8_t>(t)) -
                modifierTable.begin());
            for (int k = 0; k < kKeys; ++k) {
                const uint8_t base = tables[t][k];
                if (!base) continue;
                const Translation c = Translate(uchr, static_cast<uint16_t>(k), m, d.state);
                // One character means the accent combined. Otherwise the accent comes out ahead of
                // the character, which makes two.
                if (c.n == 1) {
                    const uint8_t composed = ToMacRoman(c.chars, 1);
                    // emplace keeps the first result, so a character found in several tables is
                    // listed once.
                    if (composed) completions.emplace(base, composed);
                }
            }
        }
        const Translation space = Translate(uchr, kSpaceKey, 0, d.state);
        const uint8_t accent = space.n >= 1 ? ToMacRoman(space.chars, 1) : 0;
        out.push_back(d.table);
        out.push_back(d.key);
        Append16BE(out, static_cast<uint32_t>(completions.size()));
        for (const auto& [next, result] : completions) {
            out.push_back(next);
            out.push_back(result);
        }
        // The closing pair, 0 and the accent, is not part of the completion count.
        out.push_back(0);
        out.push_back(accent);
    }
    return out;
}

// Builds a layout's table at its first use and keeps it. A failure is not remembered, so the next
// call tries again.
const Kchr* KchrOf(KeyboardLayoutRef layout) {
    for (const Kchr& k : Cache())
        if (k.layout == layout) return &k;
    const void* uchr = nullptr;
    if (KLGetKeyboardLayoutProperty(layout, kKLuchrData, &uchr) != noErr || !uchr) return nullptr;
    const std::vector<uint8_t> bytes = BuildKchr(static_cast<const UCKeyboardLayout*>(uchr));
    auto* data = static_cast<uint8_t*>(KzLowAlloc(bytes.size()));
    if (!data) return nullptr;
    std::memcpy(data, bytes.data(), bytes.size());
    Cache().push_back({layout, data, bytes.size()});
    return &Cache().back();
}

// Only tables handed out from this cache are recognised, by address.
const Kchr* Known(const void* data) {
    for (const Kchr& k : Cache())
        if (k.data == data) return &k;
    return nullptr;
}

} // namespace

namespace kzplat::keytrans {

int32_t CurrentKCHRRef() {
    KeyboardLayoutRef layout = nullptr;
    if (KLGetCurrentKeyboardLayout(&layout) != noErr) return 0;
    const Kchr* k = KchrOf(layout);
    return k ? static_cast<int32_t>(KzToRef32(k->data)) : 0;
}

// Frees the tables as well, so an address from CurrentKCHRRef must not be used after this.
void Reset() {
    for (const Kchr& k : Cache())
        KzLowFree(k.data);
    Cache().clear();
}

} // namespace kzplat::keytrans

extern "C" {

// The low 7 bits of keycode are the key, bit 7 means key up and the high byte holds the modifiers.
// Returns 0 when a dead key starts, its number then being in state.
uint32_t KeyTranslate(const void* transData, uint16_t keycode, uint32_t* state) {
    const Kchr* kchr = Known(transData);
    if (!kchr || !state) return 0;
    FieldReader r(kchr->data, kchr->size);
    const uint32_t key = keycode & 0x7F;
    const bool up = keycode & 0x80;
    // For keycode 0x0200, key 0 with modifier byte 0x02, this reads byte 4, two past the version
    // field.
    const uint32_t table = r.LoadU8(2 + (keycode >> 8));
    const uint32_t tableCount = r.LoadU16BE(2 + kModifierCombinations);
    if (table >= tableCount) return 0;
    const uint32_t ch = r.LoadU8(kTablesStart + table * kKeys + key);

    // Walk the dead-key records: the pending one (by its 1-based number) and this key's own.
    size_t at = kTablesStart + tableCount * kKeys;
    const uint32_t deadCount = r.LoadU16BE(at);
    at += 2;
    uint32_t ownDead = 0;
    uint32_t result = ch;
    // With no accent pending, or on key up, no record may alter the result.
    bool pendingDone = *state == 0 || up;
    for (uint32_t i = 1; i <= deadCount && r.ok(); ++i) {
        const uint32_t recTable = r.LoadU8(at), recKey = r.LoadU8(at + 1);
        const uint32_t completions = r.LoadU16BE(at + 2);
        const size_t pairs = at + 4;
        if (recTable == table && recKey == key) ownDead = i;
        if (!pendingDone && i == *state) {
            pendingDone = true;
            // Assumes no match: the accent goes in bits 16 to 23 and the character in the low
            // byte. The loop below replaces this when the accent combines.
            result = (r.LoadU8(pairs + 2 * completions + 1) << 16) | ch;
            for (uint32_t c = 0; c < completions; ++c)
                if (r.LoadU8(pairs + 2 * c) == ch) {
                    result = r.LoadU8(pairs + 2 * c + 1);
                    break;
                }
        }
        // Passes the pairs and the closing pair: a record with 10 completions takes 4 + 20 + 2 =
        // 26 bytes.
        at = pairs + 2 * completions + 2;
    }
    if (!r.ok()) return 0;
    // Key up returns before state is touched, so letting go of a dead key does not lose its
    // accent.
    if (up) return ch;
    if (*state != 0) {
        *state = 0;
        return result;
    }
    if (ownDead) {
        *state = ownDead;
        return 0;
    }
    return ch;
}

} // extern "C"
