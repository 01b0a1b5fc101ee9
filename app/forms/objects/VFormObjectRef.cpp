/*
 * Turns method tokens, fields and variable names into pointers, and wraps a pointer, a name or
 * both in a counted reference for comparing form objects. Tokens and fields meet in
 * VKzPointerFromToken, which fills a zeroed block and hands it to the pointer; the two factory
 * functions supply a block directly. A reference owns its pointer and deletes it in its
 * destructor. Allocation may yield null, so a factory releases its half-built reference and
 * returns null, while the constructor just leaves the pointer null.
 */
#include "forms/objects/VFormObjectRef.h"

#include <cstring>

#include "language/FieldTokens.h"

namespace {

constexpr uint8_t kVariableScopeByteInterprocess = 2;
constexpr int32_t kBlockIndexesAt = 8;
constexpr int32_t kOwnerWordNone = -1;

// Clears all of out first, so no old bytes remain behind a shorter name; name must therefore not
// lie inside out. A length byte of 40 is stored as 31 and the last nine characters are dropped.
void CopyNameCut(const uint8_t* name, uint8_t out[kFormRecordNameSize]) {
    std::memset(out, 0, kFormRecordNameSize);
    if (!name) return;
    const uint8_t length = name[0] > kFormRecordNameMax ? uint8_t(kFormRecordNameMax) : name[0];
    out[0] = length;
    std::memcpy(out + 1, name + 1, length);
}

// Reads a big-endian number byte by byte, whatever the machine's byte order or the alignment: 0x01
// 0x02 gives 258, 0xFF 0xFE gives -2.
int16_t LoadS16(const uint8_t* p) {
    return static_cast<int16_t>(uint16_t(p[0]) << 8 | p[1]);
}

void MakeNull(VKzPointer* pointer) {
    pointer->ClearBlock();
    pointer->SetNull(true, kCurrentElement);
}

} // namespace

void VKzPointerFromToken(VKzPointer* pointer, const MethodToken* token) {
    if (!pointer) return;
    // The pointer is made null before anything is examined, so every early return below leaves a
    // valid null pointer.
    MakeNull(pointer);
    if (!token) return;
    PointerBlock block;
    std::memset(&block, 0, sizeof block);
    const uint8_t kind = TokenKindOf(*token);
    if (kind == kTokenField) {
        const int16_t count = FieldTokenPathLength(*token);
        // The token record holds up to 40 indexes; the block only has room for 17.
        if (count < 0 || count > kPointerBlockIndexRoom) return;
        block.fClass = kPointerClassTableOrField;
        block.uValue.fTableField.fField = FieldTokenField(*token);
        block.uValue.fTableField.fTable = FieldTokenTable(*token);
        block.uValue.fTableField.fNbSubTables = count;
        auto* bytes = reinterpret_cast<uint8_t*>(&block);
        // The token's indexes are big-endian and are stored in the machine's own order. With 17
        // indexes the last one fills bytes 40 and 41, the end of the 42-byte block.
        for (int32_t i = 0; i < count; ++i) {
            const int16_t index = LoadS16(token->bytes + kTokenPathAt + 2 * i);
            std::memcpy(bytes + kBlockIndexesAt + 2 * i, &index, sizeof index);
        }
    } else if (kind == kTokenProcessVariable) {
        block.fClass = kPointerClassVariable;
        block.fScope = token->bytes[1] == kVariableScopeByteInterprocess ? 2 : 1;
        CopyNameCut(TokenName(*token), block.uValue.fVariable.fName);
        block.uValue.fVariable.fIndice = kOwnerWordNone;
    } else {
        return;
    }
    pointer->VPointerFromBlock(block);
}

// Goes by way of a token, so field blocks are laid out in VKzPointerFromToken alone.
void VKzPointerFromField(VKzPointer* pointer, const StructureNames* names, Handle fieldList,
                         int16_t field) {
    if (!pointer) return;
    MethodToken token;
    std::memset(&token, 0, sizeof token);
    MakeFieldToken(names, fieldList, field, &token);
    // An empty sub-table path: the field of the list's own table.
    MakeFieldTokenValue(token, FieldTokenField(token), FieldTokenTable(token), 0, nullptr);
    VKzPointerFromToken(pointer, &token);
}

VFormObjectRef::VFormObjectRef(const MethodToken* token, ConstStr255Param name) {
    if (token) {
        fPointer = new VKzPointer;
        // An allocation that fails leaves a reference with neither name nor pointer, which both
        // kind tests below answer with false.
        if (fPointer) VKzPointerFromToken(fPointer, token);
    } else {
        CopyNameCut(name, fName);
    }
}

VFormObjectRef::~VFormObjectRef() {
    delete fPointer;
}

void VFormObjectRef::GetName(uint8_t out[kFormRecordNameSize]) const {
    std::memcpy(out, fName, kFormRecordNameSize);
}

bool VFormObjectRef::IsFieldPointer() const {
    return fPointer && fPointer->GetPointerKind() == kPointerKindField;
}

bool VFormObjectRef::IsVariablePointer() const {
    return fPointer && fPointer->GetPointerKind() == kPointerKindVariable;
}

VFormObjectRef* VFormObjectRefOfRecordSource(FormRecordHandle record, const PointerBlock& source) {
    if (!record || !*record) return nullptr;
    auto* reference = new VFormObjectRef(nullptr, nullptr);
    if (!reference) return nullptr;
    CopyNameCut((*record)->name, reference->fName);
    reference->fPointer = new VKzPointer;
    if (!reference->fPointer) {
        // The count starts at 1, so this one Release gives up the only hold on the reference.
        reference->Release();
        return nullptr;
    }
    reference->fPointer->VPointerFromBlock(source);
    return reference;
}

// The reference's own name stays empty, so HasName is false and only the pointer designates the
// variable.
VFormObjectRef* VFormObjectRefByVariable(ConstStr255Param name, bool interprocess) {
    auto* reference = new VFormObjectRef(nullptr, nullptr);
    if (!reference) return nullptr;
    reference->fPointer = new VKzPointer;
    if (!reference->fPointer) {
        reference->Release();
        return nullptr;
    }
    PointerBlock block;
    std::memset(&block, 0, sizeof block);
    block.fClass = kPointerClassVariable;
    block.fScope = interprocess ? 2 : 1;
    CopyNameCut(name, block.uValue.fVariable.fName);
    block.uValue.fVariable.fIndice = kOwnerWordNone;
    reference->fPointer->VPointerFromBlock(block);
    return reference;
}
