#include "commands/RecordSetFormCommands.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "access/CurrentRecords.h"
#include "access/NamedSets.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/VSecurityManager.h"
#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "commands/TextCells.h"
#include "language/MethodContext.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/ProcessTable.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ValueCell.h"

namespace {

// A length-byte name read from a text parameter (empty when there is none), cut to the limit.
struct Name {
    uint8_t bytes[256] = {0};
};

Name NameParameter(const CommandCall* call, int16_t n, int32_t limit) {
    Name name;
    const ValueCell* cell = ValueParameter(call, n);
    if (!cell) return name;
    const std::vector<uint8_t> text = TextBytesOf(*cell);
    const auto length = static_cast<size_t>(std::min<int32_t>(int32_t(text.size()), limit));
    name.bytes[0] = static_cast<uint8_t>(length);
    if (length) std::memcpy(name.bytes + 1, text.data(), length);
    return name;
}

// Parameter n's table when it is written as a table; 0 otherwise.
int16_t TableParameter(const CommandCall* call, int16_t n) {
    if (!HasParameter(call, n)) return 0;
    const ParsedParameter p = ReadParameterRecord(call->parameters[n - 1]);
    return p.kind == kParameterField && p.field.fField == 0 && p.field.fTable > 0 ? p.field.fTable
                                                                                  : 0;
}

int16_t DefaultTableNumber() {
    const MethodContext* context = CurrentMethodContext();
    Handle descriptor = context ? static_cast<Handle>(context->defaultTableContext) : nullptr;
    return descriptor ? DescriptorTableNumber(descriptor) : 0;
}

// The table a command works on and the parameter that follows it: parameter 1 when written as
// a table, else the default table; table 0 when there is none or no database is open.
struct LeadingTable {
    int16_t table = 0;
    int16_t next = 1;
    DataFileContext* db = nullptr;
};

LeadingTable LeadingTableOf(const CommandCall* call) {
    LeadingTable lead;
    lead.db = GetOpenDataFile();
    if (const int16_t table = TableParameter(call, 1)) {
        lead.table = table;
        lead.next = 2;
    } else {
        lead.table = DefaultTableNumber();
    }
    if (!lead.db || !TableDescriptorOf(*lead.db, lead.table)) lead.table = 0;
    return lead;
}

void RestoreCallContext(const CommandCall* call) {
    SetCurrentMethodContext(static_cast<MethodContext*>(call->methodContext));
}

Handle NextInSubselection(Handle subrecord) {
    return FromRef32As<std::remove_pointer_t<Handle>>(BufferHeader(subrecord)->fSubselectionLink);
}

void MakeLastSubrecordCurrent(CommandCall* call) {
    if (!HasParameter(call, 1)) return;
    const ParsedParameter p = ReadParameterRecord(call->parameters[0]);
    DataFileContext* db = GetOpenDataFile();
    if (p.kind != kParameterField || !db) return;
    const MethodContext* context = CurrentMethodContext();
    Handle descriptor = nullptr;
    Handle buffer = nullptr;
    const int16_t field = ResolveFieldReference(
        db, p.field, &descriptor, &buffer,
        context ? static_cast<Handle>(context->defaultTableContext) : nullptr);
    if (field == 0) return;
    if (GetFieldType(descriptor, field) != FieldType::kSubtable) {
        RaiseRuntimeErrorAtLine(kRecordCommandNotSubtable);
        return;
    }
    Handle last = GetSubrecordChain(descriptor, buffer, field);
    if (last)
        while (Handle next = NextInSubselection(last))
            last = next;
    if (Handle subtable = SubtableDescriptor(descriptor, field)) ResetSubtableStates(*db, subtable);
    if (FieldInfoEntry* entry = GetFieldInfoEntry(GetTableFieldInfo(*db, descriptor), field)) {
        entry->fCurrentSubrecord = ToRef32(last);
        ++entry->fChangeCounters[0];
    }
}

// The form check of the table's form of that name: 0 when it may be used, else the code.
OSErr CheckTableForm(DataFileContext* db, int16_t table, const Name& name) {
    if (!db || table == 0 || name.bytes[0] == 0) return kFormCheckNotFound;
    int16_t formId = 0;
    int32_t group = 0;
    ICommandDialogs& dialogs = CommandDialogs();
    if (!dialogs.FindTableForm(*db, table, name.bytes, &formId, &group)) return kFormCheckNotFound;
    if (!CurrentUserInGroup(group)) return kFormCheckRefused;
    if (!dialogs.FormDefinitionReadable(*db, formId)) return kFormCheckUnreadable;
    return noErr;
}

bool InBuiltinDialog() {
    return gCurrentProcessRecord && gCurrentProcessRecord->applicationResourcesMode != 0;
}

// Runs the form (the table's, or the nested dialog's inside a built-in dialog); OK its answer.
void RunForm(const LeadingTable& lead, const Name& name) {
    ICommandDialogs& dialogs = CommandDialogs();
    if (InBuiltinDialog()) {
        SetCommandOK(dialogs.RunNamedDialog(name.bytes) ? 1 : 0);
        return;
    }
    // The table's form is for its group alone, as the form check says.
    int16_t formId = 0;
    int32_t group = 0;
    if (dialogs.FindTableForm(*lead.db, lead.table, name.bytes, &formId, &group) &&
        !CurrentUserInGroup(group)) {
        dialogs.ErrorAlertRuntime(kFormCheckRefused);
        return;
    }
    SetCommandOK(dialogs.RunTableFormByName(*lead.db, lead.table, name.bytes) ? 1 : 0);
}

} // namespace

