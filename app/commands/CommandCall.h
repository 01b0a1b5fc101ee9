// The record every built-in command implementation receives, and the shape of an
// implementation. The dispatcher builds one record on its stack per command and passes it by
// pointer (commands/CommandDispatcher.h); it lives for that command only.
#pragma once

#include <cstdint>

struct ValueCell;

struct CommandCall {
    // The number being run (always positive here); one implementation often serves several.
    int16_t commandNumber;
    // Where the command writes its result; the caller presets its type (undefined when it
    // expects no particular type).
    ValueCell* result;
    // Left as it is by the dispatcher: implementations that resolve a field reference keep the
    // table descriptor, the record buffer and the field number here.
    uint32_t workTable;
    uint32_t workRecord;
    int16_t workField;
    // The method context current when the command was called (its running line, its form
    // context). Implementations use the process's current method context; the two that end by
    // making a method context current again take this one.
    void* methodContext;
    // Parameter i is element i - 1: a value cell or a reference record.
    void* const* parameters;
    int16_t parameterCount;
};

// A command implementation or an internal operation; what it answers is not used.
using CommandProc = void (*)(CommandCall* call);
