/*
 * Reads a stored text into a temporary VText first and copies it to the member only on success,
 * which is how a failed read leaves the member unchanged.
 */
#include "grid/GridStreamTexts.h"

#include "dbfiles/IffStreams.h"
#include "forms/definitions/FormStreamState.h"

#include "toolbox/core/VStream.h"
#include "toolbox/core/VUniString.h"

int32_t LoadStreamText(VStream* stream, VString* member) {
    const int32_t start = stream->GetPos();
    int32_t n = 0;
    int32_t err = stream->GetLong(&n);
    if (err != 0) return err;
    if (n == 0) {
        member->Clear(kCurrentElement);
        return 0;
    }
    // The length was only peeked at; the string's own reader has to start at it again.
    stream->SetPos(start);
    VText text;
    err = text.LoadFromStream(stream, 0);
    if (err == 0) member->FromString(text);
    return err;
}

int32_t ReadChunkText(IffContext* reader, VString* member) {
    VText text;
    const int32_t err = ReadChunkUniString(reader, &text);
    if (err == kIffOk) member->FromString(text);
    return err;
}
