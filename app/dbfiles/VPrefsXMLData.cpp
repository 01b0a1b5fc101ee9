/*
 * Keeps a small XML preference document inside a data file, found through the address and size in
 * the file's header. Reads first try a cheap scan of the raw stored text and build the parsed
 * document only when that scan cannot decide. A change made before the document exists may be held
 * as one pending key and value, which a later load adds. Writes put the text down first, then the
 * header that names it, and release the replaced space last. A busy count makes the space
 * operations wait for one another.
 */
#include "dbfiles/VPrefsXMLData.h"

#include <kzmac/KzAssert.h>
#include <kzmac/MacMemory.h>

#include <cstring>

#include "dbfiles/DbFilesServices.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VXmlPrefs.h"

namespace {

// States of the stored document's first read.
constexpr uint8_t kNotRead = 0;
// The header names no document, so no read is tried while this state holds.
constexpr uint8_t kReadNone = 1;
// fReadText holds the stored text, without its closing zero byte, until a load takes it.
constexpr uint8_t kReadText = 2;

// Rounds a size up to whole units: with a unit of u bytes (u above 1), 0 gives 0, 1 and u give 1,
// and u + 1 gives 2. The sum is taken in 64 bits so that a size near the int32 maximum does not
// overflow.
int32_t Units(int32_t size) {
    return static_cast<int32_t>((int64_t{size} + kPrefsSpaceUnit - 1) / kPrefsSpaceUnit);
}

// Counts a space operation for as long as it runs.
class BusyScope {
public:
    explicit BusyScope(int32_t& busy) : fBusy(busy) { ++fBusy; }
    ~BusyScope() { --fBusy; }
    // A copy would lower the count twice for one raise.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int32_t& fBusy;
};

// The length of the open file, or -1.
int64_t FileLength(FSIORefNum file) {
    int32_t length = 0;
    if (file == 0 || GetEOF(file, &length) != noErr) return -1;
    return length;
}

} // namespace

VPrefsXMLData::VPrefsXMLData(DataFileContext& db, uint8_t mode) : fMode(mode), fDb(db) {}

VPrefsXMLData::~VPrefsXMLData() {
    const bool idle = WaitWhileBusy();
    KZ_ASSERT(idle, "the preference document is deleted while a space operation runs");
    (void)idle;
    delete fDocument;
}

// Yields until no space operation is running; false when the yield call gives up first. It must be
// called before the caller opens its own BusyScope, or the caller would wait for itself.
bool VPrefsXMLData::WaitWhileBusy() {
    while (fBusy > 0)
        if (!DbFilesServices().YieldWhileWaiting()) return false;
    return true;
}

// Reads the stored text into a new handle that the caller disposes of. The handle has one extra
// byte, set to 0, so a 10-byte document comes back as 11 bytes. fnfErr means there is no document
// to read, which callers treat as an empty one; other errors are real failures.
OSErr VPrefsXMLData::ReadDocument(Handle* text) {
    if (!text) return paramErr;
    *text = nullptr;
    const DataAddress address = fDb.fHeader.fPreferences;
    const int32_t size = fDb.fHeader.fPreferencesSize;
    if (address == kNoDataAddress) return fnfErr;
    if (size < 0 || address < 0) return kPrefsResultFailed;
    const int32_t offset = DataAddressOffset(address);
    FSIORefNum file = 0;
    // Raw mode reads the first segment by plain file position and skips the address check, so a
    // document in another segment counts as absent.
    if (fMode == kPrefsReadRaw) {
        if (DataAddressSegmentIndex(address) != 0) return fnfErr;
        file = fDb.fSegments[0].fFile;
    } else {
        if (!IsValidDataAddress(address, DataSegmentCount(fDb))) return kPrefsResultFailed;
        file = fDb.fSegments[DataAddressSegmentIndex(address)].fFile;
    }
    // The document must lie inside its file before any memory is spent on it.
    const int64_t length = FileLength(file);
    if (length < 0 || int64_t{offset} + size > length) return kPrefsResultFailed;
    Handle h = NewHandle(size + 1);
    if (!h) return memFullErr;
    OSErr err = noErr;
    if (size > 0) {
        HLock(h);
        if (fMode == kPrefsReadRaw) {
            err = SetFPos(file, fsFromStart, offset);
            if (err == noErr) err = DataFileRead(fDb, *h, size, file);
        } else {
            err = ReadDataAtAddress(fDb, *h, size, address, 0, true);
        }
        HUnlock(h);
    }
    if (err != noErr) {
        DisposeHandle(h);
        return kPrefsResultFailed;
    }
    (*h)[size] = 0;
    *text = h;
    return noErr;
}

