// The newer generation's exchange with the host: picture references (617 to 620), the
// pasteboard of a drag (621 to 624, 631), the variable a drag carries (635) and built-in
// commands run with the plug-in's variables (636).
//
// A pasteboard reads and writes the first item of its drag through the Drag Manager; its data
// kinds are four-character flavour types written as four code units ("TEXT"). Data goes out
// as a new handle the plug-in owns (622) and comes in as a pointer and a size (624).
#include <kzmac/Drag.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "language/CommandCall.h"
#include "language/ValueCells.h"
#include "pluginhost/NewerHostObjects.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/UnicodeSelectorHandlers.h"
#include "pluginhost/VariableConversion.h"

namespace {

// The item a pasteboard writes when its drag has none yet.
constexpr DragItemRef kFirstDragItem = 1;
constexpr int32_t kFlavorTypeUnits = 4;

void AnswerUnknownReference(UnicodeEngineBlock& block) {
    block.fBlock.fError = eER_CallNotImplemented;
}

// fUName as a flavour type: exactly four printable ASCII units.
bool FlavorTypeOfName(const UnicodeEngineBlock& block, FlavorType* type) {
    FlavorType t = 0;
    for (int32_t i = 0; i < kFlavorTypeUnits; ++i) {
        const PA_Unichar unit = block.fUName[i];
        if (unit < 0x20 || unit > 0x7E) return false;
        t = t << 8 | unit;
    }
    if (block.fUName[kFlavorTypeUnits] != 0) return false;
    *type = t;
    return true;
}

bool FirstItem(DragRef drag, DragItemRef* item) {
    uint16_t count = 0;
    if (CountDragItems(drag, &count) != noErr || count == 0) return false;
    return GetDragItemReferenceNumber(drag, 1, item) == noErr;
}

// The drag of the pasteboard in fRef1 and the flavour type in fUName; false, with fError set,
// for a pasteboard the host did not make (-1) or a kind that is no flavour type (paramErr).
bool PasteboardRequest(UnicodeEngineBlock& block, DragRef* drag, FlavorType* type) {
    *drag = newerhost::DragOfPasteboard(reinterpret_cast<intptr_t>(block.fRef1));
    if (!*drag) {
        AnswerUnknownReference(block);
        return false;
    }
    if (!FlavorTypeOfName(block, type)) {
        block.fBlock.fError = paramErr;
        return false;
    }
    return true;
}

} // namespace

void CreatePictureOp(UnicodeEngineBlock& block) {
    const intptr_t size = block.fBlock.fParam1;
    block.fPictureRef = nullptr;
    if (size < 0 || size > INT32_MAX - kPA_PictureInfoSize || (size > 0 && !block.fRef1)) {
        block.fBlock.fError = paramErr;
        return;
    }
    Handle picture = newerhost::MakePicture(block.fRef1, static_cast<int32_t>(size));
    if (!picture) {
        block.fBlock.fError = memFullErr;
        return;
    }
    block.fPictureRef = picture;
}

// The picture proper, without its trailer, as a new picture handle the plug-in owns; the
// system picture is the same on screen and on paper here.
void NativePictureOp(UnicodeEngineBlock& block) {
    EngineBlock& b = block.fBlock;
    Handle picture = newerhost::PictureOf(block.fPictureRef);
    if (!picture) {
        b.fHandle = nullptr;
        AnswerUnknownReference(block);
        return;
    }
    const Size size = std::max<Size>(GetHandleSize(picture) - kPA_PictureInfoSize, 0);
    Handle copy = NewHandle(size);
    if (!copy) {
        b.fHandle = nullptr;
        b.fError = memFullErr;
        return;
    }
    if (size > 0) std::memcpy(*copy, *picture, size_t(size));
    b.fHandle = reinterpret_cast<PA_Handle>(copy);
}

void DisposePictureOp(UnicodeEngineBlock& block) {
    if (!block.fPictureRef) return;
    if (!newerhost::FreePicture(block.fPictureRef)) AnswerUnknownReference(block);
}

void PasteboardHasDataOp(UnicodeEngineBlock& block) {
    DragRef drag;
    FlavorType type;
    if (!PasteboardRequest(block, &drag, &type)) return;
    DragItemRef item;
    FlavorFlags flags;
    block.fBlock.fParam2 =
        FirstItem(drag, &item) && GetFlavorFlags(drag, item, type, &flags) == noErr ? 1 : 0;
}

void PasteboardDataOp(UnicodeEngineBlock& block) {
    EngineBlock& b = block.fBlock;
    DragRef drag;
    FlavorType type;
    if (!PasteboardRequest(block, &drag, &type)) return;
    b.fHandle = nullptr;
    DragItemRef item;
    Size size = 0;
    if (!FirstItem(drag, &item)) {
        b.fError = badDragItemErr;
        return;
    }
    if (OSErr err = GetFlavorDataSize(drag, item, type, &size); err != noErr) {
        b.fError = err;
        return;
    }
    Handle data = NewHandle(size);
    if (!data) {
        b.fError = memFullErr;
        return;
    }
    if (OSErr err = GetFlavorData(drag, item, type, *data, &size, 0); err != noErr) {
        DisposeHandle(data);
        b.fError = err;
        return;
    }
    b.fHandle = reinterpret_cast<PA_Handle>(data);
}

