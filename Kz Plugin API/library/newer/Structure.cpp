// Table and field names of the newer generation: sent in fUName and read back from it as
// UTF-16, with the library's numbering in fParam4 as the older calls send it.
#include "NewerSupport.h"
#include "StructureServices.h"

namespace {

using namespace kzpa::structure;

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
    UnicodeEngineBlock block = StructureBlock<UnicodeEngineBlock>(0);
    kzpa::PutUnichars(tableAndFieldNames, block.fUName);
    kzpa::SendKeepError(kTableAndFieldNumbersService, block);
    TakeNumbers(block.fBlock, table, field);
}

void PA_GetTableName(int16_t table, PA_Unichar* tableName) {
    UnicodeEngineBlock block = StructureBlock<UnicodeEngineBlock>(table);
    kzpa::Send(kTableInfoService, block);
    TakeName(block, tableName);
}

void PA_GetFieldName(int16_t table, int16_t field, PA_Unichar* fieldName, PA_FieldKind* kind) {
    UnicodeEngineBlock block = StructureBlock<UnicodeEngineBlock>(table, field);
    block.fBlock.fParam1 = -1;
    kzpa::Send(kFieldInfoService, block);
    if (kind)
        *kind = block.fBlock.fError != eER_NoErr ? PA_FieldKind::eFK_InvalidFieldKind
                                                 : KindOf(block.fBlock.fParam1);
    TakeName(block, fieldName);
}

void PA_GetFieldList(int16_t table, int16_t field, PA_Unichar* listName) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fTable = table;
    block.fBlock.fField = field;
    kzpa::Send(kFieldListService, block);
    TakeName(block, listName);
}
