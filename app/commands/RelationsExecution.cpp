/*
 * Answers the commands that ask about the running method and its form event, read an area value of
 * the form being printed, and read or change whether relations are automatic. The state comes from
 * the current method context, the open data file and the installed IPrintingForms; the answer goes
 * to the call's result cell or back into its parameters. Commands that report success put OK to 0
 * first, raise it to 1 only where the work was done, and reach StoreCommandOK on all their paths.
 */
#include "commands/RelationsExecution.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <initializer_list>

#include "access/CurrentRecords.h"
#include "commands/BlobParameters.h"
#include "commands/TextCells.h"
#include "language/MethodContext.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

using K = ValueKind;

// Filled through SetPrintingForms and asked by 708 alone, with the form context of the running
// method.
ServiceSlot<IPrintingForms> gPrintingForms;

// The events each test answers true for.
struct EventSet {
    int16_t command;
    std::initializer_list<uint8_t> events;
};
const EventSet kEventSets[] = {
    {29, {1, 8, 9}}, {30, {2, 4, 8, 9, 13, 14, 15, 18, 19, 20, 22, 23, 25, 26}},
    {31, {3}},       {112, {5}},
    {113, {6}},      {191, {7}},
    {328, {10}},     {346, {11}},
    {347, {12}},
};

// The events during which a printing context's areas are read.
constexpr uint8_t kPrintingEvents[] = {5, 6, 7, 23};

// The area codes of 708.
constexpr int32_t kAreaCodeDefault = 0;
constexpr int32_t kAreaCodeFirst = 100;
constexpr int32_t kAreaCodeSecond = 200;
constexpr int32_t kAreaCodeLevelsB = 200;
constexpr int32_t kAreaCodeLevelsA = 300;
constexpr int32_t kEntryDefault = 2;
constexpr int32_t kEntryFirst = 0;
constexpr int32_t kEntrySecond = 1;
// The two bases are offsets, not entries: B code 201 gives 201 - 188 = 13, and with three A levels
// code 300 gives 3 - 300 + 302 = 5.
constexpr int32_t kEntryLevelsBBase = 188;
constexpr int32_t kEntryLevelsABase = 302;

// The answers of 920: an override plus 1, or with `*` 2 manual and 3 automatic.
constexpr int32_t kAnswerManual = 2;
constexpr int32_t kAnswerAutomatic = 3;
constexpr int32_t kHighestSetting = 3;

// Replaces what the result cell held. The old value is disposed before the cell is reset, since
// the reset would drop the cell's hold on it. A call without a result cell gets no answer.
void MakeBooleanResult(const CommandCall* call, bool value) {
    if (!call->result) return;
    DisposeValue(*call->result);
    *call->result = ValueCell{};
    call->result->fType = K::kBoolean;
    call->result->uValue.fBoolean = value ? 1 : 0;
}

const MethodContext* RunningContext() {
    return CurrentMethodContext();
}

bool FieldChanged(const CommandCall* call) {
    if (!HasParameter(call, 1)) return false;
    const ParsedParameter p = ReadParameterRecord(call->parameters[0]);
    // Only a direct field reference has a change bit; a variable or an expression answers false.
    if (p.kind != kParameterField) return false;
    const MethodContext* context = RunningContext();
    Handle descriptor = nullptr, buffer = nullptr;
    const int16_t f = ResolveFieldReference(
        GetOpenDataFile(), p.field, &descriptor, &buffer,
        context ? static_cast<Handle>(context->defaultTableContext) : nullptr);
    // The range test has to come before the index into fChangeBits, and both handle tests before
    // BufferHeader reads the block.
    if (f < 1 || f > kMaxBufferField || !buffer || !*buffer) return false;
    // One bit per field number, eight to a byte: field 10 is byte 1, mask 1 << 2 = 4. Fields start
    // at 1, so bit 0 of byte 0 is never asked for.
    return (BufferHeader(buffer)->fChangeBits[f / 8] & (1 << (f % 8))) != 0;
}

