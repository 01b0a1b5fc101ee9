/*
 * Cuts two semicolon-separated texts into fields and joins them again, taking each field from the
 * parameters or, where that one is empty, from the stored text. The constructor does the whole
 * job: it splits both texts into local ParamSplit records, which carry their own copy of the text,
 * and merges those into the caller's buffer.
 */
#include "looks/descriptions/ParamStringMerger.h"

#include <algorithm>
#include <cstring>

namespace {

// Appends as much as still fits in the 255 characters. Once the string is full, later calls add
// nothing, so a long merge is cut and does not overflow.
void AppendBytes(Str255 out, const uint8_t* bytes, int32_t length) {
    const int32_t room = 255 - out[0];
    const int32_t n = std::min(room, length);
    if (n <= 0) return;
    std::memcpy(out + 1 + out[0], bytes, static_cast<size_t>(n));
    out[0] = static_cast<uint8_t>(out[0] + n);
}

void RecordField(ParamSplit* split, int32_t start, int32_t length) {
    // An empty last field may start just past a 255-character text; its start is never read.
    split->fStart[split->fCount] = static_cast<uint8_t>(length > 0 ? start : std::min(start, 255));
    split->fLength[split->fCount] = static_cast<uint8_t>(length);
    ++split->fCount;
}

} // namespace

ParamStringMerger::ParamStringMerger(ConstStr255Param stored, ConstStr255Param parameters,
                                     Str255 out) {
    if (!out) return;
    // The length is cleared before either text is read, so out must be a different buffer from
    // stored and parameters.
    out[0] = 0;
    if (!parameters || parameters[0] == 0) return;
    static const uint8_t kEmpty[1] = {0};
    ParamSplit storedSplit;
    ParamSplit parameterSplit;
    SplitParameters(stored ? stored : kEmpty, &storedSplit);
    SplitParameters(parameters, &parameterSplit);
    MergeParameters(storedSplit, parameterSplit, out);
}

void ParamStringMerger::SplitParameters(ConstStr255Param text, ParamSplit* split) {
    if (!split) return;
    std::memset(split, 0, sizeof(*split));
    if (!text) return;
    std::memcpy(split->fText, text, size_t{text[0]} + 1);
    const int32_t length = text[0];
    int32_t fieldStart = 1;
    bool separatorSeen = false;
    // Stopping at 49 fields keeps the last array slot free for the rest of the text, which is
    // recorded after the loop.
    for (int32_t i = 1; i <= length && split->fCount < kMaxParameterFields - 1; ++i) {
        if (text[i] != kParameterSeparator) continue;
        RecordField(split, fieldStart, i - fieldStart);
        fieldStart = i + 1;
        separatorSeen = true;
    }
    // The text after the last separator counts even when empty. "a;;b" gives start and length 1,1
    // then 3,0 then 4,1, and "a;" gives two fields.
    if (separatorSeen)
        RecordField(split, fieldStart, length + 1 - fieldStart);
    else if (length > 0)
        RecordField(split, 1, length);
}

void ParamStringMerger::MergeParameters(const ParamSplit& stored, const ParamSplit& parameters,
                                        Str255 out) {
    if (!out) return;
    out[0] = 0;
    // Fields that only one text has are kept too: stored "a;b;c" with parameters ";x" gives
    // "a;x;c". The separators are written for empty fields as well, so ranks do not shift.
    const int16_t count = std::max(stored.fCount, parameters.fCount);
    for (int16_t j = 0; j < count; ++j) {
        if (j > 0) AppendBytes(out, &kParameterSeparator, 1);
        if (j < parameters.fCount && parameters.fLength[j] > 0)
            AppendBytes(out, parameters.fText + parameters.fStart[j], parameters.fLength[j]);
        else if (j < stored.fCount && stored.fLength[j] > 0)
            AppendBytes(out, stored.fText + stored.fStart[j], stored.fLength[j]);
    }
}
