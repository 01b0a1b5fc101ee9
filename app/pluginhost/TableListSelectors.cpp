// The table and field list selectors served in the plug-in host: a dialog's hierarchical list of
// the tables and their fields built (235), the last drop on a dialog read (237), real and
// virtual table and field numbers translated (302, 303, 382, 383), a field's relation (353) and
// the current selection copied or moved under a name (354). The virtual structure is the
// display-title list of the virtual mode: virtual table n is its entry n, virtual field n of a
// table the entry's field title n; an entry that titles no fields shows the real fields under
// their numbers.
// Numbers and descriptor handles come from plug-ins: each is checked against the open structure
// before use.
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "access/NamedSelections.h"
#include "language/ListResources.h"
#include "pluginhost/PluginDialogServices.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/AppState.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr int16_t kVirtualStructureMode = 0;
// fParam4's value that asks for virtual numbering.
constexpr intptr_t kVirtualNumbering = 911;
// The highest real field number 383 looks up.
constexpr int16_t kMostFields = 512;
// An entry's field count when it titles no fields.
constexpr int32_t kAllRealFields = -1;

struct VirtualStructure {
    const DataFileContext* db = nullptr;
    int32_t count = 0;
};

VirtualStructure OpenVirtualStructure() {
    VirtualStructure v;
    v.db = GetOpenDataFile();
    v.count = v.db ? CountTitleEntries(*v.db, kVirtualStructureMode) : 0;
    return v;
}

// Virtual table n (1-based) of the structure; null outside 1 to the count.
Handle VirtualTable(const VirtualStructure& v, int32_t n) {
    return n >= 1 && n <= v.count ? GetTitleEntry(*v.db, kVirtualStructureMode, n - 1) : nullptr;
}

int16_t RealTableOf(Handle entry) {
    Handle descriptor = TitleEntryDescriptor(entry);
    return descriptor ? DescriptorTableNumber(descriptor) : 0;
}

int16_t RealFieldOf(Handle entry, int32_t n) {
    uint8_t title[32];
    return GetTitleEntryField(entry, n, title);
}

// The 1-based position of the first virtual table whose real table is t; 0 when none.
int32_t VirtualPositionOf(const VirtualStructure& v, int16_t t) {
    for (int32_t n = 1; n <= v.count; ++n)
        if (RealTableOf(VirtualTable(v, n)) == t) return n;
    return 0;
}

bool IsRealTable(const DataFileContext* db, int32_t t) {
    return db && t >= 1 && TableDescriptorOf(*db, t) != nullptr;
}

// The dialog variable's name in fString (zero-terminated, at most 81 characters), length-byte.
struct ListName {
    uint8_t text[sizeof(EngineBlock::fString)];
    explicit ListName(const EngineBlock& block) {
        const uint8_t most = sizeof block.fString - 1;
        uint8_t length = 0;
        while (length < most && block.fString[length] != 0)
            ++length;
        text[0] = length;
        std::memcpy(text + 1, block.fString, length);
    }
};

// The dialog engine, or null (with fError -1) when none serves the dialog selectors.
IPluginDialogServices* DialogEngine(EngineBlock& block) {
    IPluginDialogServices& dialogs = PluginDialogServices();
    if (dialogs.Available()) return &dialogs;
    block.fError = eER_CallNotImplemented;
    return nullptr;
}

// The virtual numbering of a list call: asked for, and the virtual structure has a table.
bool VirtualNumbering(const EngineBlock& block, const VirtualStructure& v) {
    return block.fParam4 == kVirtualNumbering && v.count > 0;
}

// A list item's table and field in the virtual numbering: the entry's position and the
// position of the field among its titles (a field it does not list keeps its number). False
// when the table has no entry.
bool ToVirtualNumbers(const VirtualStructure& v, Handle descriptor, int16_t* table,
                      int32_t* field) {
    const int32_t index = FindTitleEntryIndex(*v.db, descriptor, kVirtualStructureMode);
    if (index < 0) return false;
    *table = static_cast<int16_t>(index + 1);
    Handle entry = VirtualTable(v, index + 1);
    const int32_t fields = TitleEntryFieldCount(entry);
    for (int32_t n = 1; fields != kAllRealFields && n <= fields; ++n) {
        if (RealFieldOf(entry, n) == *field) {
            *field = n;
            break;
        }
    }
    return true;
}

