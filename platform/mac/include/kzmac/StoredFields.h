// The one set of loads and stores of stored fields: integers of 8, 16, 24, 32 and 64 bits,
// signed and unsigned, big-endian, little-endian and in the host's order, at any alignment;
// IEEE reals in the same three orders; and the 10-byte extended real.
//
// Every layer reads and writes stored layouts through these routines, never by hand and never
// by casting a struct over bytes. They live in the platform stand-in layer because it is the
// lowest layer and reads stored layouts itself (resource forks, AppleDouble companions,
// keyboard layouts); the toolbox core reaches them through "toolbox/core/StoredFields.h", and
// the build-time tools include this header alone (it needs nothing else of the platform,
// except the extended-real pair, which is defined with the platform's floating point).
//
// Three forms:
//   - unchecked loads and stores at an address, for fields whose room the caller has checked
//     (LoadU16BE(p), Store32LE(p, v)); they are constexpr on const uint8_t* / uint8_t*, and
//     also take any other byte address (char*, void*);
//   - FieldReader and FieldWriter over a buffer of known size, for untrusted data: a field that
//     does not lie wholly inside the buffer reads as 0 (or is not written) and clears ok(), so a
//     walk over a malformed table is checked once, at its end;
//   - Append16BE(out, v) and the like, for building a layout in a byte container.
//
// Names: Load + U (unsigned) or S (signed, sign-extended from the field's width) + bits +
// BE / LE / Native. A store takes the unsigned type of its width; a signed value is stored as
// its two's-complement bytes, so there is one store per width and order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The address of a field to load, as bytes.
struct FieldIn {
    const uint8_t* p;
    constexpr FieldIn(const uint8_t* bytes) : p(bytes) {}
    FieldIn(const void* bytes) : p(static_cast<const uint8_t*>(bytes)) {}
};

// The address of a field to store, as bytes.
struct FieldOut {
    uint8_t* p;
    constexpr FieldOut(uint8_t* bytes) : p(bytes) {}
    FieldOut(void* bytes) : p(static_cast<uint8_t*>(bytes)) {}
};

// True when a field of length bytes at offset lies wholly inside a buffer of size bytes;
// no sum is formed, so no offset can wrap around.
constexpr bool FieldFits(size_t size, size_t offset, size_t length) {
    return offset <= size && length <= size - offset;
}

