// The database, its selections and users, and the language, as plug-ins ask for them: named
// selections, the relations of a selection, the virtual structure, the current user, method
// and command numbers and names, a variable's value freed, reals converted in a handle.
// Table and field numbers and handles come from plug-ins: each is checked against the open
// structure or the live handles before use.
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "access/AccessServices.h"
#include "access/NamedSelections.h"
#include "access/VSecurityManager.h"
#include "commands/VariablePointers.h"
#include "dbfiles/DatabasePaths.h"
#include "language/TokenTexts.h"
#include "language/Tokenizer.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/VariableConversion.h"
#include "shell/globals/AppGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/DataFile.h"
#include "storage/Selections.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/ExtendedReals.h"
#include "toolbox/core/VPointer.h"

namespace {

// The virtual structure is the display-title list of this mode.
constexpr int16_t kVirtualStructureMode = 0;
// The longest built-in command name looked up.
constexpr uint8_t kCommandNameMax = 80;
// The longest user name answered.
constexpr int32_t kUserNameMax = 80;

// The open data file and the descriptor of table fTable, with the error of a table or field
// number that names nothing (4001, 4003). A field of 0 is refused with the rest.
struct TableField {
    DataFileContext* db = nullptr;
    Handle descriptor = nullptr;
};
bool CheckTableField(EngineBlock& block, TableField* out) {
    out->db = GetOpenDataFile();
    out->descriptor =
        out->db && block.fTable >= 1 ? TableDescriptorOf(*out->db, block.fTable) : nullptr;
    if (!out->descriptor) {
        block.fError = eER_InvalidFileNumber;
        return false;
    }
    if (block.fField < 1 || block.fField > DescriptorFieldCount(out->descriptor)) {
        block.fError = eER_InvalidFieldNumber;
        return false;
    }
    return true;
}

// Converts the elements of the live handle in fHandle in place (the handle stays the caller's,
// resized to the new elements); the memory manager's error when it cannot.
void ConvertRealsInPlace(EngineBlock& block, OSErr (*convert)(Handle*)) {
    Handle h = LiveHandleOf(block.fHandle);
    if (!h) return;
    Handle converted = h;
    OSErr err = convert(&converted);
    if (err == noErr && converted != h) {
        const Size size = GetHandleSize(converted);
        SetHandleSize(h, size);
        err = MemError();
        if (err == noErr) std::memcpy(*h, *converted, static_cast<size_t>(size));
        DisposeHandle(converted);
    }
    block.fError = err;
}

} // namespace

void MarkDataChangedOp(EngineBlock&) {
    if (DataFileContext* db = GetOpenDataFile()) {
        db->fDataChanged = true;
        db->fDirectoryChanged = true;
    }
}

void DoublesToExtendedOp(EngineBlock& block) {
    ConvertRealsInPlace(block, ConvertDoubleHandleToX80);
}

void ExtendedToDoublesOp(EngineBlock& block) {
    ConvertRealsInPlace(block, ConvertX80HandleToDouble);
}

void VirtualStructureDefinedOp(EngineBlock& block) {
    const DataFileContext* db = GetOpenDataFile();
    block.fParam1 = db && CountTitleEntries(*db, kVirtualStructureMode) > 0 ? 1 : 0;
}

// A plug-in's request names no database: it works on the open one, where every named selection
// lives.
void UseNamedSelectionOp(EngineBlock& block) {
    DataFileContext* db = GetOpenDataFile();
    if (!db || UseNamedSelection(*db, block.fName) < 0) block.fError = eER_BadSelection;
}

// The error the clear leaves is its answer; the process's command error keeps what it held
// when the clear leaves none.
void ClearNamedSelectionOp(EngineBlock& block) {
    int16_t* error = AccessProcessServices().CommandError();
    const int16_t kept = *error;
    *error = 0;
    ClearNamedSelection(block.fName);
    block.fError = *error;
    if (*error == 0) *error = kept;
}

