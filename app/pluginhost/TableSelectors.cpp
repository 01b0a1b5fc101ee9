// The tables and fields of the open structure as plug-ins learn them: counts, names, kinds and
// attributes, by the real numbers or through the virtual structure (the display titles of mode
// 0), chosen per call by fParam4. Table and field numbers and descriptor handles come from
// plug-ins: each is looked up among the open structure's before use.
#include <kzmac/MacMemory.h>
#include <kzmac/Menus.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "access/CurrentRecords.h"
#include "access/TableRights.h"
#include "access/VSecurityManager.h"
#include "language/FieldValues.h"
#include "language/LanguageNames.h"
#include "language/ListResources.h"
#include "language/TokenFormat.h"
#include "language/Tokenizer.h"
#include "pluginhost/SelectorHandlers.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

namespace {

// The virtual structure is the display-title list of this mode.
constexpr int16_t kVirtualStructureMode = 0;
// fParam4: virtual numbering when a virtual structure is defined, and virtual numbering in any
// case (the visible tables alone without one).
constexpr intptr_t kVirtualWhenDefined = 911;
constexpr intptr_t kVirtualAlways = 912;
constexpr int32_t kTitleBytes = 32;

bool HasVirtualStructure(const DataFileContext& db) {
    return CountTitleEntries(db, kVirtualStructureMode) > 0;
}

bool VirtualMode(const DataFileContext& db, intptr_t mode) {
    return (mode == kVirtualWhenDefined && HasVirtualStructure(db)) || mode == kVirtualAlways;
}

int32_t RealTableCount(const DataFileContext& db) {
    return TableListCount(db.fTableList);
}

bool TableShown(const DataFileContext& db, int32_t t) {
    return TableDescriptorOf(db, t) && !TableIsInvisible(static_cast<int16_t>(t));
}

// The real table that virtual number k names without a virtual structure: the k-th shown one.
int32_t KthShownTable(const DataFileContext& db, int32_t k) {
    for (int32_t t = 1, seen = 0; t <= RealTableCount(db); ++t)
        if (TableShown(db, t) && ++seen == k) return t;
    return 0;
}

// A table of a table or field call: its descriptor, its real number (0 for a subtable) and, in
// virtual mode with a virtual structure, its title entry.
struct TableView {
    const DataFileContext* db = nullptr;
    Handle descriptor = nullptr;
    Handle entry = nullptr;
    int32_t table = 0;
    bool virtualMode = false;
};

int32_t RealTableOf(const DataFileContext& db, Handle d) {
    for (int32_t t = 1; t <= RealTableCount(db); ++t)
        if (TableDescriptorOf(db, t) == d) return t;
    return 0;
}

// Looks the table of fTable (or the descriptor the host handed out in fHandle, for fTable 0)
// up; 4001 when it names nothing.
bool OpenTableView(EngineBlock& block, intptr_t mode, TableView* v) {
    v->db = GetOpenDataFile();
    if (!v->db) {
        block.fError = eER_InvalidFileNumber;
        return false;
    }
    const DataFileContext& db = *v->db;
    v->virtualMode = VirtualMode(db, mode);
    const bool titled = v->virtualMode && HasVirtualStructure(db);
    if (block.fTable == 0) {
        v->descriptor = HandedOutDescriptor(v->db, block.fHandle);
        v->table = v->descriptor ? RealTableOf(db, v->descriptor) : 0;
        if (titled && v->descriptor)
            v->entry = FindTableTitleEntry(db, v->descriptor, kVirtualStructureMode);
    } else if (titled) {
        v->entry = block.fTable >= 1 ? GetTitleEntry(db, kVirtualStructureMode, block.fTable - 1)
                                     : nullptr;
        v->descriptor = v->entry ? TitleEntryDescriptor(v->entry) : nullptr;
        v->table = v->descriptor ? RealTableOf(db, v->descriptor) : 0;
    } else {
        v->table = v->virtualMode ? KthShownTable(db, block.fTable) : block.fTable;
        v->descriptor = v->table >= 1 ? TableDescriptorOf(db, v->table) : nullptr;
    }
    if (!v->descriptor) {
        block.fError = eER_InvalidFileNumber;
        return false;
    }
    return true;
}

// The fields a view numbers: an entry's explicit titles, else in virtual mode the fields not
// hidden, else all.
int32_t ViewFieldCount(const TableView& v) {
    if (v.entry && TitleEntryFieldCount(v.entry) >= 0) return TitleEntryFieldCount(v.entry);
    const int32_t count = DescriptorFieldCount(v.descriptor);
    if (!v.virtualMode) return count;
    int32_t shown = 0;
    for (int32_t n = 1; n <= count; ++n)
        if (!FieldHidden(v.descriptor, n)) ++shown;
    return shown;
}

// The real field that field number k of the view names, and its name as the view shows it
// (32 bytes); 0 when it names none.
int32_t ViewField(const TableView& v, int32_t k, uint8_t* name) {
    std::memset(name, 0, kTitleBytes);
    if (v.entry && TitleEntryFieldCount(v.entry) >= 0) {
        if (k < 1 || k > TitleEntryFieldCount(v.entry)) return 0;
        const int32_t n = GetTitleEntryField(v.entry, k, name);
        return n >= 1 && n <= DescriptorFieldCount(v.descriptor) ? n : 0;
    }
    if (k < 1 || k > DescriptorFieldCount(v.descriptor)) return 0;
    GetFieldName(v.descriptor, k, name);
    return k;
}

// The attribute word: the two stored flag bytes, the attribute byte high.
uint16_t AttributeWord(Handle d, int32_t n) {
    return static_cast<uint16_t>(FieldAttributes(d, n) << 8 | FieldRelationFlags(d, n));
}

// The view's table and field fField, 4001 or 4003 when either names nothing.
bool OpenFieldView(EngineBlock& block, intptr_t mode, TableView* v, int32_t* field, uint8_t* name) {
    if (!OpenTableView(block, mode, v)) return false;
    *field = ViewField(*v, block.fField, name);
    if (*field == 0) {
        block.fError = eER_InvalidFieldNumber;
        return false;
    }
    return true;
}

} // namespace

