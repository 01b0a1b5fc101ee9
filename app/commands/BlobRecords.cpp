/*
 * Turns a variable or a list into a tagged record inside a BLOB and back again, one function for
 * each command number. Writers build the whole record in a stream of its own before they touch the
 * BLOB; readers open a stream on the BLOB at the offset and check the tag before they decode. OK
 * is cleared first and set only after success, then copied to the OK variable at the end. An
 * offset variable moves past the record only when the command succeeds, so a failed command can be
 * repeated from the same place.
 */
#include "commands/BlobRecords.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "commands/BlobBytes.h"
#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "dbfiles/ValueStream.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/VariableRefs.h"
#include "shell/globals/MemoryHelpers.h"

namespace {

using K = ValueKind;

// The kinds the value stream has a layout for.
bool HasStoredLayout(K kind) {
    // A kind listed here is passed on to ValueStreamWriteValue; any other makes
    // WriteVariableRecord fail before the BLOB is touched.
    switch (kind) {
    case K::kReal:
    case K::kText:
    case K::kDate:
    case K::kBoolean:
    case K::kLongint:
    case K::kPicture:
    case K::kTime:
    case K::kArrayReal:
    case K::kArrayInteger:
    case K::kArrayLongint:
    case K::kArrayDate:
    case K::kArrayText:
    case K::kArrayPicture:
    case K::kArrayString:
    case K::kArrayBoolean:
    case K::kString:
    case K::kBlob:
        return true;
    default:
        return false;
    }
}

// The variable parameter n names, as a reference; false (error 30 raised) for anything else.
bool VariableOf(const CommandCall* call, int16_t n, VariableRef* ref) {
    const ParsedParameter p =
        HasParameter(call, n) ? ReadParameterRecord(call->parameters[n - 1]) : ParsedParameter{};
    if (p.kind != kParameterVariable) {
        RaiseRuntimeErrorAtLine(kErrorNotAVariable);
        return false;
    }
    *ref = MakeVariableRef(p.name, p.element, p.scope, p.frame);
    return true;
}

// Where 532 writes: the start, and whether the record replaces the BLOB or is appended.
struct RecordPlace {
    // Held in 64 bits so that adding a record's length cannot wrap: 2147483000 + 1000 gives
    // 2147484000, which SpliceRecord then refuses as past kBlobSizeMax.
    int64_t start = 0;
    bool replace = false;
    bool offsetVariable = false;
};

// The record (tag and value) in a stream of its own; the stream's error.
OSErr WriteVariableRecord(const ValueCell& value, ValueStream* stream) {
    // The caller owns the stream only when this function answers noErr. After a failed init there
    // is nothing it disposes, and after a later error it disposes the stream itself, so a caller
    // must not dispose it again.
    if (ValueStreamInit(stream, false, false) != noErr) return memFullErr;
    OSErr err = ValueStreamAppendLong(stream, static_cast<int32_t>(kBlobVariableTag));
    if (err == noErr)
        err =
            HasStoredLayout(value.fType) ? ValueStreamWriteValue(stream, value) : OSErr(memFullErr);
    if (err != noErr) (void)ValueStreamDispose(stream);
    return err;
}

// Puts the record's bytes into the BLOB at the place: the BLOB is changed only once it has
// room for them.
OSErr SpliceRecord(BlobParameter& blob, bool made, const RecordPlace& place, const void* bytes,
                   int32_t length) {
    const int64_t size = made ? 0 : GetHandleSize(blob.handle);
    const int64_t end = place.start + length;
    if (end > kBlobSizeMax) return memFullErr;
    // Writing inside a BLOB never shortens it. With 100 bytes, a 20-byte record at 10 ends at 30
    // and the size stays 100; at 90 it ends at 110 and the BLOB grows to 110. Replacing a BLOB
    // takes the record's length alone, even when that is shorter.
    const int64_t newSize = place.replace ? length : std::max(size, end);
    const OSErr err = SetHandleSizeChecked(blob.handle, static_cast<Size>(newSize));
    if (err != noErr) return err;
    // The handle is dereferenced only after the resize, because resizing may move the block and
    // leave an earlier pointer stale.
    std::memcpy(*blob.handle + place.start, bytes, static_cast<size_t>(length));
    return noErr;
}

void VariableToBlob(CommandCall* call) {
    SetCommandOK(0);
    gLastError = noErr;
    VariableRef ref;
    if (!VariableOf(call, 1, &ref)) return;
    BlobParameter blob = GetBlobParameter(call, 2);
    // Without a handle the size counts as 0, so 0 is the only offset accepted, and the new handle
    // is made only once the record exists.
    const bool made = !blob.handle;
    const int64_t size = made ? 0 : GetHandleSize(blob.handle);
    RecordPlace place;
    OSErr err = noErr;
    if (!HasParameter(call, 3)) {
        place.replace = true;
    } else if (IsStarParameter(call, 3)) {
        place.start = size;
    } else {
        // A variable that holds no number starts at 0.
        int32_t at = 0;
        (void)GetParamVariableLong(ParametersOf(call), 3, &at);
        place.start = at;
        place.offsetVariable = true;
        // An offset equal to the size is allowed and appends; one byte further is refused, so no
        // gap can arise in front of a record.
        if (at < 0 || at > size) err = kBlobOffsetOutside;
    }
    ValueStream stream;
    if (err == noErr) {
        // The value is fetched and released around the writing alone; from here on only the stream
        // holds the record.
        ValueCell value{};
        GetVariableThroughRef(ref, &value);
        err = WriteVariableRecord(value, &stream);
        ReleaseRefValue(ref, &value);
    }
    if (err == noErr) {
        const int32_t length = ValueStreamSize(&stream);
        if (made && !(blob.handle = NewHandleChecked(0))) err = memFullErr;
        // The record's bytes stay where they are while the BLOB grows.
        HLock(stream.handle);
        if (err == noErr)
            err = SpliceRecord(blob, made, place, ValueStreamLockData(&stream), length);
        HUnlock(stream.handle);
        (void)ValueStreamDispose(&stream);
        if (err == noErr) {
            StoreBlobParameter(call, 2, blob, made);
            // The sum fits a long because SpliceRecord has already refused an end past
            // kBlobSizeMax.
            if (place.offsetVariable)
                SetParamLong(ParametersOf(call), 3, static_cast<int32_t>(place.start + length));
            SetCommandOK(1);
        } else if (made && blob.handle) {
            // A made handle belongs to no parameter until it is stored, so a failure must dispose
            // it here. A handle that came from the parameter still belongs to it and is left
            // alone.
            DisposeHandle(blob.handle);
        }
    }
    if (err != noErr) {
        gLastError = err;
        CommandDialogs().ErrorAlertOS(kBlobWriteAlert, err);
    }
    StoreCommandOK();
}

// Opens a reader at the BLOB's offset and reads the tag: whether it is one of the two orders of
// `tag` (the stream then reads in the record's order). A read past the end is *error.
bool OpenTaggedRecord(Handle handle, int32_t offset, uint32_t tag, uint32_t swappedTag,
                      ValueStream* stream, OSErr* error) {
    // The tag is read unswapped first, since it alone tells the order of the rest. A record from a
    // host of the same order reads as 0x424C5652 for a variable; one from the opposite order reads
    // as 0x52564C42 and turns swapping on. A foreign tag answers false with *error at noErr, so
    // callers can tell it from a failed read.
    ValueStreamOpenReaderAt(stream, false, handle, offset);
    OSErr err = noErr;
    const auto found = static_cast<uint32_t>(ValueStreamReadLong(stream, &err));
    *error = err;
    if (err != noErr) return false;
    if (found == swappedTag) ValueStreamSetSwap(stream, true);
    return found == tag || found == swappedTag;
}

void BlobToVariable(CommandCall* call) {
    SetCommandOK(0);
    BlobParameter blob = GetBlobParameter(call, 1);
    int32_t offset = 0;
    const bool hasVariable = HasParameter(call, 3);
    if (hasVariable && !GetParamVariableLong(ParametersOf(call), 3, &offset)) offset = 0;
    VariableRef ref;
    // The BLOB is tested first: with an empty one the command ends with OK at 0, and error 30 is
    // not raised even if parameter 2 is no variable.
    if (!blob.handle || !VariableOf(call, 2, &ref)) return StoreCommandOK();
    ValueStream stream;
    OSErr err = noErr;
    if (OpenTaggedRecord(blob.handle, offset, kBlobVariableTag, kBlobVariableTagSwapped, &stream,
                         &err)) {
        ValueCell value{};
        err = ValueStreamReadValue(&stream, value);
        if (err == noErr) {
            // A value the variable cannot take raises the mismatch error, while OK stays 0 and the
            // offset stays at this record. The decoded cell is freed on either outcome.
            if (!AssignThroughRef(ref, value, true)) {
                RaiseRuntimeErrorAtLine(kErrorArrayTypeMismatch);
            } else {
                SetCommandOK(1);
                if (hasVariable) SetParamLong(ParametersOf(call), 3, ValueStreamPosition(&stream));
            }
            ValueStreamFreeCell(value);
        }
    }
    StoreCommandOK();
    // Set last: storing OK leaves the memory calls' result.
    if (err != noErr) gLastError = err;
}

void ListToBlob(CommandCall* call) {
    SetCommandOK(0);
    const int32_t list = NumberParameter(call, 1, 0);
    if (!CommandDialogs().IsListReference(list)) return StoreCommandOK();
    ValueStream stream;
    if (ValueStreamInit(&stream, false, false) != noErr) return StoreCommandOK();
    OSErr err = ValueStreamAppendLong(&stream, static_cast<int32_t>(kBlobListTag));
    if (err == noErr) err = CommandDialogs().WriteListRecord(list, &stream);
    if (err == noErr) {
        HLock(stream.handle);
        // This call sets OK, shows its own error and copies OK into the variable, which is why
        // only the other branch calls StoreCommandOK. The stream stays locked meanwhile, because
        // the pointer into it must hold while the BLOB grows.
        WriteBytesToBlobParam(call, ValueStreamLockData(&stream), ValueStreamSize(&stream));
        HUnlock(stream.handle);
    } else {
        StoreCommandOK();
    }
    (void)ValueStreamDispose(&stream);
}

void BlobToList(CommandCall* call) {
    SetCommandOK(0);
    // Set before anything can fail, so each early return answers list 0.
    SetNumberResult(call, 0);
    BlobParameter blob = GetBlobParameter(call, 1);
    int32_t offset = 0;
    const bool hasVariable = HasParameter(call, 2);
    if (hasVariable && !GetParamVariableLong(ParametersOf(call), 2, &offset)) offset = 0;
    if (!blob.handle || offset < 0) return StoreCommandOK();
    ValueStream stream;
    OSErr err = noErr;
    int32_t list = 0;
    // The order matters: the list is read only after a matching tag, when the stream already has
    // the record's byte order.
    if (OpenTaggedRecord(blob.handle, offset, kBlobListTag, kBlobListTagSwapped, &stream, &err) &&
        CommandDialogs().ReadListRecord(&stream, &list) == noErr && list != 0) {
        if (hasVariable) SetParamLong(ParametersOf(call), 2, ValueStreamPosition(&stream));
        SetCommandOK(1);
        SetNumberResult(call, list);
    }
    StoreCommandOK();
}

} // namespace

void BlobRecordsCommand(CommandCall* call) {
    switch (call->commandNumber) {
    case kVariableToBlob:
        return VariableToBlob(call);
    case kBlobToVariable:
        return BlobToVariable(call);
    case kListToBlob:
        return ListToBlob(call);
    case kBlobToList:
        return BlobToList(call);
    default:
        return;
    }
}
