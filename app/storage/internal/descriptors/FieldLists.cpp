#include "storage/internal/descriptors/FieldLists.h"

#include <vector>

#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

// Descriptors on one path at most: subtables below subtables and relations between tables.
constexpr size_t kMaxListPath = 32;

Handle DescriptorOf(const DataFileContext& db, int16_t t) {
    const TableEntry* e = GetTableEntry(db.fTableList, t);
    return e ? FromRef32As<char*>(e->fDescriptor) : nullptr;
}

bool Excluded(const FieldListOptions& options, FieldType type) {
    const auto code = static_cast<uint32_t>(type);
    return code < 32 && (options.fExcludedTypes & (1u << code)) != 0;
}

bool OnPath(const std::vector<Handle>& path, Handle d) {
    for (Handle h : path)
        if (h == d) return true;
    return false;
}

bool AddLevel(const DataFileContext& db, int32_t list, int32_t parent, Handle d,
              const FieldListOptions& options, std::vector<Handle>& path) {
    if (!d || OnPath(path, d) || path.size() >= kMaxListPath) return true;
    path.push_back(d);
    IStorageListServices& lists = StorageListServices();
    const int16_t table = DescriptorTableNumber(d);
    const int32_t count = DescriptorFieldCount(d);
    bool ok = true;
    for (int32_t n = 1; n <= count && ok; ++n) {
        const FieldType type = GetFieldType(d, n);
        if (FieldHidden(d, n) || Excluded(options, type)) continue;
        uint8_t title[32];
        GetFieldTitle(db, d, n, title, options.fMode);
        if (title[0] == 0) continue;
        const int16_t icon =
            options.fIcons ? static_cast<int16_t>(kFieldIconBase + static_cast<int16_t>(type)) : 0;
        const int32_t item = lists.HListAppendItem(
            list, parent, title, FieldListReference(table, static_cast<int16_t>(n)), icon);
        if (!item) {
            ok = false;
            break;
        }
        if (type == FieldType::kSubtable) {
            if (options.fSubtables)
                ok = AddLevel(db, list, item, SubtableDescriptor(d, n), options, path);
            continue;
        }
        const int16_t related = FieldRelatedTable(d, n);
        if (!options.fRelations || related == 0 || type == FieldType::kPicture ||
            type == FieldType::kBlob)
            continue;
        int16_t steps[kMaxRelationPathDepth];
        if (FieldRelationPath(d, n, steps) != 0) continue;
        ok = AddLevel(db, list, item, DescriptorOf(db, related), options, path);
    }
    path.pop_back();
    return ok;
}

} // namespace

bool BuildFieldListHandle(const DataFileContext& db, int32_t list, int32_t parent,
                          Handle descriptor, const FieldListOptions& options) {
    if (!list) return false;
    std::vector<Handle> path;
    if (!AddLevel(db, list, parent, descriptor, options, path)) return false;
    if (options.fIcons) {
        int16_t widest = 0;
        for (int16_t id = kFieldIconBase; id <= kFieldIconLast; ++id) {
            int16_t width = 0;
            int16_t height = 0;
            if (StorageListServices().GetIconOrPictureSize(id, &width, &height) && width > widest)
                widest = width;
        }
        StorageListServices().HListSetIconColumnWidth(
            list, static_cast<int16_t>(widest + kFieldIconColumnMargin));
    }
    return true;
}

int32_t BuildFieldList(const DataFileContext& db, Handle descriptor,
                       const FieldListOptions& options) {
    const int32_t list = StorageListServices().HListNew();
    if (!list) return 0;
    if (!BuildFieldListHandle(db, list, 0, descriptor, options)) {
        StorageListServices().HListDispose(list);
        return 0;
    }
    return list;
}
