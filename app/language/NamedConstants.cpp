/*
 * Looks a typed name up in the constant lists and rewrites it in place to what a method line
 * stores. ResolveNamedConstant walks the list resources in chain order, and FindItem scans each
 * list's length-prefixed items, with ItemName cutting out the part to compare. The first match
 * ends the search, and the name's buffer is written only then, so a failed lookup leaves the
 * caller's text as it was.
 */
#include "language/NamedConstants.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "language/MethodLookup.h"
#include "shell/helpers/TextComparison.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr uint8_t kItemSeparator = ':';

// The name of an item: the text before its first colon without the spaces around it, at most
// kConstantNameMax characters; false for an item without a colon or with an empty name.
bool ItemName(const uint8_t* item, Str255 out) {
    const uint8_t* text = item + 1;
    const uint8_t* end = text + item[0];
    const uint8_t* colon = std::find(text, end, kItemSeparator);
    if (colon == end) return false;
    while (text < colon && *text == ' ')
        ++text;
    const uint8_t* last = colon;
    while (last > text && last[-1] == ' ')
        --last;
    const size_t length = std::min<size_t>(size_t(last - text), kConstantNameMax);
    if (length == 0) return false;
    out[0] = static_cast<uint8_t>(length);
    std::memcpy(out + 1, text, length);
    return true;
}

// The item of the list named `name`: its number and its own name; 0 when none.
int16_t FindItem(Handle list, ConstStr255Param name, Str255 itemName) {
    if (!list || !*list) return 0;
    const Size size = GetHandleSize(list);
    if (size < 2) return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
    // The list starts with a big-endian 16-bit count and the items follow from byte 2. A count of
    // 0 or below finds nothing.
    const int16_t count = LoadS16BE(bytes);
    Size at = 2;
    for (int16_t i = 1; i <= count && at < size; ++i) {
        const uint8_t length = bytes[at];
        // An item whose length byte points past the end of the handle stops the scan, whatever the
        // count still promises.
        if (at + 1 + length > size) break;
        if (ItemName(bytes + at, itemName) && CompareNameStrings(itemName, name) == kCompareEqual)
            return i;
        at += 1 + length;
    }
    return 0;
}

} // namespace

bool ResolveNamedConstant(Str255 name) {
    if (!name || name[0] == 0) return false;
    std::set<int16_t> seen;
    const int16_t count = CountResources(kNamedConstantsType);
    for (int16_t i = 1; i <= count; ++i) {
        Handle list = GetIndResource(kNamedConstantsType, i);
        if (!list) continue;
        int16_t group = 0;
        ResType type = 0;
        Str255 resourceName;
        GetResInfo(list, &group, &type, resourceName);
        // The id is recorded before the search, so a later list with the same low id is skipped
        // even when the first one lacked the name.
        if (group < kFirstNamedConstantGroup && !seen.insert(group).second) continue;
        Str255 itemName;
        const int16_t item = FindItem(list, name, itemName);
        if (item == 0) continue;
        if (group >= kFirstNamedConstantGroup) {
            std::memcpy(name, itemName, size_t{itemName[0]} + 1);
        } else {
            // Item 3 of group 300 becomes the length 5 and the bytes 2, 1, 44, 0, 3.
            name[0] = kEncodedRoutineLength;
            name[1] = kEncodedReferenceMark;
            Store16BE(name + 2, static_cast<uint16_t>(group));
            Store16BE(name + 4, static_cast<uint16_t>(item));
        }
        return true;
    }
    return false;
}
