// Root of the objects that save to and load from a record stream.
#pragma once

#include "toolbox/core/VObject.h"

#include <cstdint>

class RecordStream;

class VStreamableObject : public VObject {
public:
    // Both do nothing and answer 0 unless a class overrides them.
    virtual int32_t LoadFromRecordStream(RecordStream* stream, int32_t argument);
    virtual int32_t SaveToRecordStream(RecordStream* stream, int32_t argument);
};
