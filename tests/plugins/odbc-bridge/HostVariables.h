// Host variables for the bridge's tests, kept behind the recording host the way a host of the
// newer generation keeps them: pointers name them (services 585, 586 and 662 read, write and
// describe them, texts as Unistrings of kind 33 and text arrays of kind 34), Unistrings are made,
// changed and freed through 612 to 615, and handles through 434. The newer library linked into
// the test program is hand-shaken with the recording host's Unicode callback while the object
// lives.
#pragma once

#include <KzPluginAPI.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kztest {

class HostVariables {
public:
    HostVariables();
    ~HostVariables();
    HostVariables(const HostVariables&) = delete;
    HostVariables& operator=(const HostVariables&) = delete;

    // A pointer to the variable of that name, declared or not.
    static PointerBlock Pointer(const std::string& name);

    void SetLongint(const std::string& name, int32_t value);
    void SetReal(const std::string& name, double value);
    void SetText(const std::string& name, const std::u16string& text);
    void SetBlob(const std::string& name, const std::string& bytes);
    void SetLongintArray(const std::string& name, const std::vector<int32_t>& values);
    void SetIntegerArray(const std::string& name, const std::vector<int16_t>& values);
    void SetBooleanArray(const std::string& name, const std::vector<bool>& values);
    void SetTextArray(const std::string& name, const std::vector<std::u16string>& texts);
    // A text array in the older kind (18), its texts in handles of Mac-set bytes, as a host of
    // the older generation keeps it: reading it lends a new elements handle whose texts stay the
    // host's, setting it takes the texts and frees the old ones.
    void SetOlderTextArray(const std::string& name, const std::vector<std::string>& texts);

    PA_VariableKind Kind(const std::string& name) const;
    int32_t Longint(const std::string& name) const;
    double Real(const std::string& name) const;
    std::u16string Text(const std::string& name) const;
    std::vector<int32_t> LongintArray(const std::string& name) const;
    std::vector<int16_t> IntegerArray(const std::string& name) const;
    std::vector<std::u16string> TextArray(const std::string& name) const;
    std::vector<std::string> OlderTextArray(const std::string& name) const;

    // Unistrings made through the host that no variable holds (the bridge's leaks).
    size_t StrayUnistrings() const;
    // Numeric arrays set with the very elements handle that reading them lent out.
    int LentHandlesBack() const { return fLentHandlesBack; }
    // Older text arrays set with a text handle the array already held.
    int TextsHandedBack() const { return fTextsHandedBack; }

private:
    void Serve();
    void Store(const std::string& name, const PA_Variable& variable);
    void Release(PA_Variable& variable);
    PA_Unistring MakeUnistring(const PA_Unichar* units, size_t count);
    bool FreeUnistring(PA_Unichar* units);
    static std::string NameOf(intptr_t pointer);

    std::map<std::string, PA_Variable> fVariables;
    std::set<PA_Unichar*> fUnistrings;
    int fLentHandlesBack = 0;
    int fTextsHandedBack = 0;
};

} // namespace kztest
