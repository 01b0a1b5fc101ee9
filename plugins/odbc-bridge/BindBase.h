// One bound column, parameter or pointer attribute: a buffer and its lengths that ODBC reads and
// writes, and the host variable (with an optional indicator variable) copied to and from them
// around each ODBC call.
#pragma once

#include "VariantAbstract.h"

#include <memory>

class BindBase {
public:
    enum EBindType { kInput = 1, kOutput = 2, kInputOutput = 3 };

    // A new bind, or null after setting the plug-in error (no pointer, a bad pointer, an
    // undeclared variable, no memory).
    static std::unique_ptr<BindBase> NewBindBase(PA_Pointer value, int32_t countHint,
                                                 PA_Pointer indicator, EBindType type);
    ~BindBase();

    // Host to buffer (inputs, or every bind when forced); false when it failed. The indicator's
    // values become the lengths; a value's own length replaces each, except an indicator's NULL
    // or data-at-execution, which the call must see.
    bool UpdateBuffer(bool force);
    // Buffer to host (outputs and input-outputs); false when it failed.
    bool UpdateVar();
    void UpdateIndicator();
    // Zeroes the buffer's elements (count × stride).
    void Clean();
    // A new buffer of elements of that size; false (the old one kept) without memory.
    bool ResizeBuffer(int32_t elementSize);

    // Pointer attributes: ODBC reads and writes elements of its own width (2 for SQLUSMALLINT, 8
    // for SQLULEN) in a buffer of their own, converted from the value's elements after each copy
    // host to buffer and back to them before each copy buffer to host (8-byte values narrowed
    // with a range check). False (nothing changed) without memory.
    bool UseODBCElements(int32_t width);
    void* GetODBCBuffer() const { return fODBCBuffer; }
    // The octet-length slot of a descriptor record, living as long as the bind.
    SQLLEN* GetOctetLengthSlot() { return &fOctetLength; }

    SQLUSMALLINT GetSQLBindType() const;
    static SQLSMALLINT GetCType(SQLSMALLINT sqlType, const VariantAbstract& value);

    VariantAbstract& GetValue() { return *fValue; }
    void* GetBuffer() const { return fBuffer; }
    int64_t GetBufferSize() const { return fBufferSize; }
    SQLLEN* GetLengths() const { return fLengths; }
    int32_t GetCount() const { return fCount; }
    EBindType GetType() const { return fType; }

private:
    BindBase() = default;
    // The value's byte length held to what its buffer slot holds.
    SQLLEN HeldLength(int32_t element) const;
    void IndicatorToLengths();
    void ValueToODBC();
    void ODBCToValue();

    std::unique_ptr<VariantAbstract> fValue;
    std::unique_ptr<VariantAbstract> fIndicator;
    void* fBuffer = nullptr;
    int64_t fBufferSize = 0;
    SQLLEN* fLengths = nullptr;
    int32_t fCount = 0;
    EBindType fType = kInput;
    void* fODBCBuffer = nullptr;
    int32_t fODBCWidth = 0;
    SQLLEN fOctetLength = 0;
};
