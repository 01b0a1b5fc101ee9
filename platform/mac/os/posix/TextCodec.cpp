#include "TextCodec.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace kzplat::os {

namespace {

const char* IconvName(Codec codec) {
    switch (codec) {
    case Codec::MacRoman:
        return "MACINTOSH";
    case Codec::WindowsLatin1:
        return "CP1252";
    case Codec::IsoLatin1:
        return "ISO-8859-1";
    case Codec::Ascii:
        return "ASCII";
    case Codec::Utf8:
        return "UTF-8";
    case Codec::Utf16BE:
        return "UTF-16BE";
    case Codec::Utf16LE:
        return "UTF-16LE";
    case Codec::ShiftJis:
        return "SHIFT_JIS";
    }
    return "ASCII";
}

// Host-order UTF-16 so that units need no swapping after the call.
const char* HostUtf16() {
    return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

// The conversions opened so far on this thread, kept for the thread's life: opening one loads
// and binds the library's converter module each time, which costs far more than converting a
// name.
class OpenConversions {
public:
    ~OpenConversions() {
        for (const Entry& e : fEntries)
            iconv_close(e.cd);
    }
    // The conversion from -> to in its initial state, or (iconv_t)-1.
    iconv_t Get(const char* to, const char* from) {
        for (const Entry& e : fEntries)
            if (e.to == to && e.from == from) {
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        iconv_t cd = iconv_open(to, from);
        if (cd != reinterpret_cast<iconv_t>(-1)) fEntries.push_back({to, from, cd});
        return cd;
    }

private:
    // The names are the static strings of IconvName and HostUtf16.
    struct Entry {
        const char* to;
        const char* from;
        iconv_t cd;
    };
    std::vector<Entry> fEntries;
};

bool Run(const char* to, const char* from, const char* in, size_t inBytes, std::vector<char>& out) {
    thread_local OpenConversions conversions;
    iconv_t cd = conversions.Get(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out.assign(inBytes * 4 + 16, 0);
    char* src = const_cast<char*>(in);
    size_t srcLeft = inBytes;
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    bool ok = rc != static_cast<size_t>(-1) && srcLeft == 0;
    // A stateless codec needs no flush, but a failed run leaves nothing half-written.
    if (ok) ok = iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
    if (!ok) return false;
    out.resize(out.size() - dstLeft);
    return true;
}

} // namespace

bool DecodeToUtf16(Codec codec, const uint8_t* bytes, size_t count, std::vector<uint16_t>& out) {
    out.clear();
    if (count == 0) return true;
    std::vector<char> raw;
    if (!Run(HostUtf16(), IconvName(codec), reinterpret_cast<const char*>(bytes), count, raw))
        return false;
    out.resize(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    return true;
}

bool EncodeFromUtf16(Codec codec, const uint16_t* units, size_t count, std::vector<uint8_t>& out) {
    out.clear();
    if (count == 0) return true;
    std::vector<char> raw;
    if (!Run(IconvName(codec), HostUtf16(), reinterpret_cast<const char*>(units), count * 2, raw))
        return false;
    out.assign(raw.begin(), raw.end());
    return true;
}

} // namespace kzplat::os
