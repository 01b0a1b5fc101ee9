/*
 * Turns a document parameter into a volume, folder and name, then into an FSSpec, and tells
 * whether an FSSpec is one of the open database's files. DocumentNameParameter yields the text,
 * PlaceOfDocument splits it and SpecOfDocument asks the file system; SpecOfDocumentPath joins the
 * last two.
 */
#include "commands/DocumentPaths.h"

#include <cstring>
#include <string>
#include <vector>

#include "commands/CommandDialogs.h"
#include "commands/TextCells.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/SpecialFolders.h"
#include "language/ValueCells.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"

bool DocumentNameParameter(const CommandCall* call, int16_t n, Str255 name) {
    name[0] = 0;
    const ValueCell* cell = ValueParameter(call, n);
    if (!cell) return false;
    if (cell->fType == ValueKind::kString) {
        std::memcpy(name, cell->uValue.fString.fString,
                    size_t(cell->uValue.fString.fString[0]) + 1);
    } else if (!ValueToString255(*cell, name)) {
        // Clears whatever a failed conversion left, so a false return comes with an empty name.
        name[0] = 0;
    }
    return name[0] > 0;
}

OSErr PlaceOfDocument(ConstStr255Param path, DocumentPlace* place) {
    int colon = 0;
    // Searches from the end for the last colon. One in position 1 does not split the path: ":Memo"
    // goes whole to the default folder lookup.
    for (int i = path[0]; i >= 2; --i)
        if (path[i] == ':') {
            colon = i;
            break;
        }
    if (colon == 0) {
        GetPathDefaultDir(path, &place->volume, &place->folder);
        std::memcpy(place->name, path, size_t(path[0]) + 1);
        return noErr;
    }
    const std::string folderPath(reinterpret_cast<const char*>(path + 1), size_t(colon - 1));
    FSSpec folderSpec;
    FSRef folderRef;
    FSCatalogInfo info;
    if (MakeFSSpecFromPath(folderPath, &folderSpec, false) != noErr ||
        FSpMakeFSRef(&folderSpec, &folderRef) != noErr ||
        FSGetCatalogInfo(&folderRef, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr,
                         nullptr) != noErr)
        return fnfErr;
    place->volume = info.volume;
    place->folder = static_cast<int32_t>(info.nodeID);
    // For "Disk:Docs:Memo" (14 bytes) the colon is at 10: the folder path is the first 9 bytes,
    // "Disk:Docs", and the name the last 4, "Memo".
    place->name[0] = static_cast<uint8_t>(path[0] - colon);
    std::memcpy(place->name + 1, path + 1 + colon, place->name[0]);
    return noErr;
}

OSErr SpecOfDocument(const DocumentPlace& place, FSSpec* spec) {
    const OSErr err = FSMakeFSSpec(place.volume, place.folder, place.name, spec);
    // Only a name rejected as bad goes on to the long-name lookup; other results, fnfErr included,
    // return as they are.
    if (err != bdNamErr) return err;
    return CommandDialogs().MakeFSSpecFromLongName(place.volume, place.folder, place.name, spec);
}

OSErr SpecOfDocumentPath(ConstStr255Param path, FSSpec* spec) {
    DocumentPlace place;
    const OSErr err = PlaceOfDocument(path, &place);
    return err != noErr ? err : SpecOfDocument(place, spec);
}

bool IsOpenDatabaseFile(const FSSpec& spec) {
    std::vector<FSSpec> held;
    FSSpec structure{}, companion{};
    if (GetOpenStructureFileSpec(&structure)) {
        BuildCompanionFileSpec(structure, kStructureCompanionExtension, &companion);
        held.push_back(structure);
        held.push_back(companion);
    }
    if (const DataFileContext* data = GetOpenDataFile()) {
        // Segments are numbered from 1; the data companion is built from the first one only.
        for (int32_t n = 1; n <= DataSegmentCount(*data); ++n)
            if (const DataSegment* segment = GetDataSegment(*data, n))
                held.push_back(segment->fSpec);
        if (const DataSegment* first = GetDataSegment(*data, 1)) {
            BuildCompanionFileSpec(first->fSpec, kDataCompanionExtension, &companion);
            held.push_back(companion);
        }
    }
    const ResolvedFile file = ResolveFile(spec);
    // Files are compared after resolving, not spec by spec, and an entry with an empty name is
    // passed over.
    for (const FSSpec& one : held)
        if (one.name[0] > 0 && SameFile(file, ResolveFile(one))) return true;
    return false;
}
