#include "StorageTestSupport.h"

#include <kzmac/Test.h>

#include <cstring>
#include <vector>

#include "Bytes.h"
#include "storage/DataFile.h"
#include "storage/SpaceAllocation.h"
#include "storage/SwapTemplates.h"
#include "toolbox/system/VFolder.h"

namespace kzstoragetest {

bool OpenApplicationResources() {
    return kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm) >= 0;
}

bool LoadInstalledTemplates() {
    if (!OpenApplicationResources()) return false;
    const std::string text = kztest::ReadFileText(std::string(KZ_EXTENSIONS_DIR) + "/ByteSwap.txt");
    return !text.empty() && LoadSwapTemplatesFromText(text.data(), text.size()) == noErr;
}

VFolder* FolderAt(const std::string& posixPath) {
    FSRef ref;
    Boolean isFolder = false;
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(posixPath.c_str()), &ref, &isFolder) !=
            noErr ||
        !isFolder)
        return nullptr;
    return new VFolder(ref);
}

bool SpecOf(const std::string& posixPath, FSSpec* spec) {
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(posixPath.c_str()), &ref, nullptr) != noErr)
        return false;
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr) == noErr;
}

FSIORefNum CreateZeroFilledFile(const std::string& posixPath, int32_t bytes) {
    if (!kztest::WriteFileBytes(posixPath, kztest::Bytes(size_t(bytes), 0))) return 0;
    return OpenFile(posixPath);
}

FSIORefNum OpenFile(const std::string& posixPath) {
    FSSpec spec;
    if (!SpecOf(posixPath, &spec)) return 0;
    int16_t file = 0;
    return FSpOpenDF(&spec, fsRdWrPerm, &file) == noErr ? file : 0;
}

OpenSegments::~OpenSegments() {
    Close();
}

void OpenSegments::Close() {
    for (DataSegment& s : db.fSegments)
        if (s.fFile != 0) {
            FSClose(s.fFile);
            s.fFile = 0;
        }
    DisposeSegmentBitmaps(db);
    DisposeDataFileContext(db);
}

bool OpenNewSegments(OpenSegments& open, const std::vector<std::string>& paths, int32_t zeroBytes,
                     bool native) {
    InitDataFileContext(open.db);
    open.paths = paths;
    open.db.fNative = native;
    open.db.fHeader.fSegmentCount = int32_t(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        DataSegment& s = open.db.fSegments[i];
        s.fFile = CreateZeroFilledFile(paths[i], zeroBytes);
        if (s.fFile == 0 || !SpecOf(paths[i], &s.fSpec)) return false;
        s.fOpen = true;
        const std::string name = paths[i].substr(paths[i].rfind('/') + 1);
        s.fPath[0] = static_cast<uint8_t>(name.size() + 1);
        s.fPath[1] = ':';
        std::memcpy(s.fPath + 2, name.data(), name.size());
    }
    return true;
}

std::vector<std::string> DataFilePaths(const std::string& folder, int32_t count) {
    std::vector<std::string> paths = {folder + "/Data.KzD"};
    for (int32_t n = 2; n <= count; ++n)
        paths.push_back(folder + "/Data" + std::to_string(n) + ".KzS");
    return paths;
}

bool LayOutNewFiles(OpenSegments& open, const std::vector<std::string>& paths, bool native) {
    // The layout zero-fills what it writes; the files start as long as a new segment.
    if (!OpenNewSegments(open, paths, kNewSegmentEnd, native)) return false;
    return NewTableDirectory(open.db, 0) == noErr && LayOutNewDataFile(open.db) == noErr;
}

OSErr OpenDataFiles(OpenSegments& open, const std::vector<std::string>& paths) {
    open.Close();
    InitDataFileContext(open.db);
    open.paths = paths;
    const FSIORefNum file = OpenFile(paths[0]);
    if (file == 0) return fnfErr;
    open.db.fSegments[0].fFile = file;
    OSErr err = ReadDataFileHeader(open.db, file);
    if (err == noErr) err = ReadSegmentTable(open.db, file);
    SpecOf(paths[0], &open.db.fSegments[0].fSpec);
    for (int32_t n = 2; err == noErr && n <= DataSegmentCount(open.db); ++n) {
        if (size_t(n) > paths.size()) return fnfErr;
        DataSegment& s = open.db.fSegments[n - 1];
        s.fFile = OpenFile(paths[size_t(n - 1)]);
        if (s.fFile == 0) return fnfErr;
        s.fOpen = true;
        SpecOf(paths[size_t(n - 1)], &s.fSpec);
        err = CheckSegmentFileNumber(open.db, s.fFile, n);
    }
    if (err == noErr) err = ReadTableDirectory(open.db);
    return err;
}

} // namespace kzstoragetest
