// The database's XML preference document, stored in its data file.
//
// Stored form: the document's bytes (UTF-8 with a byte-order mark, pretty printed), exactly
// its size, at the data address that the data file header gives at offset 28 (-1: none), its
// size at offset 24; the space is allocated in whole 128-byte units like a record. Two values
// are kept in it, at element paths: the link stamp shared with the structure and the
// structure's full path.
//
// Rules of a change of the document:
//   X1 the stored size is checked against the file before anything is allocated or read: a
//      size below 0, an address outside the segments, or a document that would end past its
//      segment file's end is refused, and the document counts as unreadable;
//   X2 a text that needs as many units as the stored one is written in place; one that needs
//      another number is written into new space first; only once it is there does the header
//      point to it, and only then is the old space freed. A failed write leaves the header and
//      the old document as they were, and frees the new space;
//   X3 a document that does not parse is thrown away: its space is freed and an empty
//      document takes its place; an unreadable one (X1, a read error) is left alone and the
//      object refuses every change;
//   X4 the parser reads no DTD and no external entity: a document never makes it read another
//      file;
//   X5 over a data file opened only for reading (DataFileContext::fReadOnly) a change stays in
//      the document in memory and nothing is written or freed.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

#include "storage/DataFile.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VUniString.h"

class VXmlPrefs;
class VString;
struct DataFileContext;

// Keys of the document.
constexpr char kLinkStampKey[] = "/PreferencesKz/PreferencesDatabase/WEDD";
// The structure path's key is storage's kStructurePathKey (DatabasePathPreferences.h).

// Access modes: read at the raw file position of segment 1 (only the header of the data file
// is open), or through data addresses (any segment).
constexpr uint8_t kPrefsReadRaw = 0;
constexpr uint8_t kPrefsReadByAddress = 1;

// Last results.
constexpr int16_t kPrefsResultFailed = -1;
constexpr int16_t kPrefsResultNoSpace = -3;

// Space is counted in these units.
constexpr int32_t kPrefsSpaceUnit = 128;

class VPrefsXMLData : public VObject {
public:
    // An empty object over the data file (which must outlive it).
    VPrefsXMLData(DataFileContext& db, uint8_t mode);
    // Waits while a space operation runs, then deletes the document.
    ~VPrefsXMLData() override;
    VPrefsXMLData(const VPrefsXMLData&) = delete;
    VPrefsXMLData& operator=(const VPrefsXMLData&) = delete;

    // Builds the document on first use; true when it was built now (a later call, or a failed
    // load, answers false).
    bool Load();
    // The stored text in a new handle the caller owns, ending in a 0 byte: 0, -1 (unreadable or
    // refused by X1), -43 (no document) or -108 (no memory).
    [[nodiscard]] OSErr ReadDocument(Handle* text);
    // Stores the handle's bytes as the document (X2): 0 or the error, which is also the last
    // result (-3 when no space could be had).
    [[nodiscard]] OSErr WriteDocument(Handle text);
    // The place a text of size bytes goes to: the present one when it needs as many units,
    // else new space (any segment). The header is not changed. False without space.
    [[nodiscard]] bool ReserveDocumentSpace(int32_t size, DataAddress* place);
    // Points the header to the document's space (address -1 and size 0 when there is none),
    // writes it and the table directory, and frees the space. The last result is the error.
    [[nodiscard]] bool FreeDocumentSpace();

    // 0 when found and not empty, else -1.
    int16_t GetLinkStamp(Str255 out);
    int16_t GetStructurePath(VString& out);
    // 0, or -1 when the document is unusable or could not be written.
    [[nodiscard]] int16_t SetLinkStamp(ConstStr255Param stamp);
    [[nodiscard]] int16_t SetStructurePath(const VString& path);

    int16_t GetLastResult() const { return fLastResult; }
    uint8_t GetMode() const { return fMode; }
    // For a file that its maker syncs once it is complete (a new file in a private folder,
    // which takes its place only after that sync): the document's writes do not flush the
    // volumes, which would sync every file and folder written so far once more.
    void LeaveSyncToMaker() { fMakerSyncs = true; }

private:
    bool Usable();
    // The text at key answered from the stored bytes without building the document: 1 found
    // (text set), 0 missing, -1 when only the document can tell.
    int PlainText(const char* key, VString& text);
    [[nodiscard]] int16_t SetText(const char* key, const VString& text);
    [[nodiscard]] OSErr WriteHeaderAndDirectory();
    bool WaitWhileBusy();

    VXmlPrefs* fDocument = nullptr;
    // The stored document as first read, until Load builds the document from it: a reader
    // that only asks for a value need not build it, and the document then built is the one
    // read first.
    std::string fReadText;
    uint8_t fReadState = 0; // 0 not read, 1 no document, 2 fReadText holds it
    // A change to a read-only data file's absent document, made on it when it is built.
    std::string fPendingKey;
    VText fPendingText;
    int32_t fBusy = 0;
    uint8_t fMode;
    int16_t fLastResult = 0;
    bool fLoadFailed = false;
    bool fMakerSyncs = false;
    DataFileContext& fDb;
};
