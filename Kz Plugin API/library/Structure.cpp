// Virtual structure, tables and fields: the host describes its structure, translates between
// its real and virtual numbering and creates tables from a description the plug-in builds.
#include <algorithm>
#include <cstring>

#include "LibraryState.h"
#include "StructureServices.h"

namespace {

using namespace kzpa::structure;

// A table reference: the field count, then the field blocks.
constexpr int32_t kTableRefHeaderSize = 2;
constexpr int32_t kMaxFieldsPerTableRef = 511;
// The longest field name a field block holds, and the longest template name.
constexpr uint8_t kMaxFieldNameLength = sizeof(PA_FieldBlock::fName) - 1;
constexpr uint8_t kMaxTemplateNameLength = sizeof(EngineBlock::fString) - 1;

#ifndef KZ_PLUGIN_API_NEWER
// The block's name in the user's form, or an empty name when the host reported an error; the
// last error is the host's either way.
void TakeName(const EngineBlock& block, char* dest) {
    if (dest) {
        if (block.fError != eER_NoErr)
            dest[0] = 0;
        else
            ToUserString(block.fName, dest);
    }
    sErrorCode = block.fError;
}
#endif

#ifndef KZ_PLUGIN_API_NEWER
// The user's string as a length-byte Mac string of at most maxLength characters, written into
// dest's maxLength + 1 bytes; an empty string for a null one.
void FromUserStringCut(const char* source, uint8_t maxLength, uint8_t* dest) {
    uint8_t converted[256] = {0};
    if (source) FromUserString(source, converted);
    converted[0] = std::min(converted[0], maxLength);
    std::memcpy(dest, converted, 1 + converted[0]);
}
#endif

// The field count of a live table reference; -1 for a null, forged or malformed one.
int32_t FieldCountOf(PA_TableRef tableRef) {
    if (kzpa::LiveHandleSize(tableRef) < kTableRefHeaderSize) return -1;
    int16_t count;
    std::memcpy(&count, *tableRef, sizeof count);
    return count;
}

// Appends a field block whose name `putName` writes (a length-byte Mac name of at most 31
// characters); every member the plug-in does not give is 0.
template <class PutName>
void AddField(PA_TableRef tableRef, PutName putName, PA_FieldKind kind, int16_t alphaLength,
              PA_FieldAttributes attributes) {
    const int32_t count = FieldCountOf(tableRef);
    if (count < 0) {
        sErrorCode = eER_InvalidCreateTableRef;
        return;
    }
    if (count >= kMaxFieldsPerTableRef) {
        sErrorCode = eER_TooManyFields;
        return;
    }
    PA_FieldBlock field;
    std::memset(&field, 0, sizeof field);
    // The name is converted first: the conversion is a host call and the handle may move.
    putName(field.fName);
    field.fKind = static_cast<uint8_t>(kind);
    field.fAlphaLength = alphaLength;
    field.fAttributes = attributes;
    const int32_t offset = kTableRefHeaderSize + static_cast<int32_t>(sizeof field) * count;
    if (!PA_SetHandleSize(tableRef, offset + static_cast<int32_t>(sizeof field))) return;
    std::memcpy(*tableRef + offset, &field, sizeof field);
    const int16_t newCount = static_cast<int16_t>(count + 1);
    std::memcpy(*tableRef, &newCount, sizeof newCount);
    sErrorCode = eER_NoErr;
}

// The detail template's characters (a length-byte Mac name, or none) in a new handle, put with
// their length into fText.
void PutTemplateText(const uint8_t* name, EngineBlock& block) {
    block.fText.fSize = 0;
    block.fText.fHandle = nullptr;
    if (!name) return;
    PA_Handle text = PA_NewHandle(name[0]);
    if (!text) return;
    if (name[0] > 0) std::memcpy(*text, name + 1, name[0]);
    block.fText.fSize = name[0];
    block.fText.fHandle = text;
}

// Sends the table creation the block describes; the reference is consumed in every case and
// the template text freed.
template <class Block> void CreateTable(PA_TableRef tableRef, Block& block) {
    EngineBlock& older = kzpa::Older(block);
    PA_Handle templateText = older.fText.fHandle;
    int16_t error = eER_InvalidCreateTableRef;
    if (tableRef) {
        older.fHandle = tableRef;
        older.fError = eER_NoErr;
        kzpa::Send(kCreateTableService, block);
        error = kzpa::Older(block).fError;
        if (kzpa::LiveHandleSize(tableRef) >= 0) PA_DisposeHandle(tableRef);
    }
    PA_DisposeHandle(templateText);
    sErrorCode = error;
}

// A call naming a table and a field in the real numbering, or a translation between the
// numberings; the last error is the host's.
EngineBlock TableFieldCall(int32_t service, int16_t table, int16_t field = 0) {
    EngineBlock block = kzpa::NewBlock();
    block.fTable = table;
    block.fField = field;
    kzpa::SendKeepError(service, block);
    return block;
}

// Service 12 on one field: its kind, name, length, indexed flag and attributes.
EngineBlock FieldInfo(int16_t table, int16_t field) {
    EngineBlock block = StructureBlock<EngineBlock>(table, field);
    block.fParam1 = -1;
    kzpa::Send(kFieldInfoService, block);
    return block;
}

} // namespace

