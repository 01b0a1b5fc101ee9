/*
 * Keeps one process-wide list of open document forks, which the other functions search, extend or
 * empty. Commands turn a number into a fork through it before touching the file.
 */
#include "commands/DocumentReferences.h"

#include <algorithm>
#include <vector>

#include "storage/DataFile.h"
#include "storage/StorageErrors.h"

namespace {

std::vector<int16_t>& Registered() {
    static std::vector<int16_t> files;
    return files;
}

} // namespace

void RegisterDocumentReference(int16_t file) {
    std::vector<int16_t>& files = Registered();
    if (file != 0 && std::find(files.begin(), files.end(), file) == files.end())
        files.push_back(file);
}

// Compares without narrowing the reference: 65541 does not match fork 5, though its low 16 bits
// do.
int16_t DocumentFileOfReference(int32_t reference) {
    const std::vector<int16_t>& files = Registered();
    const auto it = std::find(files.begin(), files.end(), reference);
    return it == files.end() ? int16_t(0) : *it;
}

OSErr CloseDocumentReference(int32_t reference) {
    const int16_t file = DocumentFileOfReference(reference);
    if (file == 0) return SetEngineError(kClosedDocumentReference);
    std::vector<int16_t>& files = Registered();
    // Removed before the close, so the number is unregistered even when closing fails.
    files.erase(std::find(files.begin(), files.end(), file));
    return CloseFileRecordError(file);
}

int32_t OpenDocumentCount() {
    return static_cast<int32_t>(Registered().size());
}

void CloseAllDocumentReferences() {
    std::vector<int16_t>& files = Registered();
    for (int16_t file : files)
        (void)FSClose(file);
    files.clear();
}
