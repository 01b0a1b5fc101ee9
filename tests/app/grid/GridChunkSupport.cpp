/*
 * Builds FORM streams by hand or through the IFF writer, and reads a chunk back through a
 * callback. The two public writing helpers share one routine over an in-memory handle and differ
 * in how much of its bytes they cut off. For reading, the form handler opens the group, and the
 * callback's answer travels back in the client record.
 */
#include "GridChunkSupport.h"

#include <kzmac/MacMemory.h>

#include "dbfiles/IffStreams.h"

namespace gridtest {

namespace {

void PutLong(Bytes& b, uint32_t v, bool reversed) {
    const uint8_t be[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    for (int i = 0; i < 4; ++i)
        b.push_back(be[reversed ? 3 - i : i]);
}

uint32_t Id(const char (&id)[5]) {
    return uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 |
           uint32_t(uint8_t(id[2])) << 8 | uint32_t(uint8_t(id[3]));
}

struct Reading {
    const std::function<int32_t(IffContext*)>* read;
    int32_t result;
};

int32_t FormHandler(IffContext* c) {
    auto* r = static_cast<Reading*>(c->client);
    IffContext child;
    int32_t err = IffOpenGroupReader(c, &child);
    if (err != kIffOk) return err;
    const int32_t id = IffReadChunkHeader(&child);
    // A negative header result or the callback's answer goes into the client record while the
    // handler itself reports success, so the group is closed either way. One header is read; later
    // members are not looked at.
    r->result = id < 0 ? id : (*r->read)(&child);
    IffCloseGroupReader(&child);
    return kIffOk;
}

} // namespace

Bytes FormAround(const char (&id)[5], const Bytes& body, bool reversed) {
    Bytes chunk;
    PutLong(chunk, Id(id), reversed);
    PutLong(chunk, uint32_t(body.size()), reversed);
    chunk.insert(chunk.end(), body.begin(), body.end());
    // The pad counts in the FORM's size but not in the chunk's: a 3-byte body makes a chunk of 8 +
    // 3 + 1 = 12 bytes and a FORM size of 16 with the subtype.
    if (chunk.size() % 2) chunk.push_back(0);
    Bytes out;
    PutLong(out, Id("FORM"), reversed);
    PutLong(out, uint32_t(chunk.size() + 4), reversed);
    PutLong(out, Id("TEST"), reversed);
    out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

namespace {

// The whole stream write leaves inside a FORM 'TEST'.
Bytes WrittenForm(const std::function<int32_t(IffContext*)>& write, int32_t* result) {
    Handle h = NewHandle(0);
    IffStream* stream = IffOpenHandleStream(h, 0);
    IffContext top, form;
    IffOpenWriter(stream, &top, kIffUnknownSize);
    IffStartGroup(&top, kIffForm, kIffUnknownSize, int32_t(Id("TEST")), &form);
    const int32_t err = write(&form);
    if (result) *result = err;
    // The sizes were left unknown at the start, so the group and the stream are closed before the
    // bytes are copied.
    IffCloseGroupWriter(&form);
    IffCloseStream(stream);
    Bytes all = kztest::HandleBytes(h);
    DisposeHandle(h);
    return all;
}

} // namespace

Bytes WrittenMembers(const std::function<int32_t(IffContext*)>& write, int32_t* result) {
    const Bytes all = WrittenForm(write, result);
    if (all.size() < 12) return {};
    return Bytes(all.begin() + 12, all.end());
}

Bytes WrittenChunk(const std::function<int32_t(IffContext*)>& write, int32_t* result) {
    Bytes all = WrittenForm(write, result);
    // Past the FORM header and its subtype; the pad byte is left out.
    if (all.size() < 20) return {};
    // Bytes 16 to 19 hold the chunk's big-endian size. A size of 3 takes 11 of the 12 bytes after
    // the FORM header, and the min stops a size larger than the data.
    const size_t size =
        size_t(all[16]) << 24 | size_t(all[17]) << 16 | size_t(all[18]) << 8 | size_t(all[19]);
    return Bytes(all.begin() + 12, all.begin() + 12 + std::min(all.size() - 12, size + 8));
}

int32_t ReadFirstChunk(const Bytes& bytes, const std::function<int32_t(IffContext*)>& read) {
    Handle h = kztest::NewHandleWith(bytes);
    IffStream* stream = IffOpenHandleStream(h, 0);
    // Starts as an error, so a stream in which no form is met does not read as success.
    Reading r{&read, kIffMisuse};
    IffClientFrame frame;
    frame.form = FormHandler;
    const int32_t err = IffReadStream(stream, &frame, &r);
    IffCloseStream(stream);
    DisposeHandle(h);
    return err != kIffOk ? err : r.result;
}

} // namespace gridtest
