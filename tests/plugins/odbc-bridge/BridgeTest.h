// The bridge linked straight into a test program and entered through its real entry point,
// KazenPackex, hand-shaken with the recording host's Unicode callback. The recording host
// stands in for the real one: it makes and replaces Unistrings (612, 613), gives memory handles
// (434), answers method ids (508: "ODBC_OnError" is method 77), and records alerts (249) and the
// methods it runs (118). Each test has a private ODBC world with the SQLite driver.
#pragma once

#include <gtest/gtest.h>

#include <KzPluginTypes.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "OdbcFixture.h"

namespace kztest {

constexpr int32_t kErrorMethodId = 77;
constexpr char16_t kErrorMethodName[] = u"ODBC_OnError";

// A command's parameters: longints and texts, in order; read back after the call.
class BridgeArgs {
public:
    BridgeArgs& Long(int32_t value);
    BridgeArgs& Text(const std::u16string& text);
    BridgeArgs& Text(const std::string& ascii);
    int32_t LongAt(size_t index) const;
    std::u16string TextAt(size_t index) const;
    void** Pointers() { return fPointers.data(); }

private:
    std::deque<int32_t> fLongs;
    std::deque<std::u16string> fTexts;
    std::deque<PA_Unistring> fUnistrings;
    std::vector<void*> fPointers;
    std::vector<void*> fSlots; // per index: the long or the Unistring
    std::vector<bool> fIsText;
};

struct MethodRun {
    int32_t id;
    int32_t code;
    std::u16string text;
};

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends -1 (or -2) through the entry point.
    static void Message(int32_t selector);
    // Runs a command; answers its result.
    static intptr_t Run(int32_t command, BridgeArgs& args);
    static intptr_t Run(int32_t command, BridgeArgs&& args) { return Run(command, args); }

    // A new connection id (47), connected DSN-less to the SQLite file (60), or 0.
    int32_t Connect(const std::string& databasePath);
    // A new statement id on the connection (13), or 0.
    static int32_t AllocStatement(int32_t connection);

    // The alerts the bridge showed, in order.
    static const std::vector<std::u16string>& Alerts();
    static const std::vector<MethodRun>& MethodRuns();

    OdbcFixture fOdbc{KZ_SQLITE_ODBC_DRIVER, KZ_PSQL_ODBC_DRIVER};
};

std::u16string U16(const std::string& ascii);
std::string Ascii(const std::u16string& text);

} // namespace kztest