// A field that starts a relation: neither a subtable nor a picture, with a target table and
// field.
bool StartsRelation(Handle d, int16_t f) {
    const FieldType type = GetFieldType(d, f);
    return type != FieldType::kSubtable && type != FieldType::kPicture &&
           FieldRelatedTable(d, f) != 0 && FieldRelatedField(d, f) != 0;
}

// Parameter 1 of 919 and 920 over the descriptors: the descriptor and the field (0 a table).
bool RelationParameter(const CommandCall* call, Handle* descriptor, int16_t* field) {
    *descriptor = nullptr;
    *field = 0;
    // Both outputs are cleared by now, so a missing parameter leaves a null descriptor. 919 and
    // 920 ignore the returned bool and test the descriptor instead.
    if (!HasParameter(call, 1)) return false;
    const ParsedParameter p = ReadParameterRecord(call->parameters[0]);
    const CommandParameters parameters = ParametersOf(call);
    ResolveFieldParam(parameters.database, p.field, descriptor, field, parameters.tableContext);
    return *descriptor != nullptr;
}

} // namespace

// With this default 708 takes its not-printing path and never looks at the table.
bool IPrintingForms::PrintingAreas(void*, PrintingAreaTable*) {
    return false;
}

IPrintingForms* SetPrintingForms(IPrintingForms* forms) {
    // Read before Install replaces it, so that the caller can hand it back later and restore the
    // earlier state.
    IPrintingForms* before = gPrintingForms.Installed();
    gPrintingForms.Install(forms);
    return before;
}

bool ArePrintingFormsInstalled() {
    return gPrintingForms.IsInstalled();
}

// The A range is tested first, so it wins once levelsB is large enough for the B range to reach
// 300. A codes run backwards: with levelsA 3, codes 300, 301 and 302 give entries 5, 4 and 3. B
// codes run forwards from 201. Code 200 itself fails the B test, which starts above it, and falls
// through to entry 1. The entry is not checked against a table here; the caller has to do that.
int32_t PrintingAreaEntry(int32_t code, int16_t levelsA, int16_t levelsB) {
    if (code > kAreaCodeLevelsA - 1 && code <= kAreaCodeLevelsA - 1 + levelsA)
        return levelsA - code + kEntryLevelsABase;
    if (code > kAreaCodeLevelsB && code <= kAreaCodeLevelsB + 1 + levelsB)
        return code - kEntryLevelsBBase;
    if (code == kAreaCodeDefault) return kEntryDefault;
    if (code == kAreaCodeFirst) return kEntryFirst;
    if (code == kAreaCodeSecond) return kEntrySecond;
    return -1;
}

void ExecutionStateCommand(CommandCall* call) {
    // 32 depends on the record buffer, not on the event, so it leaves before the event sets are
    // searched.
    if (call->commandNumber == kCommandFieldChanged) {
        MakeBooleanResult(call, FieldChanged(call));
        return;
    }
    const MethodContext* context = RunningContext();
    // Without a running method the event is 0, which none of the sets contains, so the answer is
    // false.
    const uint8_t event = context ? context->eventCode : 0;
    bool in = false;
    for (const EventSet& set : kEventSets)
        if (set.command == call->commandNumber)
            in = std::find(set.events.begin(), set.events.end(), event) != set.events.end();
    MakeBooleanResult(call, in);
}

void PrintingAreaValueCommand(CommandCall* call) {
    const MethodContext* context = RunningContext();
    PrintingAreaTable table;
    // The order matters: the forms are asked last, with a form context known to be non-null and an
    // event of printing, and the table is used only when they answer true.
    const bool printing = context && context->formContext &&
                          std::find(std::begin(kPrintingEvents), std::end(kPrintingEvents),
                                    context->eventCode) != std::end(kPrintingEvents) &&
                          gPrintingForms.Get().PrintingAreas(context->formContext, &table);
    int32_t value = -1;
    SetCommandOK(0);
    if (!printing) {
        RaiseRuntimeErrorAtLine(kErrorNotPrinting);
    } else {
        const int32_t entry =
            PrintingAreaEntry(NumberParameter(call, 1, 0), table.levelsA, table.levelsB);
        // An area code can map to an entry the table does not have: with a count of 5, code 201
        // maps to entry 13 and the command answers -1 with OK 0.
        if (entry >= 0 && entry < table.count && table.values) {
            // Stored values below -1 are raised to -1. Such an answer comes with OK 1, which tells
            // it apart from a code without an entry.
            value = std::max<int32_t>(table.values[entry], -1);
            SetCommandOK(1);
        }
    }
    StoreCommandOK();
    if (call->result) StoreNumberResult(*call->result, value);
}

