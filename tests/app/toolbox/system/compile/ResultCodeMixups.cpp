// Not part of a test binary: the suite compiles this file once as it stands, which must succeed,
// and once for each KZ_REFUSED case, which must fail on the line marked with that case.
#include "toolbox/core/RecordStream.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VStream.h"
#include "toolbox/system/VFile.h"

#ifndef KZ_REFUSED
#define KZ_REFUSED 0
#endif

// Each family keeps its numbers.
static_assert(kErrNotSupported.value() == -2 && kErrBadPermission.value() == -2);
static_assert(kErrEndOfFile.value() == 200 && kErrRecordStreamEnd.value() == 200);
static_assert(kErrReplaceFailed == 210 && kErrRecordStreamParam == -50 && kRecordStreamOK == 0);
static_assert(sizeof(StreamResult) == sizeof(int32_t));

namespace {

int32_t ExpectFileCode(FileResult code) {
    return code;
}

RecordStreamResult AnswerRecordStreamEnd() {
#if KZ_REFUSED == 1
    return kErrEndOfFile; // REFUSED-1: a stream's end where a record stream's end is expected
#else
    return kErrRecordStreamEnd;
#endif
}

} // namespace

int main() {
    // What stays allowed: a code of the expected family, a code read as its number, a number
    // made into a code on purpose, comparisons within a family and with numbers.
    int32_t n = ExpectFileCode(kErrBadPermission);
    n += ExpectFileCode(FileResult{kErrEndOfFile.value()});
    const int32_t fromStream = kErrEndOfFile;
    bool same = kErrEndOfFile == kErrEndOfFile && fromStream == 200 && kErrNotSupported == -2;
    same = same && AnswerRecordStreamEnd() == kErrRecordStreamEnd;
    switch (fromStream) {
    case kErrEndOfFile:
        break;
    case kErrReplaceFailed:
        break;
    default:
        break;
    }
#if KZ_REFUSED == 2
    n += ExpectFileCode(kErrEndOfFile); // REFUSED-2: a stream code where a file code is expected
#elif KZ_REFUSED == 3
    same = kErrNotSupported == kErrBadPermission; // REFUSED-3: -2 of objects against -2 of files
#elif KZ_REFUSED == 4
    same = kErrEndOfFile != kErrRecordStreamEnd; // REFUSED-4: 200 of two kinds of stream
#elif KZ_REFUSED == 5
    n += ExpectFileCode(FileResult(kErrEndOfFile)); // REFUSED-5: not even by a cast
#elif KZ_REFUSED == 6
    n += ExpectFileCode(-2); // REFUSED-6: a bare number is no file code
#endif
    return same && n != 0 ? 0 : 1;
}