Handle HandedOutDescriptor(const DataFileContext* db, PA_Handle h) {
    if (!db || !h) return nullptr;
    Handle d = reinterpret_cast<Handle>(h);
    for (int32_t t = 1; t <= TableListCount(db->fTableList); ++t) {
        Handle table = TableDescriptorOf(*db, t);
        if (table && (table == d || TableContainsSubtable(table, d))) return d;
    }
    return nullptr;
}

void CountTablesOp(EngineBlock& block) {
    block.fParam1 = 0;
    const DataFileContext* db = GetOpenDataFile();
    if (!db) return;
    if (VirtualMode(*db, block.fParam4) && HasVirtualStructure(*db)) {
        block.fParam1 = CountTitleEntries(*db, kVirtualStructureMode);
    } else if (block.fParam4 == kVirtualAlways) {
        int32_t shown = 0;
        for (int32_t t = 1; t <= RealTableCount(*db); ++t)
            if (TableShown(*db, t)) ++shown;
        block.fParam1 = shown;
    } else {
        block.fParam1 = RealTableCount(*db);
    }
}

void CountFieldsOp(EngineBlock& block) {
    block.fParam1 = 0;
    TableView v;
    if (OpenTableView(block, block.fParam4, &v)) block.fParam1 = ViewFieldCount(v);
}

void TableInfoOp(EngineBlock& block) {
    block.fName[0] = 0;
    block.fParam1 = block.fParam2 = block.fParam3 = 0;
    TableView v;
    if (!OpenTableView(block, block.fParam4, &v)) return;
    uint8_t name[kTitleBytes] = {0};
    if (v.entry) {
        GetTableTitle(*v.db, v.descriptor, name, kVirtualStructureMode);
    } else if (v.table >= 1) {
        const StructureNames names = StructureNamesOf(*v.db, 0);
        StructureTableName(&names, v.table, name);
    }
    CopyPString(block.fName, sizeof block.fName, name);
    const bool invisible = v.table >= 1 && TableIsInvisible(static_cast<int16_t>(v.table));
    block.fParam1 = invisible ? 1 : 0;
    block.fParam2 = v.table >= 1 && TableSecondFlagIsSet(static_cast<int16_t>(v.table)) ? 0 : 1;
    block.fParam3 = invisible ? 0 : 1;
}

