// The UTF-16 strings: one 16-bit unit per character unit.
#pragma once

#include "toolbox/core/VString.h"
#include "toolbox/core/VStringKinds.h"

class VUniString : public VString {
public:
    bool IsUnicode() const override;
    CharSetCode GetCharSet() const override;
    int32_t GetCharSize() const override;

    bool AppendUniCString(const UniChar* units) override;
    bool AppendUniPString(const UniChar* units) override;
    // Byte text converts through the string's manager (AppendChar: a Mac byte through the
    // default one); a null pointer appends nothing.
    bool AppendPString(const uint8_t* bytes, CharSetCode charSet) override;
    bool AppendCString(const char* bytes, CharSetCode charSet, VIntlMgr* intlMgr) override;
    bool AppendChar(uint8_t byte, CharSetCode charSet) override;
    bool AppendUniChar(UniChar unit) override;

    UniChar GetUniChar(int32_t position) const override;
    void SetUniChar(int32_t position, UniChar unit) override;

protected:
    using VString::VString;
    int32_t ClipCount(const void* units, int32_t count, int32_t room) const override;
};

// A UTF-16 string in a caller's buffer: a 16-bit length unit, the units, then a 0 unit.
class VStrInMem : public VStrInMemOf<VStrInMem, VUniString, UniChar, StringKind::UniBuffer,
                                     kMaxUniBufferLength> {
public:
    // The buffer is wrapped as it is: its length unit is the current length (read as at most
    // the maximum). The maximum is taken between 0 and 65535; a null buffer holds nothing.
    using VStrInMemOf::VStrInMemOf;
};

// A UTF-16 string of at most N units in a buffer inside the object.
template <int32_t N> using VStr = VFixedStrOf<VStrInMem, UniChar, kMaxUniBufferLength, N>;

// A UTF-16 string of any length in a handle.
class VText : public VTextOf<VText, VUniString, StringKind::UniText, 2, 4> {
public:
    using VTextOf::VTextOf;
};

// The text that the file layer uses for paths.
class VTextPath : public VText {
public:
    VTextPath() = default;
    explicit VTextPath(const VString& source) : VText(source) {}
    VTextPath(const VTextPath& other) = default;
    VTextPath& operator=(const VTextPath& other) = default;
};