void RelationSwitchesCommand(CommandCall* call) {
    const CommandParameters parameters = ParametersOf(call);
    // This command only reports the two switches; it changes neither them nor OK.
    SetParamBoolean(parameters, 1, StorageProcessServices().AllRelationsManyToOne());
    SetParamBoolean(parameters, 2, StorageProcessServices().AllRelationsOneToMany());
}

void ReadRelationOverridesCommand(CommandCall* call) {
    SetCommandOK(0);
    Handle d = nullptr;
    int16_t f = 0;
    RelationParameter(call, &d, &f);
    const DataFileContext* db = GetOpenDataFile();
    // Field 0 means that a table was passed. 919 accepts that, but overrides can be read for one
    // relation only.
    if (!d || f == 0) {
        RaiseRuntimeErrorAtLine(kErrorNoField);
    } else if (!db || !StartsRelation(d, f)) {
        RaiseRuntimeErrorAtLine(kErrorNoRelation);
    } else {
        // These stay as they are, the structure's setting, when the field has no info entry.
        int32_t manyToOne = 1, oneToMany = 1;
        if (IsStarParameter(call, 4)) {
            manyToOne = IsRelationAutoManyToOne(*db, d, f) ? kAnswerAutomatic : kAnswerManual;
            oneToMany = IsRelationAutoOneToMany(*db, d, f) ? kAnswerAutomatic : kAnswerManual;
        } else if (const FieldInfoEntry* e = GetFieldInfoEntry(GetTableFieldInfo(*db, d), f)) {
            // The stored override is one lower than the answer: 0 is reported as 1 and 2 as 3.
            manyToOne = e->fManyToOne + 1;
            oneToMany = e->fOneToMany + 1;
        }
        const CommandParameters parameters = ParametersOf(call);
        SetParamLong(parameters, 2, manyToOne);
        SetParamLong(parameters, 3, oneToMany);
        SetCommandOK(1);
    }
    StoreCommandOK();
}

void SetRelationOverridesCommand(CommandCall* call) {
    SetCommandOK(0);
    const int32_t manyToOne = NumberParameter(call, 2, 0);
    const int32_t oneToMany = NumberParameter(call, 3, 0);
    // The settings are checked before parameter 1 is looked at, so a setting of 4 raises 48 even
    // when the field is missing too. When both are 0 there is nothing to change: no error is
    // raised and OK stays 0.
    if (manyToOne < 0 || manyToOne > kHighestSetting || oneToMany < 0 ||
        oneToMany > kHighestSetting) {
        RaiseRuntimeErrorAtLine(kErrorSettingOutOfRange);
    } else if (manyToOne != 0 || oneToMany != 0) {
        Handle d = nullptr;
        int16_t f = 0;
        RelationParameter(call, &d, &f);
        const DataFileContext* db = GetOpenDataFile();
        Handle info = d && db ? GetTableFieldInfo(*db, d) : nullptr;
        const auto m = static_cast<int16_t>(manyToOne), o = static_cast<int16_t>(oneToMany);
        if (!d) {
            RaiseRuntimeErrorAtLine(kErrorNoField);
        } else if (f != 0) {
            // A field number changes that one relation and can fail when the field has none; field
            // 0 takes the branch for the whole table.
            if (SetFieldRelationOverrides(info, f, m, o))
                SetCommandOK(1);
            else
                RaiseRuntimeErrorAtLine(kErrorNoRelation);
        } else {
            SetTableRelationOverrides(info, m, o);
            SetCommandOK(1);
        }
    }
    StoreCommandOK();
}
