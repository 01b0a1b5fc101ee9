// The built-in commands as the language reaches them. The command layer above installs its
// dispatcher here at start-up (commands/CommandState.h) and removes it at the end; the language
// never names that layer.
//
// Calling order: store the command number in gCurrentCommandNumber and the result cell in
// gCommandResultCell (language/ProcessLanguageGlobals.h), make the parameter array, call
// ExecuteBuiltinCommand, read the result and the language's last error, then free the
// parameters.
#pragma once

#include <cstdint>

class ILanguageCommands {
public:
    // Runs the command numbered by gCurrentCommandNumber with `count` parameters, each a
    // parameter record as language/CommandCall.h lays them out (a value cell, an 88-byte
    // reference, method parameter or operator record, or a rest-of-the-line group of three
    // slots). Default, while no dispatcher is installed: no command runs,
    // the result cell keeps what the caller preset and nothing else changes.
    virtual void ExecuteBuiltinCommand(void* const* parameters, int16_t count);

protected:
    ~ILanguageCommands() = default;
};

// Null puts the default back. The object stays the caller's and must outlive its installation.
void SetLanguageCommands(ILanguageCommands* commands);
// The installed dispatcher, or the default; never null.
ILanguageCommands& LanguageCommands();
