// What the core asks of the engine bridge, which sits above it: the engine's real formatting
// and the century of two-digit years. The UI framework installs its bridge; until then the
// language's real text and today's century serve.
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

protected:
    ~IEngineServices() = default;
};

// Null uninstalls. The services must outlive every call made while they are installed.
void SetEngineServices(IEngineServices* services);
IEngineServices* GetEngineServices();
