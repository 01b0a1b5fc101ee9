// The progress window the engine's long operations show (index searches and walks, index
// building, relating selections), an interface the built-in dialogs install at start-up. The
// window nests: every open is matched by a close, and only the outermost pair opens and closes
// it. Setting a value yields to the other processes; the window's stop button marks the
// running process as stopped.
//
// Defaults, until the dialogs install theirs: no window; setting a value only yields
// (StorageProcessServices().YieldNow); nothing is ever stopped.
#pragma once

#include <cstdint>

class IStorageProgressServices {
public:
    // kind: the window's kind (0 for the simple window of a conversion); title: a length-byte
    // string or null.
    virtual void ProgressOpen(int16_t kind, const uint8_t* title);
    // maximum -1 leaves the maximum as it is.
    virtual void ProgressSetValue(int32_t value, int32_t maximum);
    virtual void ProgressSetText(const uint8_t* text);
    virtual bool ProgressIsStopped();
    virtual void ProgressClose();

protected:
    ~IStorageProgressServices() = default;
};

// Null puts the defaults back. The services must outlive every call made while installed.
void SetStorageProgressServices(IStorageProgressServices* services);
// The installed services, or the defaults; never null.
IStorageProgressServices& StorageProgressServices();
