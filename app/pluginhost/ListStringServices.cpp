/*
 * Reads go through one function pointer that is never null, because setting null restores the
 * built-in reader.
 */
#include "pluginhost/ListStringServices.h"

#include <kzmac/Resources.h>

namespace {

constexpr ResType kStringListResType = 0x53545223; // 'STR#'

bool ReadStringList(ResType type, int16_t id, int16_t index, Str255 out) {
    if (!out) return false;
    out[0] = 0;
    if (type != kStringListResType) return false;
    GetIndString(out, id, index);
    // GetIndString leaves an empty string for a missing item, so an existing but empty item
    // answers false too.
    return out[0] > 0;
}

ListStringReader gListStringReader = ReadStringList;

} // namespace

void SetListStringReader(ListStringReader reader) {
    gListStringReader = reader ? reader : ReadStringList;
}

bool ReadListString(ResType type, int16_t id, int16_t index, Str255 out) {
    return gListStringReader(type, id, index, out);
}
