/*
 * Sorts method tokens into colour classes, writes a class into text as a three-unit marker, and
 * keeps parsed tokens in an array that owns them. The array's elements are 32-bit references, not
 * pointers. AddToken therefore converts on the way in and TokenAt converts back, and DeleteAll
 * relies on TokenAt to reach the objects.
 */
#include "language/CTokenArray.h"

#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr int16_t kTokenArrayGrowStep = 16;

// The classes of the kinds that are not fields, constants or symbols.
constexpr struct {
    uint8_t kind;
    int32_t tokenClass;
} kKindClasses[] = {
    {kTokenProcessVariable, kColourVariable},
    {kTokenProjectMethod, kColourMethod},
    {kTokenCommand, kColourCommand},
    {kTokenRoutine, kColourRoutine},
    {kTokenUnresolved, kColourUnresolved},
    {kTokenComment, kColourComment},
    {kTokenLocalVariable, kColourLocal},
    {kTokenParameter, kColourParameter},
    {kTokenInterprocessVariable, kColourInterprocess},
    {kTokenNamedConstant, kColourConstant},
};

// Relies on the numeric order of the kind constants; whatever lies between kTokenEndCase and
// kTokenFor is left out.
bool IsFlowKind(uint8_t kind) {
    return (kind >= kTokenWhile && kind <= kTokenEndCase) ||
           (kind >= kTokenFor && kind <= kTokenUntil);
}

} // namespace

bool AppendClassMarker(TextBuffer& text, int32_t tokenClass) {
    // Adding 1 keeps a zero unit out of the text for class 0; class 2 is written as 1, 3, 1.
    const UniChar marker[kClassMarkerLength] = {kClassMarker, UniChar(tokenClass + 1),
                                                kClassMarker};
    return text.AppendUnits(kClassMarkerLength, marker);
}

int32_t TokenClassOf(const StructureNames* s, const MethodToken& token) {
    const uint8_t kind = TokenKindOf(token);
    if (kind == kTokenField) {
        const int16_t table = FieldTokenTable(token);
        if (table == 0) return kColourField;
        if (table < 0 || table > StructureTableCount(s)) return kColourBadField;
        const int16_t field = FieldTokenField(token);
        const int32_t count = DescriptorFieldCount(StructureTableDescriptor(s, table));
        // The upper bound is inclusive: with a count of 5, fields 0 to 5 pass and 6 gives
        // kColourBadField.
        return field >= 0 && field <= count ? kColourField : kColourBadField;
    }
    if (IsFlowKind(kind)) return kColourKeyword;
    for (const auto& k : kKindClasses)
        if (k.kind == kind) return k.tokenClass;
    return kColourPlain;
}

CToken::CToken(int32_t start, int32_t end, const TextBuffer& text, const MethodToken& token)
    : fStart(start), fEnd(end), fText(text), fToken(token) {}

CTokenArray::CTokenArray() : VPtrArray(kTokenArrayGrowStep, 0) {}

CTokenArray::~CTokenArray() {
    DeleteAll();
}

bool CTokenArray::AddToken(CToken* token) {
    if (!token) return false;
    const uint32_t ref = ToRef32(token);
    if (ref == 0 || Add(&ref) < 0) {
        delete token;
        return false;
    }
    return true;
}

CToken* CTokenArray::TokenAt(int32_t index) const {
    uint32_t ref = 0;
    if (!GetItem(index, &ref)) return nullptr;
    return FromRef32As<CToken>(ref);
}

void CTokenArray::DeleteAll() {
    // The references must still be in the array while TokenAt looks them up, so RemoveAll comes
    // last.
    for (int32_t i = GetCount() - 1; i >= 0; --i)
        delete TokenAt(i);
    RemoveAll();
}
