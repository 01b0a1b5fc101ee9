/*
 * Maps each byte to its base character by passing all 256 values singly through
 * UppercaseStripDiacritics in the system script; later calls share one table.
 */
#include "shell/TextSortTables.h"

#include <kzmac/Script.h>
#include <kzmac/TextUtils.h>

namespace {

struct BaseTable {
    uint8_t bytes[256];
    BaseTable() {
        for (int i = 0; i < 256; ++i) {
            char c = static_cast<char>(i);
            UppercaseStripDiacritics(&c, 1, smSystemScript);
            bytes[i] = static_cast<uint8_t>(c);
        }
    }
};

} // namespace

const uint8_t* GetTextBaseTable() {
    static const BaseTable table;
    return table.bytes;
}