// The icon of a table item of a table and field list.
constexpr int16_t kTableItemIcon = 500;
// A kinds-to-leave-out string that holds the subtable kind plus 1 expands no subtable.
constexpr uint8_t kSubtableKindCode = static_cast<uint8_t>(FieldType::kSubtable) + 1;

// The application's resource file current for the time of a call.
class ApplicationResFileScope {
public:
    ApplicationResFileScope() : fSaved(CurResFile()) {
        if (AppState().applicationResFileRef > 0) UseResFile(AppState().applicationResFileRef);
    }
    ~ApplicationResFileScope() { UseResFile(fSaved); }
    ApplicationResFileScope(const ApplicationResFileScope&) = delete;
    ApplicationResFileScope& operator=(const ApplicationResFileScope&) = delete;

private:
    int16_t fSaved;
};

// The kinds to leave out, a plug-in's address in fParam2: taken only when it starts a live
// fixed block, and read no further than that block holds.
void TakeLeftOutKinds(const EngineBlock& block, FieldItemOptions* options) {
    const void* kinds = reinterpret_cast<const void*>(block.fParam2);
    if (!kinds || !LiveBlockOf(kinds, 1)) return;
    options->leaveOut = static_cast<const uint8_t*>(kinds);
    options->leaveOutLength =
        static_cast<int32_t>(GetPtrSize(const_cast<Ptr>(static_cast<const char*>(kinds))));
    for (int32_t i = 0; i < options->leaveOutLength && options->leaveOut[i] != 0; ++i)
        if (options->leaveOut[i] == kSubtableKindCode) options->expandSubtables = false;
}

// Appends the table's item with its field items below it; false when memory failed. A table
// that lists no field gets no item.
bool AppendTableItems(const DataFileContext& db, int32_t list, Handle descriptor,
                      const FieldItemOptions& options) {
    if (!HasFieldItems(db, descriptor, options)) return true;
    uint8_t title[32] = {0};
    GetTableTitle(db, descriptor, title, kVirtualStructureTitles);
    const int32_t item = StorageListServices().HListAppendFieldItem(
        list, 0, title, 0, ToRef32(descriptor), kFieldItemBold, kTableItemIcon);
    return item != 0 && MakeFieldItems(db, descriptor, list, item, options) >= 0;
}

// The tables of the table order list that the request takes, their field items appended to the
// list; false when memory failed.
bool AppendOrderedTables(const EngineBlock& block, const DataFileContext& db, int32_t list,
                         const FieldItemOptions& options) {
    Handle order = nullptr;
    int16_t count = 0;
    BuildTableFieldLists(&order, &count, options.virtualMode);
    if (!order) return count == 0;
    const int32_t held = static_cast<int32_t>(GetHandleSize(order)) / kTableFieldListEntry;
    const int32_t entries = std::min<int32_t>(count, held);
    const int32_t first = block.fTable >= 1 ? block.fTable : 1;
    const int32_t last = block.fTable >= 1 ? std::min<int32_t>(block.fTable, entries) : entries;
    bool ok = true;
    for (int32_t i = first; i <= last && ok; ++i) {
        const auto* entry =
            reinterpret_cast<const uint8_t*>(*order) + (i - 1) * kTableFieldListEntry;
        const auto table = static_cast<int16_t>(LoadU16Native(entry));
        Handle descriptor = IsRealTable(&db, table) ? TableDescriptorOf(db, table) : nullptr;
        if (descriptor) ok = AppendTableItems(db, list, descriptor, options);
    }
    DisposeTableFieldLists(order, count);
    return ok;
}

} // namespace

