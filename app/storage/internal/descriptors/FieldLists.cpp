/*
 * Turns a descriptor's fields into items of a hierarchical list, in two separate walks that share
 * the list services and the path test. BuildFieldList and BuildFieldListHandle go through
 * AddLevel, which shows titles in a display mode; MakeFieldItems goes through AddFieldItems, which
 * shows names or virtual titles with styles. Both descend into subtables and related tables as the
 * options ask, and both keep the descriptors above the current one on a path, so that circular
 * relations end. HasFieldItems uses the same filter as the second walk without building anything.
 */
#include "storage/internal/descriptors/FieldLists.h"

#include <algorithm>
#include <cstring>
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
    // Codes of 32 and above are never excluded: the mask has no bit for them, and a shift that
    // wide would be undefined.
    return code < 32 && (options.fExcludedTypes & (1u << code)) != 0;
}

bool OnPath(const std::vector<Handle>& path, Handle d) {
    for (Handle h : path)
        if (h == d) return true;
    return false;
}

// Returns false only when an item could not be appended. A missing descriptor, one already on the
// path or a path that is full counts as nothing to add.
bool AddLevel(const DataFileContext& db, int32_t list, int32_t parent, Handle d,
              const FieldListOptions& options, std::vector<Handle>& path) {
    // If table A relates to B and B back to A, the field in B still gets its item, but no sub-list
    // opens below it.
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
        // The type is added to the icon base, so type 8 would use icon 1158; 0 stands for no icon.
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
        // A relation along a subtable path keeps its item but gets no sub-list.
        if (FieldRelationPath(d, n, steps) != 0) continue;
        ok = AddLevel(db, list, item, DescriptorOf(db, related), options, path);
    }
    // Failures leave the loop by break or through ok rather than by return, so the descriptor
    // comes off the path in every case.
    path.pop_back();
    return ok;
}

// One field of a table's field items: its real number and its text.
struct FieldItemEntry {
    int16_t field;
    uint8_t text[32];
};

bool LeftOutKind(const FieldItemOptions& options, FieldType type) {
    // Codes in leaveOut are the type plus one, which keeps 0 free as an early end mark: type 0 is
    // listed as 1.
    const uint8_t code = static_cast<uint8_t>(static_cast<uint8_t>(type) + 1);
    for (int32_t i = 0; options.leaveOut && i < options.leaveOutLength; ++i) {
        if (options.leaveOut[i] == 0) return false;
        if (options.leaveOut[i] == code) return true;
    }
    return false;
}

// The fields a descriptor lists at its own level, in their order.
std::vector<FieldItemEntry> FieldItemEntries(const DataFileContext& db, Handle d,
                                             const FieldItemOptions& options) {
    std::vector<FieldItemEntry> entries;
    const int16_t count = DescriptorFieldCount(d);
    const bool realTable = DescriptorTableNumber(d) >= 1;
    Handle entry =
        options.virtualMode ? FindTableTitleEntry(db, d, kVirtualStructureTitles) : nullptr;
    const int32_t titled = entry ? TitleEntryFieldCount(entry) : -1;
    const auto take = [&](int16_t n, const uint8_t* text) {
        // A title entry can name a field that is out of range, hidden or of a left-out kind; such
        // titles are dropped here just like plain names.
        if (n < 1 || n > count || FieldHidden(d, n) || LeftOutKind(options, GetFieldType(d, n)))
            return;
        FieldItemEntry e{n, {0}};
        // Copies the length byte and at most 31 characters, which fills the 32-byte slot at most.
        std::memcpy(e.text, text, size_t(std::min<uint8_t>(text[0], 31)) + 1);
        entries.push_back(e);
    };
    // In virtual mode a table without a title entry lists nothing, whereas a subtable without one
    // falls through to its real field names. An entry that exists decides both the choice and the
    // order of the fields.
    if (options.virtualMode && realTable && !entry) return entries;
    if (titled >= 0) {
        for (int32_t i = 1; i <= titled; ++i) {
            uint8_t title[32] = {0};
            const int16_t n = GetTitleEntryField(entry, i, title);
            take(n, title);
        }
        return entries;
    }
    for (int16_t n = 1; n <= count; ++n) {
        uint8_t name[32] = {0};
        GetFieldName(d, n, name);
        take(n, name);
    }
    return entries;
}