// Builds the parsed document once. False is also the answer when a document is already there, so
// Usable looks at fDocument and fLoadFailed instead of this result.
bool VPrefsXMLData::Load() {
    if (fDocument) return false;
    fDocument = new VXmlPrefs;
    if (!fDocument) {
        fLoadFailed = true;
        fLastResult = kPrefsResultFailed;
        return false;
    }
    Handle text = nullptr;
    OSErr err = noErr;
    std::string kept;
    const uint8_t readState = fReadState;
    // Takes over the text cached by PlainText and resets the state, so that once fDocument is
    // dropped the next use reads the disk and not a stale copy.
    kept.swap(fReadText);
    fReadState = kNotRead;
    if (readState == kReadNone)
        err = fnfErr;
    else if (readState == kNotRead)
        err = ReadDocument(&text);
    bool loaded = true;
    if (err == noErr) {
        bool parsed = false;
        // noErr without a handle means the text came from the cache.
        if (text) {
            HLock(text);
            parsed = fDocument->Parse(*text, static_cast<int32_t>(GetHandleSize(text)) - 1);
            HUnlock(text);
        } else {
            parsed = fDocument->Parse(kept.data(), static_cast<int32_t>(kept.size()));
        }
        if (!parsed) {
            // A data file opened only for reading keeps the unparsable document's space.
            if (!fDb.fReadOnly) (void)FreeDocumentSpace(); // space not freed is only lost to reuse
            fDocument->Clear();
        }
    } else if (err != fnfErr) {
        // Only a true read failure counts as one; a missing or unparsable document loads as an
        // empty one.
        loaded = false;
    }
    if (text) DisposeHandle(text);
    if (!fPendingKey.empty()) {
        // The kept change, on the document that had none.
        (void)fDocument->SetText(fPendingKey.c_str(), fPendingText);
        fPendingKey.clear();
        fPendingText.Clear(kCurrentElement);
    }
    fLoadFailed = !loaded;
    // Set last, over whatever FreeDocumentSpace left in fLastResult.
    fLastResult = loaded ? 0 : kPrefsResultFailed;
    return loaded;
}

// Writes the header from memory at address 0, then the table directory if there is one and the
// header went well. The flush runs even after an error, and the first error is the one kept.
OSErr VPrefsXMLData::WriteHeaderAndDirectory() {
    OSErr err = SeekDataAddress(fDb, 0, 0);
    if (err == noErr) err = WriteDataFileHeader(fDb, fDb.fHeader, fDb.fCurrentFile, false);
    if (err == noErr && fDb.fDirectory) err = WriteTableDirectory(fDb);
    if (fMakerSyncs) return SetEngineError(err);
    // A header the disk did not take may still be the old one there.
    const OSErr synced = FlushDatabaseVolumes(&fDb);
    if (err == noErr) err = synced;
    return SetEngineError(err);
}

