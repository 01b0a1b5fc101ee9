#include "commands/ClipboardCommands.h"

#include <kzmac/MacMemory.h>

#include <cstring>
#include <optional>
#include <vector>

#include "commands/BlobParameters.h"
#include "commands/TextCells.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "toolbox/system/VClipScrap.h"

namespace {

using K = ValueKind;

// Puts the first `size` bytes of the handle under the kind, locked meanwhile.
OSStatus PutHandleBytes(Handle h, int32_t size, FourCharCode kind) {
    const SignedByte state = HGetState(h);
    HLock(h);
    const OSStatus err = PutClipboardFlavor(size, kind, *h);
    HSetState(h, state);
    return err;
}

// A new empty handle filled with the clipboard's data of the kind; the answer of
// GetClipboardFlavorData (the size, or the error after which the handle is empty).
int32_t ReadKind(FourCharCode kind, Handle* out) {
    *out = NewHandle(0);
    if (!*out) return memFullErr;
    return GetClipboardFlavorData(*out, kind);
}

// Stores what was read into parameter n as a BLOB or picture. A parameter that cannot take it
// raises its error, and then nothing was read: OK goes back to 0.
void StoreRead(const CommandCall* call, int16_t n, Handle data, ValueKind kind) {
    const bool errorBefore = gLanguageRuntimeError != 0;
    SetParamPictureOrBlob(ParametersOf(call), n, data, kind);
    if (!errorBefore && gLanguageRuntimeError != 0) SetCommandOK(0);
}

} // namespace

void ClipboardDataSizeCommand(CommandCall* call) {
    if (!call->result) return;
    const std::optional<FourCharCode> kind = FourCharParameter(call, 1);
    StoreLongResult(*call->result, kind ? ClipboardGetFlavorSize(*kind) : 0);
}

void ReadClipboardDataCommand(CommandCall* call) {
    SetCommandOK(0);
    Handle data = nullptr;
    if (const std::optional<FourCharCode> kind = FourCharParameter(call, 1)) {
        if (ReadKind(*kind, &data) >= 0) SetCommandOK(1);
    } else {
        data = NewHandle(0);
    }
    StoreRead(call, 2, data, K::kBlob);
    StoreCommandOK();
}

void PutClipboardDataCommand(CommandCall* call) {
    SetCommandOK(0);
    const std::optional<FourCharCode> kind = FourCharParameter(call, 1);
    // The BLOB is read before the clipboard is touched: a parameter without one empties nothing.
    const BlobParameter blob = kind ? GetBlobParameter(call, 2) : BlobParameter{};
    if (blob.handle) {
        if (ClipboardHasFlavor(*kind)) ClearClipboard();
        if (PutHandleBytes(blob.handle, GetHandleSize(blob.handle), *kind) == noErr)
            SetCommandOK(1);
    }
    StoreCommandOK();
}

void PutClipboardPictureCommand(CommandCall* call) {
    SetCommandOK(0);
    ClearClipboard();
    ValueCell cell{};
    Handle picture = GetParamPictureOrBlob(ParametersOf(call), 1, K::kPicture, &cell);
    const int32_t size = picture ? GetHandleSize(picture) - kPictureValueTrailer : 0;
    if (size > 0 && PutHandleBytes(picture, size, kFlavorPicture) == noErr) SetCommandOK(1);
    StoreCommandOK();
}

void ReadClipboardPictureCommand(CommandCall* call) {
    SetCommandOK(0);
    Handle picture = nullptr;
    const int32_t size = ReadKind(kFlavorPicture, &picture);
    if (picture && size > 0) {
        SetHandleSize(picture, size + kPictureValueTrailer);
        if (MemError() == noErr) {
            std::memset(*picture + size, 0, kPictureValueTrailer);
            SetCommandOK(1);
        } else {
            // Without its trailer the data would pass for a picture one trailer shorter.
            SetHandleSize(picture, 0);
        }
    }
    StoreRead(call, 1, picture, K::kPicture);
    StoreCommandOK();
}

void PutClipboardTextCommand(CommandCall* call) {
    SetCommandOK(0);
    ClearClipboard();
    const ValueCell* cell = ValueParameter(call, 1);
    if (cell && IsTextCell(*cell)) {
        const std::vector<uint8_t> bytes = TextBytesOf(*cell);
        Handle text = NewHandle(static_cast<Size>(bytes.size()));
        if (text) {
            if (!bytes.empty()) std::memcpy(*text, bytes.data(), bytes.size());
            if (PutHandleBytes(text, static_cast<int32_t>(bytes.size()), kFlavorMacText) == noErr)
                SetCommandOK(1);
            DisposeHandle(text);
        }
    }
    StoreCommandOK();
}

void ClipboardTextCommand(CommandCall* call) {
    SetCommandOK(0);
    Handle text = nullptr;
    const int32_t size = ReadKind(kFlavorMacText, &text);
    if (text) {
        if (size <= 0 || size > kClipboardTextMax)
            SetHandleSize(text, 0);
        else
            SetCommandOK(1);
    }
    StoreTextInResultCell(ParametersOf(call), text);
    if (text) DisposeHandle(text);
    StoreCommandOK();
}