void FieldInfoOp(EngineBlock& block) {
    block.fName[0] = 0;
    const intptr_t mode = block.fParam4;
    block.fParam1 = block.fParam2 = block.fParam3 = block.fParam4 = 0;
    TableView v;
    int32_t n = 0;
    uint8_t name[kTitleBytes];
    const bool open = OpenFieldView(block, mode, &v, &n, name);
    if (!open) return;
    block.fHandle = nullptr;
    CopyPString(block.fName, sizeof block.fName, name);
    const FieldType type = GetFieldType(v.descriptor, n);
    block.fParam1 = static_cast<uint8_t>(type);
    if (type == FieldType::kSubtable)
        block.fHandle = reinterpret_cast<PA_Handle>(SubtableDescriptor(v.descriptor, n));
    block.fParam2 = FieldAlphaLength(v.descriptor, n);
    block.fParam3 = (FieldAttributes(v.descriptor, n) & kFieldIndexed) ? 1 : 0;
    block.fParam4 = AttributeWord(v.descriptor, n);
}

void FieldListOp(EngineBlock& block) {
    block.fName[0] = 0;
    const intptr_t mode = block.fParam4;
    block.fParam1 = block.fParam2 = block.fParam4 = 0;
    TableView v;
    int32_t n = 0;
    uint8_t name[kTitleBytes];
    const bool open = OpenFieldView(block, mode, &v, &n, name);
    if (!open || GetFieldType(v.descriptor, n) == FieldType::kSubtable) return;
    block.fParam1 = FieldRelatedTable(v.descriptor, n);
    block.fParam2 = FieldRelatedField(v.descriptor, n);
    block.fParam4 = AttributeWord(v.descriptor, n);
    if (FieldAttributes(v.descriptor, n) & kFieldChoiceList)
        GetListNameById(FieldChoiceListId(v.descriptor, n), block.fName);
}

