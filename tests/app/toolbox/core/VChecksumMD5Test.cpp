/*
 * Checks the MD5 checksum against known digests and checks that the way a message is cut into
 * AddBytes calls does not alter the result. Digest feeds a fresh object piece by piece, then asks
 * for the digest once and turns it into text through Hex. The remaining tests compare two ways of
 * feeding a large buffer and pass null or empty input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/VChecksumMD5.h"

namespace {

std::string Hex(const uint8_t* digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < kMD5DigestSize; ++i) {
        // The high half of a byte comes first, so 0xd4 is written as d4.
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 0xF];
    }
    return out;
}

// A piece of 0 means the whole message in one call. An empty message never enters the loop, so its
// digest is taken without any AddBytes call.
std::string Digest(const std::string& message, size_t piece = 0) {
    VChecksumMD5 md5;
    if (piece == 0) piece = message.size() ? message.size() : 1;
    for (size_t at = 0; at < message.size(); at += piece) {
        // The last piece may be shorter: 65 bytes in pieces of 7 make nine full calls and one of 2
        // bytes.
        size_t n = std::min(piece, message.size() - at);
        md5.AddBytes(message.data() + at, static_cast<int32_t>(n));
    }
    uint8_t digest[kMD5DigestSize];
    md5.GetDigest(digest);
    return Hex(digest);
}

struct DigestCase {
    std::string message;
    const char* digest;
};

// Padding takes at least one marker byte and eight length bytes. So 55 bytes fill one 64-byte
// block exactly and 119 fill two, while 120 need a third.
const DigestCase kCases[] = {
    // The test suite of RFC 1321.
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "0",
     "57edf4a22be3c955ac49da2e2107b67a"},
    // Around the padding boundary: from 56 bytes on the length spills into a second block.
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
    {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
    {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
    {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
};

TEST(VChecksumMD5, DigestsOfKnownMessagesInAnyPieces) {
    for (const auto& c : kCases) {
        // Pieces of 1 and 7 leave partly filled blocks between calls, 64 hands over one whole
        // block, and 32768 covers 512 blocks at once.
        for (size_t piece : {size_t(0), size_t(1), size_t(7), size_t(64), size_t(32768)}) {
            EXPECT_EQ(Digest(c.message, piece), c.digest)
                << "length " << c.message.size() << " piece " << piece;
        }
    }
}

TEST(VChecksumMD5, LargeInputInOneCallOrInFilePieces) {
    std::string data(200000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    // No known digest is needed, since the two results only have to agree. The second feeding
    // makes six full pieces and one of 3392 bytes.
    EXPECT_EQ(Digest(data), Digest(data, 32768));
}

TEST(VChecksumMD5, NullAndEmptyInputsAddNothing) {
    VChecksumMD5 md5;
    md5.AddBytes(nullptr, 10);
    md5.AddBytes("abc", 0);
    md5.AddBytes("abc", -5);
    md5.GetDigest(nullptr);
    uint8_t digest[kMD5DigestSize];
    VChecksumMD5 fresh;
    // Null data with a positive length must count as no input, so the digest is that of the empty
    // message.
    fresh.AddBytes(nullptr, 3);
    fresh.GetDigest(digest);
    EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
}

} // namespace