void PasteboardDataSizeOp(UnicodeEngineBlock& block) {
    EngineBlock& b = block.fBlock;
    DragRef drag;
    FlavorType type;
    if (!PasteboardRequest(block, &drag, &type)) return;
    b.fParam2 = 0;
    DragItemRef item;
    Size size = 0;
    if (!FirstItem(drag, &item)) {
        b.fError = badDragItemErr;
        return;
    }
    if (OSErr err = GetFlavorDataSize(drag, item, type, &size); err != noErr) {
        b.fError = err;
        return;
    }
    b.fParam2 = size;
}

// fHandle points to fParam2 bytes; the drag's answer is the error word (0: stored).
void SetPasteboardDataOp(UnicodeEngineBlock& block) {
    EngineBlock& b = block.fBlock;
    DragRef drag;
    FlavorType type;
    if (!PasteboardRequest(block, &drag, &type)) return;
    const intptr_t size = b.fParam2;
    if (size < 0 || size > INT32_MAX || (size > 0 && !b.fHandle)) {
        b.fError = paramErr;
        return;
    }
    DragItemRef item = kFirstDragItem;
    FirstItem(drag, &item);
    b.fError = AddDragItemFlavor(drag, item, type, b.fHandle, static_cast<Size>(size), 0);
}

void DragPasteboardOp(UnicodeEngineBlock& block) {
    const intptr_t context = reinterpret_cast<intptr_t>(block.fRef1);
    if (!newerhost::DragOfContext(context)) {
        AnswerUnknownReference(block);
        return;
    }
    const int32_t pasteboard = newerhost::PasteboardOfContext(context);
    if (pasteboard == 0) {
        block.fBlock.fError = memFullErr;
        return;
    }
    block.fRef2 = reinterpret_cast<void*>(intptr_t{pasteboard});
}

// The variable the drag description at fRef1 names, written at fHandle by the older block's
// variable service; its array element in fParam1.
void DragVariableOp(UnicodeEngineBlock& block) {
    EngineBlock& b = block.fBlock;
    if (!block.fRef1 || !b.fHandle) {
        b.fError = paramErr;
        return;
    }
    PA_DragAndDropInfo info;
    std::memcpy(&info, block.fRef1, sizeof info);
    const uint8_t length = std::min<uint8_t>(info.fVariableName[0], sizeof info.fVariableName - 1);
    b.fName[0] = length;
    std::memcpy(b.fName + 1, info.fVariableName + 1, length);
    if (info.fInterProcess)
        GetInterprocessVariableOp(b, VariableForm::kNewer);
    else
        GetVariableByNameOp(b, VariableForm::kNewer);
    b.fParam1 = info.fFromArrayIndice;
}

namespace {

// A variable whose filler byte is set is an operator or a table or field, laid out as the
// command call's 88-byte records (kind, 1, then the operator code or the field and table);
// any other crosses as a value cell.
struct CommandCells {
    std::vector<ValueCell> cells;
    std::vector<std::array<uint8_t, kReferenceParameterSize>> references;
    ~CommandCells() {
        for (ValueCell& cell : cells)
            DisposeConvertedElements(cell);
    }
};

} // namespace

// Built-in command fParam1 with the fParam2 variables whose addresses the array at fRef1 holds,
// each crossing as a value; the result written into the variable at fRef2.
void ExecuteCommandOp(UnicodeEngineBlock& block) {
    EngineBlock& b = block.fBlock;
    const intptr_t command = b.fParam1;
    const intptr_t count = b.fParam2;
    auto* const* variables = static_cast<PA_Variable* const*>(block.fRef1);
    auto* result = static_cast<PA_Variable*>(block.fRef2);
    if (command < kFirstLanguageCommand || command > kLastLanguageCommand || count < 0 ||
        count > kMaxCommandParameters || !result || (count > 0 && !variables)) {
        b.fError = eER_CallNotImplemented;
        return;
    }
    for (intptr_t i = 0; i < count; ++i)
        if (!variables[i]) {
            b.fError = paramErr;
            return;
        }
    CommandCells parameters;
    parameters.cells.resize(size_t(count));
    parameters.references.resize(size_t(count));
    std::vector<void*> records(static_cast<size_t>(count));
    for (intptr_t i = 0; i < count; ++i) {
        const PA_Variable& variable = *variables[i];
        if (variable.fFiller != 0) {
            auto& record = parameters.references[size_t(i)];
            std::memcpy(record.data(), &variable, record.size());
            record[kParameterFlagAt] = 1;
            records[size_t(i)] = record.data();
            continue;
        }
        ValueCell& cell = parameters.cells[size_t(i)];
        if (VariableToCell(variable, cell) != noErr) {
            b.fError = memFullErr;
            return;
        }
        records[size_t(i)] = &cell;
    }
    ValueCell answer{};
    answer.fType = ValueKind::kUndefined;
    RunBuiltinCommandFor(static_cast<int16_t>(command), records.data(), static_cast<int16_t>(count),
                         &answer);
    PA_Variable out{};
    if (CellToVariable(answer, out) != noErr) {
        DisposeValue(answer);
        b.fError = memFullErr;
        out = PA_Variable{};
        out.fType = eVK_Undefined;
    } else {
        DisposeConvertedElements(answer);
    }
    std::memcpy(result, &out, sizeof out);
}