namespace {

// The text's table and field through the language's field-reference reading; 0 and 0 when it
// names no field.
FieldReference ParsedField(const DataFileContext& db, const uint8_t* text) {
    StructureNames names = StructureNamesOf(db, 0);
    MethodToken token;
    FieldTokenFromText(&names, text, &token);
    if (TokenKindOf(token) != kTokenField) return FieldReference{};
    return FieldReferenceOfToken(token);
}

bool SameName(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// "[Table]Field" split at the last field separator: the table part (empty without brackets)
// and the field part (the whole text without them).
void SplitTableAndField(const uint8_t* text, uint8_t* table, uint8_t* field) {
    int32_t close = -1;
    for (int32_t i = text[0]; i >= 1 && close < 0; --i)
        if (text[i] == ']') close = i;
    table[0] = 0;
    int32_t from = 1;
    if (close > 1 && text[1] == '[') {
        table[0] = static_cast<uint8_t>(close - 2);
        std::memcpy(table + 1, text + 2, table[0]);
        from = close + 1;
    }
    field[0] = static_cast<uint8_t>(text[0] + 1 - from);
    std::memcpy(field + 1, text + from, field[0]);
}

// In the virtual structure: the table found by its title, the field by the entry's field
// titles (or by the field names of a table whose entry titles all its fields). The answer is in
// virtual numbers; 0 and 0 when either names nothing.
void VirtualNumbers(const DataFileContext& db, const uint8_t* table, const uint8_t* field,
                    EngineBlock& block) {
    for (int32_t i = 0; i < CountTitleEntries(db, kVirtualStructureMode); ++i) {
        TableView v;
        v.db = &db;
        v.entry = GetTitleEntry(db, kVirtualStructureMode, i);
        v.descriptor = v.entry ? TitleEntryDescriptor(v.entry) : nullptr;
        v.virtualMode = true;
        if (!v.descriptor) continue;
        uint8_t title[kTitleBytes] = {0};
        GetTableTitle(db, v.descriptor, title, kVirtualStructureMode);
        if (!SameName(title, table)) continue;
        for (int32_t k = 1; k <= ViewFieldCount(v); ++k) {
            uint8_t name[kTitleBytes];
            if (ViewField(v, k, name) != 0 && SameName(name, field)) {
                block.fTable = static_cast<int16_t>(i + 1);
                block.fField = static_cast<int16_t>(k);
                return;
            }
        }
        return;
    }
}

} // namespace

void TableFieldNumbersOp(EngineBlock& block) {
    block.fTable = 0;
    block.fField = 0;
    uint8_t text[256];
    CopyPString(text, sizeof text, block.fName);
    uint8_t table[256], field[256];
    SplitTableAndField(text, table, field);
    CopyPString(block.fString, sizeof block.fString, field);
    const DataFileContext* db = GetOpenDataFile();
    if (!db) return;
    if (block.fParam4 == kVirtualWhenDefined && HasVirtualStructure(*db)) {
        VirtualNumbers(*db, table, field, block);
        return;
    }
    const FieldReference ref = ParsedField(*db, text);
    if (ref.fTable < 1 || ref.fField < 1) return;
    // Numbered virtually without a virtual structure, an invisible table or field is none.
    if (block.fParam4 == kVirtualWhenDefined) {
        Handle d = TableDescriptorOf(*db, ref.fTable);
        if (!TableShown(*db, ref.fTable) || !d || FieldHidden(d, ref.fField)) return;
    }
    block.fTable = ref.fTable;
    block.fField = ref.fField;
}

namespace {

// A picture field is offered only when the caller asks for it with this field number.
constexpr int16_t kPicturesAllowed = 17272;
// The menu ids of the pop-ups: free ids below this one.
constexpr MenuID kFirstPopUpMenuAbove = 236;

MenuID FreeMenuIdBelow(MenuID above) {
    for (MenuID id = above - 1; id >= 1; --id)
        if (!GetMenuHandle(id)) return id;
    return 0;
}

// A menu of the view's fields and the field each item stands for, in the view's numbering: the
// virtual titles in virtual mode, else the fields not hidden (every field for the Designer).
// Pictures are disabled unless allowed; subtables and BLOBs always.
struct FieldMenu {
    MenuRef menu = nullptr;
    std::vector<int32_t> fields;
};

FieldMenu MakeFieldMenu(const TableView& v, MenuID id, bool picturesAllowed) {
    FieldMenu m;
    const unsigned char noTitle[1] = {0};
    m.menu = NewMenu(id, noTitle);
    if (!m.menu) return m;
    const bool everyField =
        !v.virtualMode && gSecurityManager && gSecurityManager->CurrentUserIsDesigner();
    const int32_t count = v.virtualMode ? ViewFieldCount(v) : DescriptorFieldCount(v.descriptor);
    for (int32_t k = 1; k <= count; ++k) {
        uint8_t name[kTitleBytes];
        const int32_t n = ViewField(v, k, name);
        if (n == 0 || (!v.virtualMode && !everyField && FieldHidden(v.descriptor, n))) continue;
        const unsigned char space[2] = {1, ' '};
        AppendMenu(m.menu, space);
        const MenuItemIndex item = CountMenuItems(m.menu);
        if (name[0] != 0) SetMenuItemText(m.menu, item, name);
        const FieldType type = GetFieldType(v.descriptor, n);
        if (type == FieldType::kSubtable || type == FieldType::kBlob ||
            (type == FieldType::kPicture && !picturesAllowed))
            DisableMenuItem(m.menu, item);
        m.fields.push_back(k);
    }
    return m;
}

void DisposePopUp(MenuRef menu) {
    if (!menu) return;
    DeleteMenu(GetMenuID(menu));
    DisposeMenu(menu);
}

// The chosen item's field into fField and its name into fString.
void AnswerField(const TableView& v, const FieldMenu& m, int32_t item, EngineBlock& block) {
    if (item < 1 || size_t(item) > m.fields.size()) return;
    uint8_t name[kTitleBytes];
    const int32_t k = m.fields[size_t(item - 1)];
    ViewField(v, k, name);
    block.fField = static_cast<int16_t>(k);
    CopyPString(block.fString, sizeof block.fString, name);
}

} // namespace

void FieldPopupOp(EngineBlock& block) {
    const int16_t field = block.fField;
    block.fField = 0;
    block.fString[0] = 0;
    TableView v;
    if (!OpenTableView(block, block.fParam4, &v)) return;
    const MenuID id = FreeMenuIdBelow(kFirstPopUpMenuAbove);
    FieldMenu m = id ? MakeFieldMenu(v, id, field == kPicturesAllowed) : FieldMenu{};
    if (!m.menu) return;
    InsertMenu(m.menu, hierMenu);
    const MenuResult choice = PopUpMenuSelect(m.menu, static_cast<int16_t>(block.fParam2),
                                              static_cast<int16_t>(block.fParam1), 0);
    if (MenuID(uint32_t(choice) >> 16) == id) AnswerField(v, m, choice & 0xFFFF, block);
    DisposePopUp(m.menu);
}

void TableAndFieldPopupOp(EngineBlock& block) {
    block.fTable = 0;
    block.fField = 0;
    block.fString[0] = 0;
    const DataFileContext* db = GetOpenDataFile();
    const MenuID topId = FreeMenuIdBelow(kFirstPopUpMenuAbove);
    if (!db || !topId) return;
    const unsigned char noTitle[1] = {0};
    MenuRef top = NewMenu(topId, noTitle);
    if (!top) return;
    InsertMenu(top, hierMenu);
    // One item a table (the virtual tables in virtual mode, else the visible ones), each with a
    // submenu of its fields.
    struct Table {
        TableView view;
        int16_t number;
        FieldMenu fields;
    };
    std::vector<Table> tables;
    const bool titled = VirtualMode(*db, block.fParam4) && HasVirtualStructure(*db);
    const int32_t count =
        titled ? CountTitleEntries(*db, kVirtualStructureMode) : RealTableCount(*db);
    MenuID lastId = topId;
    for (int32_t t = 1; t <= count; ++t) {
        if (!titled && !TableShown(*db, t)) continue;
        EngineBlock ask{};
        ask.fTable = static_cast<int16_t>(t);
        Table table;
        table.number = static_cast<int16_t>(t);
        if (!OpenTableView(ask, block.fParam4, &table.view)) continue;
        const MenuID id = FreeMenuIdBelow(lastId);
        if (!id) break;
        lastId = id;
        table.fields = MakeFieldMenu(table.view, id, false);
        if (!table.fields.menu) continue;
        InsertMenu(table.fields.menu, hierMenu);
        uint8_t title[kTitleBytes] = {0};
        GetTableTitle(*db, table.view.descriptor, title, kVirtualStructureMode);
        const unsigned char space[2] = {1, ' '};
        AppendMenu(top, space);
        if (title[0] != 0) SetMenuItemText(top, CountMenuItems(top), title);
        SetMenuItemHierarchicalID(top, CountMenuItems(top), id);
        tables.push_back(std::move(table));
    }
    const MenuResult choice = PopUpMenuSelect(top, static_cast<int16_t>(block.fParam2),
                                              static_cast<int16_t>(block.fParam1), 0);
    const MenuID menu = MenuID(uint32_t(choice) >> 16);
    for (const Table& table : tables) {
        if (GetMenuID(table.fields.menu) != menu) continue;
        AnswerField(table.view, table.fields, choice & 0xFFFF, block);
        if (block.fField != 0) block.fTable = table.number;
    }
    for (const Table& table : tables)
        DisposePopUp(table.fields.menu);
    DisposePopUp(top);
}
