// A save completion: what finishes a save after the file has been written and closed.
#pragma once

#include <cstdint>

class VFileTranslator {
public:
    virtual ~VFileTranslator() = default;
    virtual int32_t GetKind() const = 0;
    virtual void SetFirstValue(int32_t value) = 0;
    virtual void SetSecondValue(int32_t value) = 0;
    // True when the save is complete.
    virtual bool CompleteSave() = 0;
    virtual void SetTranslateCopy(bool copy) = 0;
};
