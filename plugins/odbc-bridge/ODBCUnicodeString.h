// One text of the ODBC bridge, held as UTF-16 (as the host hands its texts over) and converted to
// and from the byte strings of the driver manager's narrow calls.
//
// Character-set codes: 2 is UTF-16, copied as it is; -2 is the byte strings handed to ODBC,
// which are UTF-8 (what the drivers read and write by default), in both directions. UTF-8 takes
// at most 3 bytes a UTF-16 unit (a surrogate pair takes 4 for its 2 units), so 3 × units + 1
// bytes always hold a text and its terminator.
//
// Lengths: a text handed to ODBC goes with its converted byte length (or SQL_NTS, the buffers
// being zero-terminated), never its unit count; a text read back is built from the byte count
// ODBC gave, and its length is the unit count that the conversion gives.
//
// Conversions go through the platform's CoreFoundation strings. A unit without its surrogate
// partner converts as U+FFFD. Read back, a character that the end cuts short (a driver's full
// buffer) is dropped; bytes that are no UTF-8 otherwise read as ISO Latin-1, so none is lost.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <KzPluginTypes.h>

#include <cstdint>
#include <memory>

// The driver manager writes 8-byte lengths and indicators on this build; every buffer for them
// is sized by these types.
static_assert(sizeof(SQLLEN) == 8, "SQLLEN is 8 bytes with this driver manager");
static_assert(sizeof(SQLULEN) == 8, "SQLULEN is 8 bytes with this driver manager");

constexpr int32_t kODBCCharSetUtf16 = 2;
constexpr int32_t kODBCCharSetBytes = -2;

class ODBCUnicodeString {
public:
    ODBCUnicodeString() = default;
    // From a host Unicode string: its characters and its length.
    explicit ODBCUnicodeString(const PA_Unistring& text);
    // count is in units; SQL_NTS means up to the first zero unit.
    ODBCUnicodeString(const PA_Unichar* units, SQLLEN count);
    // count is in bytes; SQL_NTS means up to the first zero byte.
    ODBCUnicodeString(const SQLCHAR* bytes, SQLLEN count);
    ODBCUnicodeString(const ODBCUnicodeString& other);
    ODBCUnicodeString& operator=(const ODBCUnicodeString& other);
    ODBCUnicodeString& operator=(const PA_Unistring& text);
    ~ODBCUnicodeString();

    // A negative count other than SQL_NTS, a null source or a count of 0 leave the object empty,
    // as does a text too long for the 32-bit size or memory that cannot be had.
    void SetUnichars(const PA_Unichar* units, SQLLEN count);
    void SetBytes(const SQLCHAR* bytes, SQLLEN count);
    void Clear();

    // The length in UTF-16 units.
    int32_t GetLength() const { return fLength; }
    // The size in bytes of the held buffer (2 × length + 2), 0 when nothing is held.
    int32_t GetByteSize() const { return fSize; }
    // The units, followed by a zero unit; null when nothing is held.
    const PA_Unichar* GetUnichars() const { return fBuffer; }

    // Zero-fills the buffer, then puts as much of the text converted to the code as fits before
    // a terminator (a zero byte for -2, a zero unit for 2), never cutting a character. Answers
    // the bytes put before the terminator; 0 for a null buffer, a size below 1 or an unknown
    // code.
    SQLLEN CopyToBuffer(void* buffer, SQLLEN bufferSize, int32_t code) const;
    // A new zero-terminated buffer holding the whole text converted to the code (3 × length + 1
    // bytes for -2, 2 × length + 2 for 2), with the converted byte length in convertedLength when
    // given; null for an empty object or an unknown code.
    std::unique_ptr<SQLCHAR[]> CreateCharsBuffer(int32_t code,
                                                 SQLLEN* convertedLength = nullptr) const;
    // Replaces the characters of a host Unistring (a text parameter) with this text, through
    // the host; an empty object leaves it empty. Nothing for a null target.
    void SetUnistring(PA_Unistring* target) const;

private:
    // Takes units that are count long; false (and empty) when they cannot be held.
    bool Hold(const PA_Unichar* units, size_t count);

    int32_t fSize = 0;
    int32_t fLength = 0;
    PA_Unichar* fBuffer = nullptr;
};
