/*
 * Walks a counted list resource to copy one item into a caller's string, and cuts the comment off
 * event names. The same function is handed to the plug-in host as its list-string reader when the
 * services are installed, and the host's reader is set to null when they are removed. Each read
 * goes through a FieldReader bounded by the resource's size, so a bad count or length ends in
 * false.
 */
#include "looks/descriptions/IndexedStrings.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>
#include <kzmac/StoredFields.h>

#include <cstring>

#include "pluginhost/ListStringServices.h"

bool GetIndexedStringOfType(ResType type, int16_t id, int16_t index, Str255 out) {
    if (!out) return false;
    // Emptied before anything can fail, so a false answer comes with an empty string.
    out[0] = 0;
    Handle h = GetResource(type, id);
    if (!h || !*h) return false;
    const auto size = static_cast<size_t>(GetHandleSize(h));
    FieldReader list(*h, size);
    const int16_t count = list.LoadS16BE(0);
    if (!list.ok() || index < 1 || index > count) return false;
    size_t at = 2;
    // Items have no offset table, so the earlier ones are stepped over one by one. With lengths 3
    // and 1, item 2 starts at 2 + 1 + 3 = 6.
    for (int16_t i = 1; i < index; ++i) {
        const uint8_t length = list.LoadU8(at);
        if (!list.ok()) return false;
        at += 1 + size_t{length};
    }
    const uint8_t length = list.LoadU8(at);
    // The length byte may be the last one in the resource, so the text after it is checked on its
    // own before the copy.
    if (!list.ok() || !list.Fits(at + 1, length)) return false;
    out[0] = length;
    std::memcpy(out + 1, list.data() + at + 1, length);
    if (type == kEventNameListType) {
        for (int16_t i = 1; i <= out[0]; ++i) {
            // A colon byte can also be half of a two-byte character, and such a one does not end
            // the name. "Open:note" is cut at i = 5 to length 4.
            if (out[i] != ':') continue;
            if (CharacterByteType(reinterpret_cast<Ptr>(out + 1), static_cast<int16_t>(i - 1),
                                  smCurrentScript) != smSingleByte)
                continue;
            out[0] = static_cast<uint8_t>(i - 1);
            break;
        }
    }
    return true;
}

void InstallLookStringServices() {
    SetListStringReader(GetIndexedStringOfType);
}

void RemoveLookStringServices() {
    SetListStringReader(nullptr);
}