// The two vectors have different lifetimes: branch shrinks again as each level returns, while
// subtables only grows, so one subtable is expanded at most once per MakeFieldItems call.
struct FieldItemWalk {
    const DataFileContext& db;
    const FieldItemOptions& options;
    int32_t list;
    std::vector<Handle> branch;    // the tables being expanded above
    std::vector<Handle> subtables; // the subtables expanded in this call
};

// Returns the number of items added at this level alone, or -1 when an append failed. Counts from
// deeper levels are not added in; only their sign is looked at, to pass the failure upwards.
int32_t AddFieldItems(FieldItemWalk& walk, Handle d, int32_t parent) {
    if (!d || OnPath(walk.branch, d) || walk.branch.size() >= kMaxListPath) return 0;
    walk.branch.push_back(d);
    IStorageListServices& lists = StorageListServices();
    const uint32_t descriptor = ToRef32(d);
    int32_t appended = 0;
    for (const FieldItemEntry& e : FieldItemEntries(walk.db, d, walk.options)) {
        const FieldType type = GetFieldType(d, e.field);
        Handle subtable = type == FieldType::kSubtable ? SubtableDescriptor(d, e.field) : nullptr;
        const bool expand =
            subtable && walk.options.expandSubtables && !OnPath(walk.subtables, subtable);
        uint8_t style = 0;
        if (type != FieldType::kSubtable && (FieldAttributes(d, e.field) & kFieldIndexed))
            style |= kFieldItemBold;
        if (expand) style |= kFieldItemItalic;
        const int16_t icon =
            walk.options.icons ? int16_t(kFieldItemIconBase + static_cast<int16_t>(type)) : 0;
        const int32_t item =
            lists.HListAppendFieldItem(walk.list, parent, e.text, e.field, descriptor, style, icon);
        if (!item) {
            walk.branch.pop_back();
            return -1;
        }
        ++appended;
        int32_t below = 0;
        if (expand) {
            // Entered before the descent, so that levels below already see this subtable as
            // expanded.
            walk.subtables.push_back(subtable);
            below = AddFieldItems(walk, subtable, item);
        } else if (walk.options.followRelations && type != FieldType::kPicture &&
                   type != FieldType::kBlob && FieldRelatedTable(d, e.field) > 0 &&
                   FieldRelatedField(d, e.field) > 0 && FieldRelationFlags(d, e.field) == 0) {
            below = AddFieldItems(walk, DescriptorOf(walk.db, FieldRelatedTable(d, e.field)), item);
        }
        if (below < 0) {
            walk.branch.pop_back();
            return -1;
        }
    }
    walk.branch.pop_back();
    return appended;
}

} // namespace

int32_t MakeFieldItems(const DataFileContext& db, Handle descriptor, int32_t list, int32_t parent,
                       const FieldItemOptions& options) {
    if (!list || !descriptor) return 0;
    // Each call starts with empty vectors, so an earlier call has no influence on which subtables
    // are expanded.
    FieldItemWalk walk{db, options, list, {}, {}};
    return AddFieldItems(walk, descriptor, parent);
}

bool HasFieldItems(const DataFileContext& db, Handle descriptor, const FieldItemOptions& options) {
    return descriptor && !FieldItemEntries(db, descriptor, options).empty();
}

bool BuildFieldListHandle(const DataFileContext& db, int32_t list, int32_t parent,
                          Handle descriptor, const FieldListOptions& options) {
    if (!list) return false;
    std::vector<Handle> path;
    if (!AddLevel(db, list, parent, descriptor, options, path)) return false;
    // The width comes from the whole icon range, not from the icons in use, so lists with
    // different fields line up alike. If no icon can be measured, just the margin of 3 remains.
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
    // On failure the new list is disposed of with the items it already has; on success it passes
    // to the caller. A null descriptor is no failure and gives an empty list.
    if (!BuildFieldListHandle(db, list, 0, descriptor, options)) {
        StorageListServices().HListDispose(list);
        return 0;
    }
    return list;
}