void PA_UseVirtualStructure() {
    sVirtualStructureMode = kVirtualStructureMode;
}

void PA_UseRealStructure() {
    sVirtualStructureMode = 0;
}

uint8_t PA_VirtualStructureDefined() {
    EngineBlock block = kzpa::NewBlock();
    kzpa::Send(kVirtualStructureDefinedService, block);
    sErrorCode = eER_NoErr;
    return static_cast<uint8_t>(block.fParam1 & 0xFF);
}

int16_t PA_GetTrueTableNumber(int16_t virtualTable) {
    return TableFieldCall(kTrueTableNumberService, virtualTable).fTable;
}

void PA_GetTrueFieldNumber(int16_t virtualTable, int16_t virtualField, int16_t* trueTable,
                           int16_t* trueField) {
    TakeNumbers(TableFieldCall(kTrueFieldNumberService, virtualTable, virtualField), trueTable,
                trueField);
}

int16_t PA_GetVirtualTableNumber(int16_t trueTable) {
    return TableFieldCall(kVirtualTableNumberService, trueTable).fTable;
}

void PA_GetVirtualFieldNumber(int16_t trueTable, int16_t trueField, int16_t* virtualTable,
                              int16_t* virtualField) {
    TakeNumbers(TableFieldCall(kVirtualFieldNumberService, trueTable, trueField), virtualTable,
                virtualField);
}

