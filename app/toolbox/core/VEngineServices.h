// What the core asks of the engine bridge, which sits above it: the engine's real formatting,
// the century of two-digit years, times read from text and the names of variables. The UI
// framework puts its bridge's services in place at start-up (InstallEngineServices,
// ui/VEngine.h); until then the language's real text, today's century, a time of 0 and names
// compared byte for byte serve.
#pragma once

#include <cstdint>

class VString;

class IEngineServices {
public:
    // The engine's text of value in format (empty: the default text) into result.
    virtual void FormatReal(double value, const VString& format, VString& result) = 0;
    // The pivot of two-digit years (0 when none is set) and the century, as a count of
    // hundreds, of two-digit years at or above it.
    virtual void GetCenturyInfo(int32_t* pivot, int32_t* century) = 0;
    // The text evaluated as a time, in seconds; a text that is no time gives whatever the
    // engine answers. The default answers 0.
    virtual int32_t EvaluateTimeText(const VString& text);
    // True when the two length-byte names (at most 31 characters each), with their scope
    // codes, name the same variable. The default asks for equal scopes and equal bytes.
    virtual bool SameVariable(uint8_t scope1, const uint8_t* name1, uint8_t scope2,
                              const uint8_t* name2);

protected:
    ~IEngineServices() = default;
};

// Equal scope codes and equal length-byte names: the rule without an engine.
bool SameVariableBytes(uint8_t scope1, const uint8_t* name1, uint8_t scope2, const uint8_t* name2);

// Null uninstalls. The services must outlive every call made while they are installed.
void SetEngineServices(IEngineServices* services);
IEngineServices* GetEngineServices();
