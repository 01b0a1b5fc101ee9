// The commands that read the running method's state and set how relations behave for the
// running process:
//   29 to 31, 112, 113, 191, 328, 346 and 347 whether the method runs for one of the form events
//       of the command (29: 1, 8 or 9; 30: 2, 4, 8, 9, 13 to 15, 18 to 20, 22, 23, 25 or 26;
//       31: 3; 112: 5; 113: 6; 191: 7; 328: 10; 346: 11; 347: 12);
//   32  whether a field's change bit is set in its table's current record (false without one);
//   708 the value of a printing area of the form being printed (sets OK);
//   899 the process's two switches that make every relation automatic, one per direction;
//   920 a relation's overrides (1 the structure's setting, 2 manual, 3 automatic) or, with `*`,
//       its directions in effect (2 manual, 3 automatic) (sets OK);
//   919 sets the overrides of one relation or of every relation of a table (0 leaves a
//       direction, 1 the structure's setting, 2 manual, 3 automatic) (sets OK).
//
// 708 reads the printing context's table of area values through the entry an area code maps
// to: 0 entry 2, 100 entry 0, 200 entry 1, 201 to 201 + B entry code - 188, 300 to 299 + A
// entry A - code + 302 (which wins when both apply). An entry outside the context's table, or a
// code with no entry, gives -1 and OK 0 without an error; outside printing (events 5, 6, 7 and
// 23 of a printing context) 71, OK 0 and -1.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kCommandFieldChanged = 32;

// The runtime errors of these commands.
constexpr int16_t kErrorNoField = 2;
constexpr int16_t kErrorNoRelation = 16;
constexpr int16_t kErrorSettingOutOfRange = 48;
constexpr int16_t kErrorNotPrinting = 71;

// The area values a form being printed keeps: the two level counts and a table of values, one
// per area. The form printing code installs what answers them for its printing contexts.
struct PrintingAreaTable {
    int16_t levelsA = 0;
    int16_t levelsB = 0;
    const int16_t* values = nullptr;
    int32_t count = 0;
};
class IPrintingForms {
public:
    // Whether the form context is one being printed, and its table then. Default: none is.
    virtual bool PrintingAreas(void* formContext, PrintingAreaTable* out);

protected:
    ~IPrintingForms() = default;
};
// Null: no form context is one being printed. Answers what was installed before; what is
// installed must outlive its installation.
IPrintingForms* SetPrintingForms(IPrintingForms* forms);
bool ArePrintingFormsInstalled();

// The entry an area code maps to with the level counts; -1 for none.
int32_t PrintingAreaEntry(int32_t code, int16_t levelsA, int16_t levelsB);

// 29 to 32 and the event tests, chosen by the call's number.
void ExecutionStateCommand(CommandCall* call);
void PrintingAreaValueCommand(CommandCall* call);
void RelationSwitchesCommand(CommandCall* call);
void ReadRelationOverridesCommand(CommandCall* call);
void SetRelationOverridesCommand(CommandCall* call);