void NewTableFieldListOp(EngineBlock& block) {
    IPluginDialogServices* dialogs = DialogEngine(block);
    if (!dialogs) return;
    const ApplicationResFileScope resources;
    const VirtualStructure v = OpenVirtualStructure();
    FieldItemOptions options;
    options.virtualMode = VirtualNumbering(block, v);
    options.showRelatedTables = block.fField > 0;
    options.followRelations = block.fManyToOne != 0;
    options.icons = block.fOneToMany != 0;
    TakeLeftOutKinds(block, &options);
    IStorageListServices& lists = StorageListServices();
    const int32_t list = lists.HListNew();
    if (!list) return;
    if (v.db && !AppendOrderedTables(block, *v.db, list, options)) {
        lists.HListDispose(list);
        return;
    }
    dialogs->StoreTableFieldList(block.fParam1, ListName(block).text, lists.HListGiveOver(list),
                                 block.fParam3 == 0);
}

void TrueTableNumberOp(EngineBlock& block) {
    const VirtualStructure v = OpenVirtualStructure();
    if (v.count == 0) return;
    Handle entry = VirtualTable(v, block.fTable);
    if (!entry) {
        block.fError = eER_InvalidFileNumber;
        return;
    }
    block.fTable = RealTableOf(entry);
}

void TrueFieldNumberOp(EngineBlock& block) {
    const VirtualStructure v = OpenVirtualStructure();
    Handle entry = VirtualTable(v, block.fTable);
    if (!entry) {
        block.fError = eER_InvalidFileNumber;
        return;
    }
    block.fTable = RealTableOf(entry);
    const int32_t fields = TitleEntryFieldCount(entry);
    if (fields == kAllRealFields) return;
    if (block.fField < 1 || block.fField > fields) {
        block.fError = eER_InvalidFieldNumber;
        return;
    }
    block.fField = RealFieldOf(entry, block.fField);
}

void VirtualTableNumberOp(EngineBlock& block) {
    const VirtualStructure v = OpenVirtualStructure();
    if (v.count == 0) return;
    block.fError = eER_InvalidFileNumber;
    if (!IsRealTable(v.db, block.fTable)) return;
    const int32_t position = VirtualPositionOf(v, block.fTable);
    if (position == 0) return;
    block.fTable = static_cast<int16_t>(position);
    block.fError = 0;
}

void VirtualFieldNumberOp(EngineBlock& block) {
    const VirtualStructure v = OpenVirtualStructure();
    if (v.count == 0) return;
    block.fError = eER_InvalidFileNumber;
    if (!IsRealTable(v.db, block.fTable)) return;
    const int32_t position = VirtualPositionOf(v, block.fTable);
    if (position == 0) return;
    block.fError = eER_InvalidFieldNumber;
    block.fTable = static_cast<int16_t>(position);
    Handle entry = VirtualTable(v, position);
    const int32_t fields = TitleEntryFieldCount(entry);
    if (fields == kAllRealFields) {
        block.fError = 0;
        return;
    }
    if (block.fField < 1 || block.fField > kMostFields) return;
    for (int32_t n = 1; n <= fields; ++n) {
        if (RealFieldOf(entry, n) == block.fField) {
            block.fField = static_cast<int16_t>(n);
            block.fError = 0;
            return;
        }
    }
}

void FieldRelationOp(EngineBlock& block) {
    block.fName[0] = 0;
    const DataFileContext* db = GetOpenDataFile();
    Handle descriptor = nullptr;
    if (block.fTable >= 1) {
        descriptor = db ? TableDescriptorOf(*db, block.fTable) : nullptr;
    } else if (block.fTable == 0 && db && block.fHandle) {
        // Only a descriptor the host handed out is followed; any other address is refused.
        Handle given = reinterpret_cast<Handle>(block.fHandle);
        descriptor = HandedOutDescriptor(db, reinterpret_cast<PA_Handle>(given));
    }
    if (!descriptor) {
        block.fError = eER_InvalidFileNumber;
        return;
    }
    if (block.fField < 1 || block.fField > DescriptorFieldCount(descriptor)) {
        block.fError = eER_InvalidFieldNumber;
        return;
    }
    const bool subtable = GetFieldType(descriptor, block.fField) == FieldType::kSubtable;
    block.fParam1 = subtable ? 0 : FieldRelatedTable(descriptor, block.fField);
    block.fParam2 = subtable ? 0 : FieldRelatedField(descriptor, block.fField);
    block.fParam3 = 0;
}

