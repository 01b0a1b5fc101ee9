// A host variable (or field) that a bind reads and writes, known through a copy of the host
// pointer to it, with the ODBC types and sizes its kind maps to.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <KzPluginTypes.h>

#include <cstdint>

class VariantAbstract {
public:
    // Copies the pointer; kind and sizes come from the host's description of it.
    explicit VariantAbstract(PA_Pointer pointer);
    ~VariantAbstract();
    VariantAbstract(const VariantAbstract&) = delete;
    VariantAbstract& operator=(const VariantAbstract&) = delete;

    static int32_t LookUpTypeSize(PA_VariableKind kind);
    // The element size for the kind; a BLOB's is its current size, so the variable is asked.
    int32_t LookUpVarSize() const;
    static SQLSMALLINT MapToSQLDataType(PA_VariableKind kind);
    static SQLSMALLINT MapToCType(PA_VariableKind kind);

    // Host to buffer, elements 1 to min(count, array size) at the element stride (the C type's
    // own size for numbers, dates and booleans).
    void UpdateBuffer(void* buffer, int32_t count) const;
    // Buffer to host; arrays grow by count elements. A text is read up to its length held to the
    // slot: SQL_NULL_DATA gives an empty text, SQL_NO_TOTAL or no lengths the bytes up to the
    // terminator. False when nothing could be written.
    bool Update(const void* buffer, const SQLLEN* lengths, int32_t count);
    // The converted byte length of a text or text element, a BLOB's size, else 0.
    SQLLEN GetStrLen(int32_t element) const;

    PA_Pointer GetPointer() const { return fPointer; }
    PA_VariableKind GetKind() const { return fKind; }
    int32_t GetCount() const { return fCount; }
    int32_t GetTypeSize() const { return fTypeSize; }
    int32_t GetElementSize() const { return fElementSize; }
    int32_t GetStride() const { return fStride; }
    void SetStride(int32_t stride) { fStride = stride; }
    // The bytes between elements of a buffer of rows.
    int32_t GetRowStride() const;

private:
    void ElementToBuffer(const PA_Variable& array, int32_t i, char* slot) const;
    bool AppendElements(const void* buffer, const SQLLEN* lengths, int32_t count);
    bool AppendOlderTexts(PA_Variable& array, const void* buffer, const SQLLEN* lengths,
                          int32_t count);
    void CopyElement(const PA_Variable& from, PA_Variable& to, int32_t i) const;

    PA_Pointer fPointer = nullptr;
    PA_VariableKind fKind = eVK_Undefined;
    int32_t fCount = 0;
    int32_t fTypeSize = 0;
    int32_t fElementSize = 0;
    int32_t fStride = 0;
};
