// Table and field names of the newer generation: sent in fUName and read back from it as
// UTF-16, with the library's numbering in fParam4 as the older calls send it.
#include "NewerSupport.h"

namespace {

enum Service : int32_t {
    kTableInfoService = 11,
    kFieldInfoService = 12,
    kTableAndFieldNumbersService = 50,
    kFieldListService = 131,
};

UnicodeEngineBlock StructureBlock(int16_t table, int16_t field = 0) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fTable = table;
    block.fBlock.fField = field;
    block.fBlock.fParam4 = sVirtualStructureMode;
    return block;
}

// The name, or an empty one when the host reported an error; the last error is the host's.
void TakeName(const UnicodeEngineBlock& block, PA_Unichar* dest) {
    if (dest) {
        if (block.fBlock.fError != eER_NoErr)
            dest[0] = 0;
        else
            kzpa::TakeUnichars(block.fUName, dest);
    }
    sErrorCode = block.fBlock.fError;
}

} // namespace

void PA_GetTableAndFieldNumbers(const PA_Unichar* tableAndFieldNames, int16_t* table,
                                int16_t* field) {
    UnicodeEngineBlock block = StructureBlock(0);
    kzpa::PutUnichars(tableAndFieldNames, block.fUName);
    kzpa::SendKeepError(kTableAndFieldNumbersService, block);
    if (table) *table = block.fBlock.fTable;
    if (field) *field = block.fBlock.fField;
}

void PA_GetTableName(int16_t table, PA_Unichar* tableName) {
    UnicodeEngineBlock block = StructureBlock(table);
    kzpa::Send(kTableInfoService, block);
    TakeName(block, tableName);
}

void PA_GetFieldName(int16_t table, int16_t field, PA_Unichar* fieldName, PA_FieldKind* kind) {
    UnicodeEngineBlock block = StructureBlock(table, field);
    block.fBlock.fParam1 = -1;
    kzpa::Send(kFieldInfoService, block);
    if (kind)
        *kind =
            block.fBlock.fError != eER_NoErr
                ? PA_FieldKind::eFK_InvalidFieldKind
                : static_cast<PA_FieldKind>(static_cast<int16_t>(block.fBlock.fParam1 & 0xFFFF));
    TakeName(block, fieldName);
}

void PA_GetFieldList(int16_t table, int16_t field, PA_Unichar* listName) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fTable = table;
    block.fBlock.fField = field;
    kzpa::Send(kFieldListService, block);
    TakeName(block, listName);
}
