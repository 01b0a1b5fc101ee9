// The record of one file error and the ordered trail of such records that every file and
// every stream keeps beside the result codes its operations answer.
#pragma once

#include <cstdint>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/VArrayList.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VUniString.h"

class VFileError : public VObject {
public:
    VFileError() = default;
    VFileError(const VFileError&) = delete;
    VFileError& operator=(const VFileError&) = delete;

    void SetSystemError(int32_t number) { fSystemError = number; }
    void SetCode(int32_t code) { fCode = code; }
    // Copies the string's characters; false (detail unchanged) when they cannot be stored.
    bool SetDetail(const VString& detail);

    int32_t GetSystemError() const { return fSystemError; }
    int32_t GetCode() const { return fCode; }
    const VText& GetDetail() const { return fDetail; }
    const VText& GetMessage() const { return fMessage; }

private:
    friend class VFileErrorStack;

    VText fMessage;
    VText fDetail;
    int32_t fSystemError = 0;
    int32_t fCode = 0;
};

// Oldest first; entries are only ever added. The stack owns its records and frees them with
// itself. Construction and destruction are inline because every stream of the toolbox core
// embeds a stack and may ask its count.
class VFileErrorStack : public VObject {
public:
    VFileErrorStack() = default;
    ~VFileErrorStack() override {
        for (int32_t i = 1; i <= fRecords.GetCount(); ++i)
            delete FromRef32As<VFileError>(fRecords.GetItem(i));
    }
    VFileErrorStack(const VFileErrorStack&) = delete;
    VFileErrorStack& operator=(const VFileErrorStack&) = delete;

    int32_t GetCount() const { return fRecords.GetCount(); }
    // 1-based, oldest first; null outside 1..count.
    VFileError* GetAt(int32_t position) const;
    // Takes a record made with new. 0 when it was appended (the stack then owns it); otherwise
    // a nonzero code, and the record stays with the caller.
    int32_t Push(VFileError* record);
    // Appends an independent copy of the record; 0, or the memory manager's code.
    int32_t PushCopy(const VFileError& record);

private:
    // The records' 32-bit references, in push order.
    VArrayListOf<uint32_t> fRecords;
};
