/*
 * Builds big-endian forms lists, and a table list whose descriptors name them. Make gives table t
 * the forms list id t, so a list for table 2 has to be stored under id 2. Dispose must get the
 * same context as Make, which holds the table list, while the descriptors are remembered here.
 */
#include "HandMadeForms.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "forms/definitions/FormLoading.h"
#include "storage/DataFile.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace kztest {

namespace {

// Where a descriptor names its forms list resource.
constexpr int32_t kDescriptorFormsListIdAt = 4;
constexpr Size kDescriptorSize = 30;

} // namespace

Bytes FormsList(const std::vector<FormListEntry>& forms, int32_t count) {
    Bytes b(kFormsListHeaderSize, 0);
    // A negative count writes the true number of entries. Any other is written as given, so two
    // entries with a count of 5 make a header that claims 5.
    Store16BE(b.data(), uint16_t(count < 0 ? int32_t(forms.size()) : count));
    for (const FormListEntry& f : forms) {
        Bytes e(kFormEntrySize, 0);
        e[0] = uint8_t(f.name.size());
        // The name must fit into the entry after its length byte; nothing here cuts it.
        std::memcpy(e.data() + 1, f.name.data(), f.name.size());
        Store16BE(e.data() + kFormEntryIdAt, uint16_t(f.id));
        Store16BE(e.data() + kFormEntryAccessGroupAt, uint16_t(f.group));
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

void HandMadeTables::Make(DataFileContext& db, int16_t count) {
    db.fTableList = NewTableList(count);
    for (int16_t t = 1; t <= count; ++t) {
        Handle d = NewHandleClear(kDescriptorSize);
        Store16BE(reinterpret_cast<uint8_t*>(*d) + kDescriptorFormsListIdAt, uint16_t(t));
        GetTableEntry(db.fTableList, t)->fDescriptor = ToRef32(d);
        descriptors.push_back(d);
    }
}

void HandMadeTables::Dispose(DataFileContext& db) {
    for (Handle d : descriptors)
        DisposeHandle(d);
    descriptors.clear();
    DisposeHandle(db.fTableList);
    db.fTableList = nullptr;
}

} // namespace kztest