void LastSubrecordCommand(CommandCall* call) {
    MakeLastSubrecordCurrent(call);
    RestoreCallContext(call);
}

void RecordInSetCommand(CommandCall* call) {
    ValueCell* result = call->result;
    if (result) {
        result->fType = ValueKind::kBoolean;
        result->uValue.fBoolean = 0;
    }
    const Name name = NameParameter(call, 1, kNamedSetNameMax);
    gLastError = 0;
    const int32_t member = IsInNamedSet(name.bytes, -1);
    if (result) result->uValue.fBoolean = member ? 1 : 0;
    if (gLastError > 0) RaiseRuntimeErrorAtLine(gLastError);
    gLastError = 0;
}

void RemoveFromSetCommand(CommandCall* call) {
    const LeadingTable lead = LeadingTableOf(call);
    if (lead.table == 0) {
        RaiseRuntimeErrorAtLine(kRecordCommandNoTable);
        return;
    }
    const Name name = NameParameter(call, lead.next, kNamedSetNameMax);
    Handle set = FindNamedSet(name.bytes);
    if (!set || NamedSetTable(set) != lead.table) {
        RaiseRuntimeErrorAtLine(kRecordCommandSetMissing);
        return;
    }
    const int16_t error = ChangeNamedSetMembership(*lead.db, name.bytes, lead.table, false);
    if (error > 0) RaiseRuntimeErrorAtLine(error);
}

void StoreSelectionAsSetCommand(CommandCall* call) {
    DataFileContext* db = GetOpenDataFile();
    const bool withTable = HasParameter(call, 2);
    int16_t table = withTable ? TableParameter(call, 1) : CommandDialogs().RunningFormTable();
    if (!db || !TableDescriptorOf(*db, table)) table = 0;
    const Name name = NameParameter(call, withTable ? 2 : 1, kNamedSetNameMax);
    SetCommandOK(0);
    if (table != 0) {
        const ProcessTableState* state = GetCurrentTableState(table);
        const int32_t position = state ? state->fRecord.fPosition : -1;
        if (CreateNamedSet(*db, name.bytes, table, position) == noErr) SetCommandOK(1);
    }
    StoreCommandOK();
}

void RunFormAsDialogCommand(CommandCall* call) {
    SetCommandOK(0);
    const LeadingTable lead = LeadingTableOf(call);
    if (lead.table == 0) {
        RaiseRuntimeErrorAtLine(kRecordCommandNoTable);
    } else if (gCurrentProcessRecord && !gCurrentProcessRecord->dialogsAllowed) {
        RaiseRuntimeErrorAtLine(kRecordCommandNoDialog);
    } else {
        RunForm(lead, NameParameter(call, lead.next, kFormCommandNameChars));
    }
    StoreCommandOK();
    RestoreCallContext(call);
}

void CheckFormCommand(CommandCall* call) {
    const LeadingTable lead = LeadingTableOf(call);
    const Name name = NameParameter(call, lead.next, kFormCommandNameChars);
    const OSErr code = CheckTableForm(lead.db, lead.table, name);
    SetCommandOK(code == noErr ? 1 : 0);
    StoreCommandOK();
    if (code != noErr) CommandDialogs().ErrorAlertRuntime(code);
}
