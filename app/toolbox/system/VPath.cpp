/*
 * Converts item names, file kinds and system errors between Mac and toolbox forms, copies bytes
 * between streams, and supplies the base behaviour of paths. IsOtherKind and GetState rely on the
 * virtual Exists to settle fState, so an override that sets the state there serves them too; the
 * base one answers false and leaves it alone. The path text and the optional extension are stored
 * apart, and each path owns its extension.
 */
#include "toolbox/system/VPath.h"

#include <cstdio>
#include <cstring>

#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/system/PathForms.h"
#include "toolbox/system/VSystem.h"

namespace {

constexpr OSErr kMemFullErr = -108;

} // namespace

bool NameUnits(const VString& name, HFSUniStr255& out) {
    int32_t length = name.GetLength();
    // Checked before anything is written: the length then fits the 255-unit array, and a refused
    // name leaves out untouched.
    if (length > kMaxItemNameUnits) return false;
    out.length = static_cast<uint16_t>(length);
    for (int32_t i = 0; i < length; ++i)
        out.unicode[i] = name.GetUniChar(i + 1);
    return true;
}

bool SetFromUnits(VString& out, const HFSUniStr255& units) {
    return out.SetFromUniBlock(units.unicode, 0, units.length, nullptr);
}

OSType KindOfMacFile(OSType macType, bool stationery, const VString* name) {
    return gSystem ? gSystem->GetTypeOfMacFile(macType, stationery, name) : macType;
}

OSType MacTypeOfKind(OSType kind) {
    const OSType type = gSystem ? gSystem->GetMacTypeOfType(kind) : 0;
    return type != 0 ? type : kind;
}

bool IsStationeryKind(OSType kind) {
    return gSystem && gSystem->IsStationeryType(kind);
}

int32_t MapOSErrToFileError(OSErr err, VFileErrorStack* stack) {
    int32_t code;
    switch (err) {
    case 0:
        return 0;
    case dskFulErr:
        code = kErrDiskFull;
        break;
    case eofErr:
        code = kErrEndOfFile;
        break;
    case fnfErr:
    case errFSBadFSRef:
        code = kErrNotFound;
        break;
    case fLckdErr:
    case vLckdErr:
    case afpAccessDenied:
        code = kErrLockedOrDenied;
        break;
    case permErr:
        code = kErrBusy;
        break;
    case kMemFullErr:
        code = kErrMemory;
        break;
    case userCanceledErr:
        code = kErrCancelled;
        break;
    default:
        code = kErrSystem;
        break;
    }
    if (stack) {
        VFileError* record = new VFileError;
        if (record) {
            record->SetSystemError(err);
            record->SetCode(code);
            // An OSErr has 16 bits, so the longest text, "OSErr =-32768", takes 13 characters and
            // its terminator.
            char text[24];
            std::snprintf(text, sizeof text, "OSErr =%d", static_cast<int>(err));
            // ASCII only, so it needs no character-set conversion.
            VText detail;
            bool stored = true;
            for (const char* p = text; *p && stored; ++p)
                stored = detail.AppendUniChar(static_cast<UniChar>(*p));
            if (stored) record->SetDetail(detail);
            // The stack takes over the record only when Push answers 0; otherwise it is deleted
            // here.
            if (stack->Push(record) != 0) delete record;
        }
    }
    return code;
}

bool IsBareItemName(const VString& name) {
    int32_t length = name.GetLength();
    if (length == 0 || length > kMaxItemNameUnits) return false;
    for (int32_t i = 1; i <= length; ++i)
        if (name.GetUniChar(i) == ':') return false;
    // Only the exact names "." and ".." are refused: ".a" and "..." pass.
    if (name.GetUniChar(1) == '.' && (length == 1 || (length == 2 && name.GetUniChar(2) == '.')))
        return false;
    return true;
}

int32_t CopyStreamBytes(VStream& source, VStream& sink, int32_t size) {
    int32_t capacity = size < kCopyBufferBytes ? size : kCopyBufferBytes;
    if (capacity <= 0) return 0;
    char* buffer = gMemoryMgr->NewPtr(capacity);
    if (!buffer) return kErrMemory;
    int32_t result = 0;
    int32_t remain = size;
    // End of file does not stop the loop, since that pass may still have delivered bytes to write.
    // A size of 70000 goes in passes of 32768, 32768 and 4464.
    while (remain > 0 && (result == 0 || result == kErrEndOfFile)) {
        int32_t count = remain < capacity ? remain : capacity;
        result = source.GetData(buffer, &count);
        if (result != 0 && result != kErrEndOfFile) break;
        // A pass without bytes would never lower remain, so it has to end the loop.
        if (count <= 0) break;
        int32_t written = sink.PutData(buffer, count);
        if (written != 0) result = written;
        remain -= count;
    }
    gMemoryMgr->DisposePtr(buffer);
    return result;
}

VPath::VPath() = default;

// The extension is cloned because each destructor deletes its own. The state is not copied, so the
// new path starts unresolved.
VPath::VPath(const VPath& other) : VObject(), fPath(other.fPath) {
    if (other.fExtension) fExtension = static_cast<VString*>(other.fExtension->Clone());
}

VPath::VPath(const char* path, CharSetCode charSet) {
    if (path) fPath.FromCString(path, charSet);
}

VPath::VPath(const VString& path) : fPath(path) {}

VPath::VPath(const VPath& folder, const VString& name) : fPath(folder.fPath) {
    // No ':' is put between the two, so the folder's path must already end in one: "HD:Docs:" and
    // "a" give "HD:Docs:a".
    fPath.AppendString(name);
}

VPath::~VPath() {
    delete fExtension;
}

bool VPath::Exists() {
    return false;
}

bool VPath::IsOtherKind() {
    Exists();
    return fState == kPathOtherKind;
}

int32_t VPath::GetName(VString& out) const {
    GetNameFromPath(fPath, out);
    return 0;
}

VFolder* VPath::GetParentFolder() const {
    return nullptr;
}

int32_t VPath::MakeWritable() {
    return 0;
}

bool VPath::IsWritable() {
    Exists();
    return false;
}

int32_t VPath::GetState() {
    if (fState == kPathUnresolved) Exists();
    return fState;
}

void VPath::GetPathAsCString(char* buffer, int32_t size, CharSetCode charSet) const {
    fPath.ToCString(buffer, size, charSet, nullptr);
}

int32_t VPath::GetNameWithExtension(VString& out) const {
    GetName(out);
    if (fExtension && fExtension->GetLength() > 0) {
        out.AppendUniChar('.');
        out.AppendString(*fExtension);
    }
    return out.GetLength();
}

// Searches fPath backwards and keeps the dot: "HD:a.b.txt" gives ".txt". Stopping at ':' keeps a
// folder's dot out, so "HD:v1.2:notes" gives an empty string. fExtension plays no part here.
void VPath::GetExtension(VString& out) const {
    out.FromString(VText());
    if (IsFolder()) return;
    for (int32_t i = fPath.GetLength(); i >= 1; --i) {
        UniChar c = fPath.GetUniChar(i);
        if (c == ':') return;
        if (c == '.') {
            for (int32_t j = i; j <= fPath.GetLength(); ++j)
                out.AppendUniChar(fPath.GetUniChar(j));
            return;
        }
    }
}