// Finds space for size bytes without touching the header. The old place is reused when both sizes
// take the same number of units; otherwise new space is allocated and the old stays in use until
// WriteDocument has switched the header over.
bool VPrefsXMLData::ReserveDocumentSpace(int32_t size, DataAddress* place) {
    if (!place) return false;
    *place = kNoDataAddress;
    if (size < 0 || !WaitWhileBusy()) return false;
    BusyScope busy(fBusy);
    const DataAddress old = fDb.fHeader.fPreferences;
    if (old != kNoDataAddress && Units(fDb.fHeader.fPreferencesSize) == Units(size)) {
        *place = old;
        return true;
    }
    const DataAddress fresh = AllocateDataSpaceOrGrow(fDb, size, 0, kSelectorAnySegment);
    // Inside a transaction the allocator hands out a placeholder: no place for a document.
    if (fresh == kTransactionPlaceholder) return false;
    *place = fresh;
    return fresh != kNoDataAddress;
}

// Stores the whole handle, which stays the caller's, as the document. On failure the header fields
// in memory keep or regain their old values, and newly allocated space is released.
OSErr VPrefsXMLData::WriteDocument(Handle text) {
    if (!text) return SetEngineError(paramErr);
    if (fDb.fReadOnly) {
        fLastResult = wrPermErr;
        return SetEngineError(wrPermErr);
    }
    const int32_t size = static_cast<int32_t>(GetHandleSize(text));
    DataAddress place = kNoDataAddress;
    if (!ReserveDocumentSpace(size, &place)) {
        fLastResult = kPrefsResultNoSpace;
        return SetEngineError(kPrefsResultNoSpace);
    }
    // Opened only now, because ReserveDocumentSpace waits for the count to reach zero and would
    // wait on this very operation.
    BusyScope busy(fBusy);
    const DataAddress old = fDb.fHeader.fPreferences;
    const int32_t oldSize = fDb.fHeader.fPreferencesSize;
    const bool moved = place != old;
    HLock(text);
    OSErr err = SeekDataAddress(fDb, place, 0);
    if (err == noErr) err = DataFileWrite(fDb, *text, size, fDb.fCurrentFile);
    HUnlock(text);
    if (err == noErr) {
        // Changed in memory first, since WriteHeaderAndDirectory writes fHeader as it stands.
        fDb.fHeader.fPreferences = place;
        fDb.fHeader.fPreferencesSize = size;
        err = WriteHeaderAndDirectory();
        if (err != noErr) {
            // The header on disk may still name the old document: keep naming it here too.
            fDb.fHeader.fPreferences = old;
            fDb.fHeader.fPreferencesSize = oldSize;
        }
    } else {
        // The write's failure is the answer
        if (!fMakerSyncs) (void)FlushDatabaseVolumes(&fDb);
    }
    // Frees the place the header does not name: the old one after success, the new one after
    // failure. A reused place is both at once and must not be freed.
    if (moved) {
        if (err == noErr)
            FreeDataSpace(fDb, old, oldSize);
        else
            FreeDataSpace(fDb, place, size);
    }
    fLastResult = err;
    return SetEngineError(err);
}

// Drops the stored document. The header is written without it before the space is freed, so that
// space open to reuse is not still named on disk. Having no document counts as success.
bool VPrefsXMLData::FreeDocumentSpace() {
    if (fDb.fReadOnly) {
        fLastResult = wrPermErr;
        return false;
    }
    if (!WaitWhileBusy()) return false;
    BusyScope busy(fBusy);
    const DataAddress old = fDb.fHeader.fPreferences;
    const int32_t oldSize = fDb.fHeader.fPreferencesSize;
    if (old == kNoDataAddress) {
        fLastResult = 0;
        return true;
    }
    fDb.fHeader.fPreferences = kNoDataAddress;
    fDb.fHeader.fPreferencesSize = 0;
    OSErr err = WriteHeaderAndDirectory();
    if (err == noErr) {
        FreeDataSpace(fDb, old, oldSize);
        // The result of the freeing is read from gLastError. The header is already written by
        // then, so its fields are not restored.
        err = gLastError;
    } else {
        fDb.fHeader.fPreferences = old;
        fDb.fHeader.fPreferencesSize = oldSize;
    }
    fLastResult = err;
    return err == noErr;
}