void CurrentUserIdOp(EngineBlock& block) {
    block.fParam1 = gSecurityManager ? gSecurityManager->GetCurrentUserId() : -1;
}

void CurrentUserNameOp(EngineBlock& block) {
    unsigned char name[kUserNameMax + 1] = {0};
    GetCurrentUserName(name);
    CopyPString(block.fName, sizeof block.fName, name);
}

void ClearVariableOp(EngineBlock& block) {
    if (auto* variable = reinterpret_cast<PA_Variable*>(block.fParam1))
        block.fError = DisposeVariable(*variable);
}

void StructurePathOp(EngineBlock& block) {
    block.fName[0] = 0;
    if (AppGlobals().structureFileSpec.name[0] == 0) return;
    const std::string path = FullPathOfSpec(AppGlobals().structureFileSpec);
    const size_t n = std::min<size_t>(path.size(), sizeof block.fName - 1);
    block.fName[0] = static_cast<uint8_t>(n);
    std::memcpy(block.fName + 1, path.data(), n);
}

// The table's selection related along the relation field to the table it points to.
void RelateOneSelectionOp(EngineBlock& block) {
    block.fManyToOne = 0;
    TableField tf;
    if (!CheckTableField(block, &tf)) return;
    const int16_t target = FieldRelatedTable(tf.descriptor, block.fField);
    if (target >= 1 && TableDescriptorOf(*tf.db, target))
        block.fManyToOne = RelateOneSelection(*tf.db, block.fTable, target) != 0 ? 1 : 0;
}

void RelateManySelectionOp(EngineBlock& block) {
    TableField tf;
    if (!CheckTableField(block, &tf)) return;
    block.fError = RelateManySelection(*tf.db, block.fTable, block.fField);
}

// A field pointer for a table and field of the open structure, else a pointer to the variable
// that fName names, as the pointer command makes it; a new handle the plug-in owns.
void MakePointerOp(EngineBlock& block) {
    block.fHandle = nullptr;
    PointerBlock pointer{};
    if (block.fTable != 0) {
        TableField tf;
        if (!CheckTableField(block, &tf)) return;
        pointer.fClass = kPointerClassTableOrField;
        pointer.uValue.fTableField.fTable = block.fTable;
        pointer.uValue.fTableField.fField = block.fField;
    } else {
        VariablePointerOfName(block.fName, &pointer);
    }
    Handle record = NewHandle(sizeof pointer);
    if (!record) {
        block.fError = MemError() != noErr ? MemError() : OSErr(memFullErr);
        return;
    }
    std::memcpy(*record, &pointer, sizeof pointer);
    block.fHandle = reinterpret_cast<PA_Handle>(record);
}

int32_t CommandNumberOfName(const uint8_t* given) {
    uint8_t name[kCommandNameMax + 1];
    CopyPString(name, sizeof name, given);
    return FindCommandByName(name);
}

void CommandNameOfNumber(int32_t number, uint8_t* name) {
    name[0] = 0;
    if (number <= 0 || number > INT16_MAX) return;
    GetIndString(name, kCommandNamesList, static_cast<int16_t>(number));
}

void CommandIdOp(EngineBlock& block) {
    block.fParam1 = CommandNumberOfName(block.fName);
}

void CommandNameOp(EngineBlock& block) {
    Str255 name;
    CommandNameOfNumber(block.fShort, name);
    CopyPString(block.fString, sizeof block.fString, name);
}

void CurrentTableOp(EngineBlock& block) {
    block.fTable = gCurrentProcessRecord ? static_cast<int16_t>(gCurrentProcessRecord->currentTable)
                                         : int16_t{0};
}

void TableNotBeingDeletedOp(EngineBlock& block) {
    const uint8_t* deleting = StorageProcessServices().RecordLoadTables();
    block.fManyToOne = deleting && TestBitInMask(deleting, block.fTable, kTableMaskBytes) ? 0 : 1;
}
