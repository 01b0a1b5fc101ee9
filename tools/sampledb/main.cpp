// kzsample <folder> [options]: writes the sample database (structure and data file) into the
// folder, made first (with the folders above it) when it does not exist. -h or --help prints the
// usage on standard output. A failure ends with one line on standard error naming the file or
// folder and the cause.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SampleDatabase.h"
#include "shell/lifecycle/RunStatus.h"
#include "storage/StorageServices.h"
#include "storage/internal/file/SwapTemplates.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/system/FileFailure.h"

namespace {

constexpr char kPrefix[] = "kzsample: ";

OSErr CodeOfErrno(int error) {
    switch (error) {
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case EACCES:
    case EPERM:
        return afpAccessDenied;
    case EROFS:
        return wPrErr;
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    case ENAMETOOLONG:
        return bdNamErr;
    default:
        return ioErr;
    }
}

// Makes folder and the folders above it that are missing (as mkdir -p); on failure, the
// failure names the folder that could not be made.
bool MakeFolders(const std::string& folder, FileFailure* failure) {
    std::string made;
    size_t at = 0;
    while (at <= folder.size()) {
        const size_t slash = folder.find('/', at);
        const size_t end = slash == std::string::npos ? folder.size() : slash;
        made = folder.substr(0, end);
        at = end + 1;
        if (made.empty() || made == "." || made == "..") continue;
        struct stat st;
        if (::stat(made.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            failure->fCode = dirNFErr;
        } else if (errno != ENOENT) {
            failure->fCode = CodeOfErrno(errno);
        } else if (::mkdir(made.c_str(), 0777) != 0 && errno != EEXIST) {
            failure->fCode = CodeOfErrno(errno);
        } else {
            continue;
        }
        failure->fAction = FileAction::kMakeFolder;
        failure->fPath = folder;
        return false;
    }
    return true;
}

std::string InFolder(const std::string& folder, const char* name) {
    return folder + (folder.empty() || folder.back() != '/' ? "/" : "") + name;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "-h" || a == "--help") {
            std::printf("%s\n", kSampleUsage);
            return 0;
        }
    }
    SampleOptions options;
    std::string message;
    if (!ParseSampleOptions(args, &options, &message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 2;
    }
    if (options.methods) options.pluginsFolder = KZ_APP_PLUGINS;
    MakeSampleProcessState(KZ_APP_RESOURCES);
    OSErr err = noErr;
    if (options.otherByteOrder) {
        // The data file in the other byte order: every record of it goes through the templates.
        std::ifstream file(KZ_SWAP_TEMPLATES, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        err = text.empty() ? OSErr(fnfErr) : LoadSwapTemplatesFromText(text.data(), text.size());
        if (err != noErr)
            std::fprintf(stderr, "kzsample: the byte-swap templates %s cannot be read (error %d)\n",
                         KZ_SWAP_TEMPLATES, err);
    }
    if (err != noErr) {
        DestroyProcessWideState();
        return 1;
    }
    FileFailure failure;
    if (!MakeFolders(options.folder, &failure)) {
        ReportFileFailure(failure, kPrefix);
        DestroyProcessWideState();
        return 1;
    }
    err = MakeSampleStructure(options);
    const bool structureMade = err == noErr;
    if (structureMade) err = MakeSampleData(options);
    DisposeSwapTemplates();
    if (err != noErr) {
        failure.fAction = structureMade ? FileAction::kWriteData : FileAction::kWriteStructure;
        failure.fPath =
            InFolder(options.folder, structureMade ? kSampleDataName : kSampleStructureName);
        failure.fCode = err;
        ReportFileFailure(failure, kPrefix);
    }
    DestroyProcessWideState();
    return err != noErr ? 1 : 0;
}