// Looks a key up without building the document: 1 with text set, 0 when the key is absent, -1 when
// the parsed document must be asked. Once fDocument exists the answer is -1, since changes are
// then made there.
int VPrefsXMLData::PlainText(const char* key, VString& text) {
    if (fDocument) return -1;
    if (!fPendingKey.empty()) {
        // The kept value is the one text of its element; of ASCII its units are its chars.
        if (fPendingKey != key) return -1;
        const int32_t n = fPendingText.GetLength();
        std::u16string units;
        // Positions count from 1. A single character outside 0x20 to 0x7E, such as a tab (0x09),
        // sends the caller to the document.
        for (int32_t i = 1; i <= n; ++i) {
            const UniChar c = fPendingText.GetUniChar(i);
            if (c < 0x20 || c > 0x7E) return -1;
            units += static_cast<char16_t>(c);
        }
        text.Clear(kCurrentElement);
        if (n > 0)
            text.SetFromUniBlock(reinterpret_cast<const UniChar*>(units.data()), 0, n, nullptr);
        return 1;
    }
    if (fReadState == kNotRead) {
        Handle stored = nullptr;
        const OSErr err = ReadDocument(&stored);
        if (err == fnfErr) {
            // Absence is remembered; SetText relies on this state to choose its shortcuts.
            fReadState = kReadNone;
        } else if (err == noErr) {
            // If the copy throws, the state stays unread, the handle is still disposed of and the
            // answer is -1.
            try {
                fReadText.assign(reinterpret_cast<const char*>(*stored),
                                 static_cast<size_t>(GetHandleSize(stored) - 1));
                fReadState = kReadText;
            } catch (...) {
            }
            DisposeHandle(stored);
            if (fReadState != kReadText) return -1;
        } else {
            return -1;
        }
    }
    const PlainTextAnswer answer =
        fReadState == kReadNone
            ? PlainTextAnswer::kMissing
            : VXmlPrefs::FindPlainText(fReadText.data(), static_cast<int32_t>(fReadText.size()),
                                       key, text);
    if (answer == PlainTextAnswer::kUnsure) return -1;
    // As a load of the document would have left it.
    fLastResult = 0;
    return answer == PlainTextAnswer::kFound ? 1 : 0;
}

// Loads on first need. A failed load is not retried while its document object stays.
bool VPrefsXMLData::Usable() {
    if (!fDocument) Load();
    return fDocument && !fLoadFailed;
}

// Gives the stamp as a Pascal string in the Mac character set: "ABC" sets out[0] to 3 and puts the
// characters from out[1]. A missing or empty stamp is a failure and leaves the length 0.
int16_t VPrefsXMLData::GetLinkStamp(Str255 out) {
    if (!out) return kPrefsResultFailed;
    out[0] = 0;
    VText text;
    const int plain = PlainText(kLinkStampKey, text);
    if (plain == 0) return kPrefsResultFailed;
    // Only -1 leads to the document; 0 has already settled the matter.
    if (plain < 0 && (!Usable() || !fDocument->GetText(kLinkStampKey, text)))
        return kPrefsResultFailed;
    if (text.GetLength() == 0) return kPrefsResultFailed;
    const int32_t n = text.ToBlock(out + 1, 255, kCharSetMac);
    out[0] = static_cast<unsigned char>(n > 0 ? n : 0);
    return out[0] > 0 ? 0 : kPrefsResultFailed;
}

// An empty stored path counts as missing, and out is left empty on failure.
int16_t VPrefsXMLData::GetStructurePath(VString& out) {
    out.ClearChars(false);
    const int plain = PlainText(kStructurePathKey, out);
    if (plain == 0 || (plain < 0 && (!Usable() || !fDocument->GetText(kStructurePathKey, out))) ||
        out.GetLength() == 0) {
        out.ClearChars(false);
        return kPrefsResultFailed;
    }
    return 0;
}

