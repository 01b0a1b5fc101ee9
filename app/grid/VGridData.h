// A column's data source: the cells of a list-box column come from one array variable of the
// language. VGridData is what the grid asks of any source; VGridVarData, the only concrete one,
// binds an array variable by scope and 32-byte reference and reaches it through GetVariable and
// SetVariable with no context.
//
// A row is an element index: element 0 exists in every array and is a valid cell; the visible
// rows are 1 to the element count. An array is only used as far as it is sound (its count within
// its handle, a string width of at least 2): a forged or short array reads as empty cells and
// takes no writes.
//
// "GVDT" chunk body (big-endian as written, read in both orders): the name as a form-chunk text
// (32-bit length n, then for n > 0 n + 1 UTF-16 units), the scope byte, the data kind byte (may
// be missing: data kind 1). Stream record: the tag "GVDT", the name's untagged string record,
// the scope byte, the data kind byte.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "grid/GridVariables.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/core/VValue.h"

struct IffContext;
struct PointerBlock;
class VStream;

constexpr uint32_t kGridVarDataTag = 0x47564454; // 'GVDT'
constexpr int32_t kGridScopeUnbound = 10;

// What a column holds (the array SyncVariable makes for an undefined variable).
enum class GridDataKind : uint8_t {
    Text = 0,
    String = 1, // the default: a string array of width 80
    OtherText = 2,
    Real = 3,
    Date = 4,
    Time = 5, // a long-integer array read as seconds
    Picture = 6,
    Boolean = 7,
    None = 255, // copied from a source that names no variable
};

class VGridData : public VObject {
public:
    virtual bool IsVariableSource() const = 0;
    virtual bool GetSourceFlag() const = 0;
    // A null value counts as an empty null value. False when nothing was stored (a row past
    // the array, no array of a storable type).
    virtual bool SetCell(int32_t row, const VValue* value) = 0;
    // A new value owned by the caller; never null.
    virtual VValue* GetCell(int32_t row) = 0;
    virtual bool InsertRows(int32_t position, int32_t count) = 0;
    virtual bool DeleteRows(int32_t position, int32_t count) = 0;
    virtual void CopyFrom(const VGridData* source) = 0;
    virtual int32_t GetRowCount() const = 0;
    virtual VValueKind GetValueKind() = 0;
    virtual int16_t GetTypeCode() = 0;
    virtual bool Refresh() = 0;
    virtual void SetCurrentRow(int32_t row, bool resync) = 0;
    virtual int32_t GetCurrentRow() = 0;
    virtual bool GetPointerRecord(PointerBlock& record) = 0;
    // Both answer the chunk layer's result (0 success).
    virtual int32_t WriteChunk(IffContext* writer) = 0;
    virtual int32_t ReadChunk(IffContext* reader) = 0;
};

class VGridVarObject {
public:
    virtual ~VGridVarObject() = default;
    virtual void SyncVariable() = 0;
    // reference: 32 bytes.
    virtual void BindVariable(const uint8_t* reference, int32_t scope) = 0;
};

class VGridVarData : public VGridData, public VGridVarObject {
public:
    VGridVarData();
    ~VGridVarData() override = default;
    VGridVarData(const VGridVarData&) = delete;
    VGridVarData& operator=(const VGridVarData&) = delete;

    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;

    bool IsVariableSource() const override { return true; }
    bool GetSourceFlag() const override { return false; }
    bool SetCell(int32_t row, const VValue* value) override;
    VValue* GetCell(int32_t row) override;
    bool InsertRows(int32_t position, int32_t count) override;
    bool DeleteRows(int32_t position, int32_t count) override;
    void CopyFrom(const VGridData* source) override;
    int32_t GetRowCount() const override { return fRowCount; }
    VValueKind GetValueKind() override;
    int16_t GetTypeCode() override;
    bool Refresh() override;
    void SetCurrentRow(int32_t row, bool resync) override;
    int32_t GetCurrentRow() override;
    bool GetPointerRecord(PointerBlock& record) override;
    int32_t WriteChunk(IffContext* writer) override;
    int32_t ReadChunk(IffContext* reader) override;

    void SyncVariable() override;
    void BindVariable(const uint8_t* reference, int32_t scope) override;

    // The name, with U+25CA in front for an interprocess variable.
    void GetDisplayName(VString& text) const;
    uint8_t GetDataKind() const { return fDataKind; }
    void SetDataKind(uint8_t kind) { fDataKind = kind; }
    // The name as written, without a scope prefix (cut to 31 characters).
    void SetVariableName(const VString& name) { fName.FromString(name); }
    const VString& GetVariableName() const { return fName; }
    int32_t GetScope() const { return fScope; }
    void SetScope(int32_t scope) { fScope = scope; }
    const uint8_t* GetReference() const { return fReference; }
    // Takes at most 32 bytes as the reference that reading and writing use (the rest cleared)
    // without touching the variable; the next Refresh reads it afresh.
    void SetReference(const uint8_t* bytes, int32_t length);
    // Makes the variable an empty array of the type (a value cell array kind) unless it is one.
    void EnsureArrayType(uint8_t type);

private:
    int32_t fRowCount = 0;
    int32_t fStamp = -1;
    VStr<31> fName;
    int32_t fScope = kGridScopeUnbound;
    uint8_t fDataKind = static_cast<uint8_t>(GridDataKind::String);
    uint8_t fReference[kGridVariableReferenceSize] = {};
};

// The work of InsertRows and DeleteRows on the variable that the 32-byte reference names.
bool InsertArrayElements(const uint8_t* reference, int32_t scope, int32_t position, int32_t count);
bool DeleteArrayElements(const uint8_t* reference, int32_t scope, int32_t position, int32_t count);