namespace stored_fields_detail {

// The unsigned type of a whole machine load of N bytes (2, 4 or 8), else void.
template <int N> struct Word { using type = void; };
template <> struct Word<2> { using type = uint16_t; };
template <> struct Word<4> { using type = uint32_t; };
template <> struct Word<8> { using type = uint64_t; };

// The N bytes at p as one unaligned load in the host's order: the compilers do not always merge
// the byte loop below into one load, and these loads run for every stored field read.
template <int N> uint64_t LoadWord(const uint8_t* p) {
    typename Word<N>::type v;
    __builtin_memcpy(&v, p, N);
    return v;
}
template <int N> uint64_t Swapped(uint64_t v) {
    if constexpr (N == 2)
        return __builtin_bswap16(static_cast<uint16_t>(v));
    else if constexpr (N == 4)
        return __builtin_bswap32(static_cast<uint32_t>(v));
    else
        return __builtin_bswap64(v);
}

template <int N> constexpr uint64_t LoadBE(const uint8_t* p) {
    if constexpr (!std::is_void_v<typename Word<N>::type>) {
        if (!std::is_constant_evaluated()) {
            const uint64_t v = LoadWord<N>(p);
            return std::endian::native == std::endian::big ? v : Swapped<N>(v);
        }
    }
    uint64_t v = 0;
    for (int i = 0; i < N; ++i)
        v = v << 8 | p[i];
    return v;
}

template <int N> constexpr uint64_t LoadLE(const uint8_t* p) {
    if constexpr (!std::is_void_v<typename Word<N>::type>) {
        if (!std::is_constant_evaluated()) {
            const uint64_t v = LoadWord<N>(p);
            return std::endian::native == std::endian::little ? v : Swapped<N>(v);
        }
    }
    uint64_t v = 0;
    for (int i = N - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

template <int N> constexpr uint64_t LoadNative(const uint8_t* p) {
    if constexpr (std::endian::native == std::endian::big)
        return LoadBE<N>(p);
    else
        return LoadLE<N>(p);
}

template <int N> void StoreWord(uint8_t* p, uint64_t v) {
    const auto w = static_cast<typename Word<N>::type>(v);
    __builtin_memcpy(p, &w, N);
}

template <int N> constexpr void StoreBE(uint8_t* p, uint64_t v) {
    if constexpr (!std::is_void_v<typename Word<N>::type>) {
        if (!std::is_constant_evaluated()) {
            StoreWord<N>(p, std::endian::native == std::endian::big ? v : Swapped<N>(v));
            return;
        }
    }
    for (int i = N - 1; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

template <int N> constexpr void StoreLE(uint8_t* p, uint64_t v) {
    if constexpr (!std::is_void_v<typename Word<N>::type>) {
        if (!std::is_constant_evaluated()) {
            StoreWord<N>(p, std::endian::native == std::endian::little ? v : Swapped<N>(v));
            return;
        }
    }
    for (int i = 0; i < N; ++i) {
        p[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

template <int N> constexpr void StoreNative(uint8_t* p, uint64_t v) {
    if constexpr (std::endian::native == std::endian::big)
        StoreBE<N>(p, v);
    else
        StoreLE<N>(p, v);
}

constexpr int32_t SignExtend24(uint32_t v) {
    return static_cast<int32_t>(v ^ 0x800000u) - 0x800000;
}

} // namespace stored_fields_detail

// --- unchecked loads ---

constexpr uint8_t LoadU8(FieldIn f) {
    return f.p[0];
}
constexpr int8_t LoadS8(FieldIn f) {
    return static_cast<int8_t>(f.p[0]);
}

constexpr uint16_t LoadU16BE(FieldIn f) {
    return static_cast<uint16_t>(stored_fields_detail::LoadBE<2>(f.p));
}
constexpr uint16_t LoadU16LE(FieldIn f) {
    return static_cast<uint16_t>(stored_fields_detail::LoadLE<2>(f.p));
}
constexpr uint16_t LoadU16Native(FieldIn f) {
    return static_cast<uint16_t>(stored_fields_detail::LoadNative<2>(f.p));
}
constexpr int16_t LoadS16BE(FieldIn f) {
    return static_cast<int16_t>(LoadU16BE(f));
}
constexpr int16_t LoadS16LE(FieldIn f) {
    return static_cast<int16_t>(LoadU16LE(f));
}
constexpr int16_t LoadS16Native(FieldIn f) {
    return static_cast<int16_t>(LoadU16Native(f));
}

constexpr uint32_t LoadU24BE(FieldIn f) {
    return static_cast<uint32_t>(stored_fields_detail::LoadBE<3>(f.p));
}
constexpr uint32_t LoadU24LE(FieldIn f) {
    return static_cast<uint32_t>(stored_fields_detail::LoadLE<3>(f.p));
}
constexpr uint32_t LoadU24Native(FieldIn f) {
    return static_cast<uint32_t>(stored_fields_detail::LoadNative<3>(f.p));
}
constexpr int32_t LoadS24BE(FieldIn f) {
    return stored_fields_detail::SignExtend24(LoadU24BE(f));
}
constexpr int32_t LoadS24LE(FieldIn f) {
    return stored_fields_detail::SignExtend24(LoadU24LE(f));
}
constexpr int32_t LoadS24Native(FieldIn f) {
    return stored_fields_detail::SignExtend24(LoadU24Native(f));
}

constexpr uint32_t LoadU32BE(FieldIn f) {
    return static_cast<uint32_t>(stored_fields_detail::LoadBE<4>(f.p));
}
constexpr uint32_t LoadU32LE(FieldIn f) {
    return static_cast<uint32_t>(stored_fields_detail::LoadLE<4>(f.p));
}
constexpr uint32_t LoadU32Native(FieldIn f) {
    return static_cast<uint32_t>(stored_fields_detail::LoadNative<4>(f.p));
}
constexpr int32_t LoadS32BE(FieldIn f) {
    return static_cast<int32_t>(LoadU32BE(f));
}
constexpr int32_t LoadS32LE(FieldIn f) {
    return static_cast<int32_t>(LoadU32LE(f));
}
constexpr int32_t LoadS32Native(FieldIn f) {
    return static_cast<int32_t>(LoadU32Native(f));
}

constexpr uint64_t LoadU64BE(FieldIn f) {
    return stored_fields_detail::LoadBE<8>(f.p);
}
constexpr uint64_t LoadU64LE(FieldIn f) {
    return stored_fields_detail::LoadLE<8>(f.p);
}
constexpr uint64_t LoadU64Native(FieldIn f) {
    return stored_fields_detail::LoadNative<8>(f.p);
}
constexpr int64_t LoadS64BE(FieldIn f) {
    return static_cast<int64_t>(LoadU64BE(f));
}
constexpr int64_t LoadS64LE(FieldIn f) {
    return static_cast<int64_t>(LoadU64LE(f));
}
constexpr int64_t LoadS64Native(FieldIn f) {
    return static_cast<int64_t>(LoadU64Native(f));
}

constexpr float LoadF32BE(FieldIn f) {
    return std::bit_cast<float>(LoadU32BE(f));
}
constexpr float LoadF32LE(FieldIn f) {
    return std::bit_cast<float>(LoadU32LE(f));
}
constexpr float LoadF32Native(FieldIn f) {
    return std::bit_cast<float>(LoadU32Native(f));
}
constexpr double LoadF64BE(FieldIn f) {
    return std::bit_cast<double>(LoadU64BE(f));
}
constexpr double LoadF64LE(FieldIn f) {
    return std::bit_cast<double>(LoadU64LE(f));
}
constexpr double LoadF64Native(FieldIn f) {
    return std::bit_cast<double>(LoadU64Native(f));
}

// --- unchecked stores ---

constexpr void StoreU8(FieldOut f, uint8_t v) {
    f.p[0] = v;
}

constexpr void Store16BE(FieldOut f, uint16_t v) {
    stored_fields_detail::StoreBE<2>(f.p, v);
}
constexpr void Store16LE(FieldOut f, uint16_t v) {
    stored_fields_detail::StoreLE<2>(f.p, v);
}
constexpr void Store16Native(FieldOut f, uint16_t v) {
    stored_fields_detail::StoreNative<2>(f.p, v);
}
// The low 24 bits of v.
constexpr void Store24BE(FieldOut f, uint32_t v) {
    stored_fields_detail::StoreBE<3>(f.p, v);
}
constexpr void Store24LE(FieldOut f, uint32_t v) {
    stored_fields_detail::StoreLE<3>(f.p, v);
}
constexpr void Store24Native(FieldOut f, uint32_t v) {
    stored_fields_detail::StoreNative<3>(f.p, v);
}
constexpr void Store32BE(FieldOut f, uint32_t v) {
    stored_fields_detail::StoreBE<4>(f.p, v);
}
constexpr void Store32LE(FieldOut f, uint32_t v) {
    stored_fields_detail::StoreLE<4>(f.p, v);
}
constexpr void Store32Native(FieldOut f, uint32_t v) {
    stored_fields_detail::StoreNative<4>(f.p, v);
}
constexpr void Store64BE(FieldOut f, uint64_t v) {
    stored_fields_detail::StoreBE<8>(f.p, v);
}
constexpr void Store64LE(FieldOut f, uint64_t v) {
    stored_fields_detail::StoreLE<8>(f.p, v);
}
constexpr void Store64Native(FieldOut f, uint64_t v) {
    stored_fields_detail::StoreNative<8>(f.p, v);
}

constexpr void StoreF32BE(FieldOut f, float v) {
    Store32BE(f, std::bit_cast<uint32_t>(v));
}
constexpr void StoreF32LE(FieldOut f, float v) {
    Store32LE(f, std::bit_cast<uint32_t>(v));
}
constexpr void StoreF32Native(FieldOut f, float v) {
    Store32Native(f, std::bit_cast<uint32_t>(v));
}
constexpr void StoreF64BE(FieldOut f, double v) {
    Store64BE(f, std::bit_cast<uint64_t>(v));
}
constexpr void StoreF64LE(FieldOut f, double v) {
    Store64LE(f, std::bit_cast<uint64_t>(v));
}
constexpr void StoreF64Native(FieldOut f, double v) {
    Store64Native(f, std::bit_cast<uint64_t>(v));
}

// The 10-byte extended real (big-endian sign and 15-bit exponent, then the 64-bit significand
// with its explicit integer bit), converted to and from a double. One conversion exists: the
// platform's x80tod and dtox80, which these call.
constexpr int32_t kExtendedRealSize = 10;
double LoadX80(FieldIn f);
void StoreX80(FieldOut f, double v);

// --- byte swaps of values ---

constexpr uint16_t ByteSwapped16(uint16_t v) {
    return __builtin_bswap16(v);
}
constexpr uint32_t ByteSwapped32(uint32_t v) {
    return __builtin_bswap32(v);
}
constexpr uint64_t ByteSwapped64(uint64_t v) {
    return __builtin_bswap64(v);
}

// --- four-character codes ---

// The code written as its four characters ("STR#"), as the big-endian field it is stored as.
constexpr uint32_t FourCharCodeOf(const char (&text)[5]) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(text[0]), static_cast<uint8_t>(text[1]),
                              static_cast<uint8_t>(text[2]), static_cast<uint8_t>(text[3])};
    return LoadU32BE(bytes);
}

// --- appending to a byte container (anything with push_back of its value_type) ---

namespace stored_fields_detail {

template <int N, class Bytes> constexpr void AppendBE(Bytes& out, uint64_t v) {
    for (int shift = 8 * (N - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<typename Bytes::value_type>(static_cast<uint8_t>(v >> shift)));
}

template <int N, class Bytes> constexpr void AppendLE(Bytes& out, uint64_t v) {
    for (int shift = 0; shift < 8 * N; shift += 8)
        out.push_back(static_cast<typename Bytes::value_type>(static_cast<uint8_t>(v >> shift)));
}

} // namespace stored_fields_detail

template <class Bytes> constexpr void Append16BE(Bytes& out, uint16_t v) {
    stored_fields_detail::AppendBE<2>(out, v);
}
template <class Bytes> constexpr void Append24BE(Bytes& out, uint32_t v) {
    stored_fields_detail::AppendBE<3>(out, v);
}
template <class Bytes> constexpr void Append32BE(Bytes& out, uint32_t v) {
    stored_fields_detail::AppendBE<4>(out, v);
}
template <class Bytes> constexpr void Append64BE(Bytes& out, uint64_t v) {
    stored_fields_detail::AppendBE<8>(out, v);
}
template <class Bytes> constexpr void Append16LE(Bytes& out, uint16_t v) {
    stored_fields_detail::AppendLE<2>(out, v);
}
template <class Bytes> constexpr void Append24LE(Bytes& out, uint32_t v) {
    stored_fields_detail::AppendLE<3>(out, v);
}
template <class Bytes> constexpr void Append32LE(Bytes& out, uint32_t v) {
    stored_fields_detail::AppendLE<4>(out, v);
}
template <class Bytes> constexpr void Append64LE(Bytes& out, uint64_t v) {
    stored_fields_detail::AppendLE<8>(out, v);
}

// --- bounds-checked forms over a buffer of known size ---

// Reads fields at offsets into untrusted bytes. A field that does not lie wholly inside the
// buffer reads as 0 and clears ok(); ok() never comes back once cleared.
class FieldReader {
public:
    constexpr FieldReader(const uint8_t* data, size_t size) : fData(data), fSize(data ? size : 0) {}
    FieldReader(const void* data, size_t size)
        : FieldReader(static_cast<const uint8_t*>(data), size) {}

    constexpr bool ok() const { return fOk; }
    constexpr const uint8_t* data() const { return fData; }
    constexpr size_t size() const { return fSize; }
    // Whether a field fits, without touching ok().
    constexpr bool Fits(size_t offset, size_t length) const {
        return FieldFits(fSize, offset, length);
    }
    // Like Fits, but a field that does not fit clears ok().
    constexpr bool Require(size_t offset, size_t length) {
        if (Fits(offset, length)) return true;
        fOk = false;
        return false;
    }

    constexpr uint8_t LoadU8(size_t at) { return Require(at, 1) ? ::LoadU8(fData + at) : 0; }
    constexpr int8_t LoadS8(size_t at) { return Require(at, 1) ? ::LoadS8(fData + at) : 0; }

    constexpr uint16_t LoadU16BE(size_t at) { return Require(at, 2) ? ::LoadU16BE(fData + at) : 0; }
    constexpr uint16_t LoadU16LE(size_t at) { return Require(at, 2) ? ::LoadU16LE(fData + at) : 0; }
    constexpr uint16_t LoadU16Native(size_t at) {
        return Require(at, 2) ? ::LoadU16Native(fData + at) : 0;
    }
    constexpr int16_t LoadS16BE(size_t at) { return Require(at, 2) ? ::LoadS16BE(fData + at) : 0; }
    constexpr int16_t LoadS16LE(size_t at) { return Require(at, 2) ? ::LoadS16LE(fData + at) : 0; }
    constexpr int16_t LoadS16Native(size_t at) {
        return Require(at, 2) ? ::LoadS16Native(fData + at) : 0;
    }

    constexpr uint32_t LoadU24BE(size_t at) { return Require(at, 3) ? ::LoadU24BE(fData + at) : 0; }
    constexpr uint32_t LoadU24LE(size_t at) { return Require(at, 3) ? ::LoadU24LE(fData + at) : 0; }
    constexpr int32_t LoadS24BE(size_t at) { return Require(at, 3) ? ::LoadS24BE(fData + at) : 0; }
    constexpr int32_t LoadS24LE(size_t at) { return Require(at, 3) ? ::LoadS24LE(fData + at) : 0; }

    constexpr uint32_t LoadU32BE(size_t at) { return Require(at, 4) ? ::LoadU32BE(fData + at) : 0; }
    constexpr uint32_t LoadU32LE(size_t at) { return Require(at, 4) ? ::LoadU32LE(fData + at) : 0; }
    constexpr uint32_t LoadU32Native(size_t at) {
        return Require(at, 4) ? ::LoadU32Native(fData + at) : 0;
    }
    constexpr int32_t LoadS32BE(size_t at) { return Require(at, 4) ? ::LoadS32BE(fData + at) : 0; }
    constexpr int32_t LoadS32LE(size_t at) { return Require(at, 4) ? ::LoadS32LE(fData + at) : 0; }
    constexpr int32_t LoadS32Native(size_t at) {
        return Require(at, 4) ? ::LoadS32Native(fData + at) : 0;
    }

    constexpr uint64_t LoadU64BE(size_t at) { return Require(at, 8) ? ::LoadU64BE(fData + at) : 0; }
    constexpr uint64_t LoadU64LE(size_t at) { return Require(at, 8) ? ::LoadU64LE(fData + at) : 0; }
    constexpr uint64_t LoadU64Native(size_t at) {
        return Require(at, 8) ? ::LoadU64Native(fData + at) : 0;
    }
    constexpr int64_t LoadS64BE(size_t at) { return Require(at, 8) ? ::LoadS64BE(fData + at) : 0; }
    constexpr int64_t LoadS64LE(size_t at) { return Require(at, 8) ? ::LoadS64LE(fData + at) : 0; }
    constexpr int64_t LoadS64Native(size_t at) {
        return Require(at, 8) ? ::LoadS64Native(fData + at) : 0;
    }

    constexpr double LoadF64BE(size_t at) { return Require(at, 8) ? ::LoadF64BE(fData + at) : 0; }
    constexpr double LoadF64LE(size_t at) { return Require(at, 8) ? ::LoadF64LE(fData + at) : 0; }
    constexpr double LoadF64Native(size_t at) {
        return Require(at, 8) ? ::LoadF64Native(fData + at) : 0;
    }
    double LoadX80(size_t at) { return Require(at, kExtendedRealSize) ? ::LoadX80(fData + at) : 0; }

private:
    const uint8_t* fData;
    size_t fSize;
    bool fOk = true;
};

// Writes fields at offsets into a buffer of known size. A field that does not lie wholly
// inside it is not written at all and clears ok().
class FieldWriter {
public:
    constexpr FieldWriter(uint8_t* data, size_t size) : fData(data), fSize(data ? size : 0) {}
    FieldWriter(void* data, size_t size) : FieldWriter(static_cast<uint8_t*>(data), size) {}

    constexpr bool ok() const { return fOk; }
    constexpr uint8_t* data() const { return fData; }
    constexpr size_t size() const { return fSize; }
    constexpr bool Fits(size_t offset, size_t length) const {
        return FieldFits(fSize, offset, length);
    }
    constexpr bool Require(size_t offset, size_t length) {
        if (Fits(offset, length)) return true;
        fOk = false;
        return false;
    }

    constexpr void StoreU8(size_t at, uint8_t v) {
        if (Require(at, 1)) ::StoreU8(fData + at, v);
    }
    constexpr void Store16BE(size_t at, uint16_t v) {
        if (Require(at, 2)) ::Store16BE(fData + at, v);
    }
    constexpr void Store16LE(size_t at, uint16_t v) {
        if (Require(at, 2)) ::Store16LE(fData + at, v);
    }
    constexpr void Store16Native(size_t at, uint16_t v) {
        if (Require(at, 2)) ::Store16Native(fData + at, v);
    }
    constexpr void Store24BE(size_t at, uint32_t v) {
        if (Require(at, 3)) ::Store24BE(fData + at, v);
    }
    constexpr void Store24LE(size_t at, uint32_t v) {
        if (Require(at, 3)) ::Store24LE(fData + at, v);
    }
    constexpr void Store32BE(size_t at, uint32_t v) {
        if (Require(at, 4)) ::Store32BE(fData + at, v);
    }
    constexpr void Store32LE(size_t at, uint32_t v) {
        if (Require(at, 4)) ::Store32LE(fData + at, v);
    }
    constexpr void Store32Native(size_t at, uint32_t v) {
        if (Require(at, 4)) ::Store32Native(fData + at, v);
    }
    constexpr void Store64BE(size_t at, uint64_t v) {
        if (Require(at, 8)) ::Store64BE(fData + at, v);
    }
    constexpr void Store64LE(size_t at, uint64_t v) {
        if (Require(at, 8)) ::Store64LE(fData + at, v);
    }
    constexpr void Store64Native(size_t at, uint64_t v) {
        if (Require(at, 8)) ::Store64Native(fData + at, v);
    }
    constexpr void StoreF64BE(size_t at, double v) {
        if (Require(at, 8)) ::StoreF64BE(fData + at, v);
    }
    constexpr void StoreF64LE(size_t at, double v) {
        if (Require(at, 8)) ::StoreF64LE(fData + at, v);
    }
    constexpr void StoreF64Native(size_t at, double v) {
        if (Require(at, 8)) ::StoreF64Native(fData + at, v);
    }
    void StoreX80(size_t at, double v) {
        if (Require(at, kExtendedRealSize)) ::StoreX80(fData + at, v);
    }

private:
    uint8_t* fData;
    size_t fSize;
    bool fOk = true;
};