// Tries the cheapest way first: hold the change in memory, write a one-value document straight, or
// change the parsed document and store it whole.
int16_t VPrefsXMLData::SetText(const char* key, const VString& text) {
    // Over a data file opened only for reading, without a stored document, the change is kept
    // until the document is needed: no writing follows either way.
    if (fDb.fReadOnly && !fDocument && (fPendingKey.empty() || fPendingKey == key)) {
        VText probe;
        // PlainText is called for its first read, which updates fReadState. Its 0 alone is not
        // enough: a stored document that lacks this key also gives 0, but leaves the state at
        // kReadText.
        if (fReadState == kReadNone ||
            (fReadState == kNotRead && PlainText(key, probe) == 0 && fReadState == kReadNone)) {
            try {
                fPendingKey = key;
                fPendingText.FromString(text);
                fLastResult = 0;
                return 0;
            } catch (...) {
                // An empty key means nothing is pending, so the change goes on to the parsed
                // document.
                fPendingKey.clear();
            }
        }
    }
    // A data file without a stored document gets the one-value document written straight;
    // the document in memory is built from the value when it is needed.
    std::string plain;
    if (!fDb.fReadOnly && !fDocument && fPendingKey.empty() &&
        VXmlPrefs::PlainSerialized(key, text, plain)) {
        // The same test guards the straight write: a one-value document put over a stored one
        // would lose its other keys.
        VText probe;
        if (fReadState == kReadNone ||
            (fReadState == kNotRead && PlainText(key, probe) == 0 && fReadState == kReadNone)) {
            Handle serialized = nullptr;
            if (PtrToHand(plain.data(), &serialized, static_cast<int32_t>(plain.size())) == noErr &&
                serialized) {
                const OSErr written = WriteDocument(serialized);
                DisposeHandle(serialized);
                if (written != noErr) {
                    // The stored document is the old one: the next use reads it again.
                    fReadState = kNotRead;
                    return kPrefsResultFailed;
                }
                try {
                    // fReadState stays kReadNone although the disk now has a document. A later
                    // load starts empty and adds this value, which gives the same content without
                    // a read.
                    fPendingKey = key;
                    fPendingText.FromString(text);
                } catch (...) {
                    fPendingKey.clear();
                    // With no pending copy, the document just written has to be read back from
                    // disk.
                    fReadState = kNotRead;
                }
                return 0;
            }
        }
    }
    if (!Usable()) return kPrefsResultFailed;
    if (!fDocument->SetText(key, text)) {
        fLastResult = kPrefsResultFailed;
        return kPrefsResultFailed;
    }
    // A data file opened only for reading keeps the change in the document in memory.
    if (fDb.fReadOnly) {
        fLastResult = 0;
        return 0;
    }
    fDocument->Serialize(true, nullptr);
    Handle serialized = fDocument->GetSerializedText();
    if (!serialized) {
        fLastResult = kPrefsResultFailed;
        return kPrefsResultFailed;
    }
    if (WriteDocument(serialized) == noErr) return 0;
    // The stored document is the old one: the next use reads it again.
    const int16_t result = fLastResult;
    // Deleting also drops the change that was not stored. Load left fReadState at kNotRead, so no
    // cached text can answer in its place.
    delete fDocument;
    fDocument = nullptr;
    fLastResult = result;
    return kPrefsResultFailed;
}

// A null stamp, or one that cannot be converted, is refused before anything is changed.
int16_t VPrefsXMLData::SetLinkStamp(ConstStr255Param stamp) {
    VText text;
    if (!stamp || !text.FromMacPString(stamp)) return kPrefsResultFailed;
    return SetText(kLinkStampKey, text);
}

int16_t VPrefsXMLData::SetStructurePath(const VString& path) {
    return SetText(kStructurePathKey, path);
}