int16_t PA_CountTables() {
    EngineBlock block = StructureBlock<EngineBlock>(0);
    kzpa::Send(kCountTablesService, block);
    sErrorCode = eER_NoErr;
    return Low16(block.fParam1);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetTableAndFieldNumbers(const char* tableAndFieldNames, int16_t* table, int16_t* field) {
    EngineBlock block = StructureBlock<EngineBlock>(0);
    if (tableAndFieldNames) FromUserString(tableAndFieldNames, block.fName);
    kzpa::SendKeepError(kTableAndFieldNumbersService, block);
    TakeNumbers(block, table, field);
}

void PA_GetTableName(int16_t table, char* tableName) {
    EngineBlock block = StructureBlock<EngineBlock>(table);
    kzpa::Send(kTableInfoService, block);
    TakeName(block, tableName);
}
#endif

uint8_t PA_IsTableVisible(int16_t table) {
    EngineBlock block = StructureBlock<EngineBlock>(table);
    kzpa::SendKeepError(kTableInfoService, block);
    return static_cast<uint8_t>(block.fParam1 & 0xFF);
}

void PA_UpdateInternalCache(int16_t table) {
    TableFieldCall(kUpdateCacheService, table);
}

int16_t PA_CountFields(int16_t table) {
    EngineBlock block = StructureBlock<EngineBlock>(table);
    kzpa::SendKeepError(kCountFieldsService, block);
    return Low16(block.fParam1);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetFieldName(int16_t table, int16_t field, char* fieldName, PA_FieldKind* kind) {
    const EngineBlock block = FieldInfo(table, field);
    if (kind)
        *kind =
            block.fError != eER_NoErr ? PA_FieldKind::eFK_InvalidFieldKind : KindOf(block.fParam1);
    TakeName(block, fieldName);
}
#endif

void PA_GetFieldProperties(int16_t table, int16_t field, PA_FieldKind* kind, int16_t* stringLength,
                           uint8_t* indexed, PA_FieldAttributes* attributes) {
    const EngineBlock block = FieldInfo(table, field);
    if (kind) *kind = KindOf(block.fParam1);
    if (stringLength) *stringLength = Low16(block.fParam2);
    if (indexed) *indexed = static_cast<uint8_t>(block.fParam3 & 0xFF);
    if (attributes) {
        // The stored flag bytes, first byte high, as the record declares its members.
        const uint16_t word = static_cast<uint16_t>(block.fParam4 & 0xFFFF);
        std::memcpy(attributes, &word, sizeof word);
    }
    sErrorCode = block.fError;
}

PA_FieldKind PA_GetFieldKind(int16_t table, int16_t field) {
    if (table < 1 || field < 1) {
        sErrorCode = table < 1 ? eER_BadFileNumber : eER_BadFieldNumber;
        return PA_FieldKind::eFK_InvalidFieldKind;
    }
    const EngineBlock block = FieldInfo(table, field);
    sErrorCode = block.fError;
    return block.fError != eER_NoErr ? PA_FieldKind::eFK_InvalidFieldKind : KindOf(block.fParam1);
}

void PA_GetFieldRelation(int16_t table, int16_t field, int16_t* relatedTable,
                         int16_t* relatedField) {
    const EngineBlock block = TableFieldCall(kFieldListService, table, field);
    if (relatedTable) *relatedTable = Low16(block.fParam1);
    if (relatedField) *relatedField = Low16(block.fParam2);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetFieldList(int16_t table, int16_t field, char* listName) {
    EngineBlock block = kzpa::NewBlock();
    block.fTable = table;
    block.fField = field;
    kzpa::Send(kFieldListService, block);
    TakeName(block, listName);
}
#endif

void PA_TableAndFieldPopup(int16_t x, int16_t y, int16_t* table, int16_t* field) {
    EngineBlock block = StructureBlock<EngineBlock>(0);
    block.fParam1 = x;
    block.fParam2 = y;
    kzpa::SendKeepError(kTableAndFieldPopupService, block);
    TakeNumbers(block, table, field);
}

void PA_FieldPopup(int16_t x, int16_t y, int16_t table, int16_t* field) {
    EngineBlock block = StructureBlock<EngineBlock>(table);
    block.fParam1 = x;
    block.fParam2 = y;
    kzpa::SendKeepError(kFieldPopupService, block);
    if (field) *field = block.fField;
}

PA_TableRef PA_CreateTableRef() {
    PA_TableRef tableRef = PA_NewHandle(kTableRefHeaderSize);
    if (tableRef) std::memset(*tableRef, 0, kTableRefHeaderSize);
    return tableRef;
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_AddField(PA_TableRef tableRef, const char* fieldName, PA_FieldKind kind,
                 int16_t alphaLength, PA_FieldAttributes attributes) {
    AddField(
        tableRef,
        [fieldName](uint8_t* name) { FromUserStringCut(fieldName, kMaxFieldNameLength, name); },
        kind, alphaLength, attributes);
}
#else
void PA_AddField(PA_TableRef tableRef, const PA_Unichar* fieldName, PA_FieldKind kind,
                 int16_t alphaLength, PA_FieldAttributes attributes) {
    AddField(
        tableRef,
        [fieldName](uint8_t* name) { kzpa::ToMacName(fieldName, kMaxFieldNameLength, name); }, kind,
        alphaLength, attributes);
}
#endif

void PA_GetTemplateName(PA_Variable* templateArray) {
    EngineBlock block = kzpa::NewBlock();
    kzpa::Send(kTemplateNamesService, block);
    if (templateArray) {
        templateArray->fType = eVK_ArrayString;
        templateArray->uValue.fArray.fNbElements = static_cast<int32_t>(block.fParam1);
        templateArray->uValue.fArray.fData = block.fHandle;
        templateArray->uValue.fArray.fCurrent = 1;
    } else if (block.fHandle) {
        PA_DisposeHandle(block.fHandle);
    }
    sErrorCode = block.fError;
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_CreateTable(PA_TableRef tableRef, const char* tableName, const char* templateListName,
                    const char* templateDetailName) {
    EngineBlock block = kzpa::NewBlock();
    uint8_t detail[kMaxTemplateNameLength + 1];
    if (templateDetailName) FromUserStringCut(templateDetailName, kMaxTemplateNameLength, detail);
    PutTemplateText(templateDetailName ? detail : nullptr, block);
    FromUserStringCut(templateListName, kMaxTemplateNameLength, block.fString);
    if (tableRef && tableName) FromUserString(tableName, block.fName);
    CreateTable(tableRef, block);
}
#else
// The names travel in fUName and fUString; the detail template's characters, which the host
// reads from a handle, in its Mac set.
void PA_CreateTable(PA_TableRef tableRef, const PA_Unichar* tableName,
                    const PA_Unichar* templateListName, const PA_Unichar* templateDetailName) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    uint8_t detail[kMaxTemplateNameLength + 1];
    if (templateDetailName) kzpa::ToMacName(templateDetailName, kMaxTemplateNameLength, detail);
    PutTemplateText(templateDetailName ? detail : nullptr, block.fBlock);
    kzpa::PutUnichars(templateListName, block.fUString);
    kzpa::PutUnichars(tableName, block.fUName);
    CreateTable(tableRef, block);
}
#endif