// The errors of the copy and the move are the language runtime's, not the block's.
void NamedSelectionOp(EngineBlock& block) {
    if (!IsRealTable(GetOpenDataFile(), block.fTable)) {
        block.fError = eER_InvalidFileNumber;
        return;
    }
    if (block.fManyToOne != 0) {
        (void)CopyNamedSelection(block.fName, block.fTable);
    } else {
        (void)CutNamedSelection(block.fName, block.fTable);
    }
}

void SetTableFieldListCurrentOp(EngineBlock& block) {
    IPluginDialogServices* dialogs = DialogEngine(block);
    if (!dialogs) return;
    const VirtualStructure v = OpenVirtualStructure();
    int16_t table = block.fTable;
    int32_t field = block.fField;
    if (VirtualNumbering(block, v) && table >= 1) {
        Handle entry = VirtualTable(v, table);
        table = entry ? RealTableOf(entry) : 0;
        const int32_t fields = entry ? TitleEntryFieldCount(entry) : 0;
        if (fields != kAllRealFields)
            field = field >= 1 && field <= fields ? RealFieldOf(entry, field) : -1;
    }
    Handle descriptor = IsRealTable(v.db, table) ? TableDescriptorOf(*v.db, table) : nullptr;
    if (!descriptor) {
        block.fError = eER_InvalidFileNumber;
        return;
    }
    const bool selected =
        field != -1 && dialogs->SelectHListTableField(block.fParam1, ListName(block).text,
                                                      static_cast<int32_t>(ToRef32(descriptor)),
                                                      static_cast<int16_t>(field));
    if (!selected) block.fError = eER_InvalidFieldNumber;
}

void GetTableFieldListCurrentOp(EngineBlock& block) {
    IPluginDialogServices* dialogs = DialogEngine(block);
    if (!dialogs) return;
    block.fTable = 0;
    block.fField = 0;
    block.fHandle = nullptr;
    int32_t reference = 0, field = 0;
    if (!dialogs->GetHListTableField(block.fParam1, ListName(block).text, &reference, &field))
        return;
    const VirtualStructure v = OpenVirtualStructure();
    // An item's table is followed only when it is a descriptor the host handed out.
    Handle descriptor = static_cast<Handle>(FromRef32(static_cast<uint32_t>(reference)));
    if (!v.db || !descriptor || !HandedOutDescriptor(v.db, reinterpret_cast<PA_Handle>(descriptor)))
        return;
    int16_t table = DescriptorTableNumber(descriptor);
    if (VirtualNumbering(block, v) && !ToVirtualNumbers(v, descriptor, &table, &field)) return;
    block.fField = static_cast<int16_t>(field);
    if (table >= 1) {
        block.fTable = table;
        return;
    }
    block.fTable = -1;
    block.fHandle = reinterpret_cast<PA_Handle>(descriptor);
}

void DialogDragInfoOp(EngineBlock& block) {
    IPluginDialogServices* dialogs = DialogEngine(block);
    if (!dialogs) return;
    PluginDialogDrag drag;
    dialogs->GetDragInfo(block.fParam1, &drag);
    std::memset(block.fString, 0, sizeof block.fString);
    const uint8_t targetLength = std::min<uint8_t>(drag.target[0], sizeof block.fString - 1);
    std::memcpy(block.fString, drag.target + 1, targetLength);
    block.fParam2 = static_cast<intptr_t>(
        static_cast<uint32_t>(static_cast<uint16_t>(drag.v)) << 16 | static_cast<uint16_t>(drag.h));
    block.fParam3 = drag.targetElement;
    std::memcpy(block.fName, drag.source, std::min<size_t>(sizeof drag.source, sizeof block.fName));
    block.fName[0] = std::min<uint8_t>(drag.source[0], sizeof drag.source - 1);
    block.fLongint = drag.sourceElement;
    block.fParam4 = drag.sourceDialog;
}
