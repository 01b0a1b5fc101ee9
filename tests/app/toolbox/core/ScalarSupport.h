// Shared helpers of the scalar value tests: fresh values by kind and stream bytes.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Bytes.h"
#include "toolbox/core/VDate.h"
#include "toolbox/core/VEngineServices.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VString.h"

namespace scalartest {

using kztest::Bytes;

// Gives a fresh value of the kind, owned by the caller. A kind that is not listed gives a null
// pointer, which a test has to check before use if its kinds can go beyond these.
inline std::unique_ptr<VValue> Make(VValueKind kind) {
    switch (kind) {
    case VValueKind::Empty:
        return std::unique_ptr<VValue>(new VEmpty());
    case VValueKind::Boolean:
        return std::unique_ptr<VValue>(new VBoolean());
    case VValueKind::Word:
        return std::unique_ptr<VValue>(new VWord());
    case VValueKind::Long:
        return std::unique_ptr<VValue>(new VLong());
    case VValueKind::Real:
        return std::unique_ptr<VValue>(new VReal());
    case VValueKind::Hour:
        return std::unique_ptr<VValue>(new VHour());
    case VValueKind::Date:
        return std::unique_ptr<VValue>(new VDate());
    default:
        return nullptr;
    }
}

// Writes with the caller's side big-endian and the stream's side in order.
inline Bytes Saved(VObject& value, uint32_t tag, int16_t order) {
    Handle h = nullptr;
    Bytes out;
    {
        // The stream gets the address of the handle, which is still null, and fills it in. The
        // inner block ends the stream's life before the handle is read and disposed of.
        VHandleStream stream(&h);
        EXPECT_EQ(stream.OpenWriting(), 0);
        stream.SetByteOrders(kByteOrderBigEndian, order);
        EXPECT_EQ(value.SaveToStream(&stream, tag), 0);
        EXPECT_EQ(stream.CloseWriting(true), 0);
    }
    // If a value writes nothing and no handle is made, the answer is simply no bytes.
    if (h) {
        auto* p = reinterpret_cast<uint8_t*>(*h);
        // The bytes are copied out first, because p is of no use once the handle is disposed of.
        out.assign(p, p + GetHandleSize(h));
        DisposeHandle(h);
    }
    return out;
}

// Loads from bytes stored in order; answers the load's code and the position reached.
inline int32_t Loaded(VObject& value, const Bytes& bytes, int16_t order, int32_t* position) {
    VPtrStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(stream.OpenReading(), 0);
    // The first order is that of the side the data comes from and the second that of the side it
    // goes to, so the two stand the other way round than in Saved.
    stream.SetByteOrders(order, kByteOrderBigEndian);
    // The tag flag is passed although the bytes hold no kind. A load begins at the data, so a
    // reader of tagged bytes has to take the four bytes of the kind first.
    int32_t result = value.LoadFromStream(&stream, kStreamTagValue);
    // Taken after a failed load as well; a null position means the caller does not want it.
    if (position) *position = stream.GetPos();
    stream.CloseReading();
    return result;
}

inline std::string Text(const VString& s) {
    char buf[300];
    s.ToCString(buf, sizeof buf, kCharSetOwn, nullptr);
    return buf;
}

// An engine of the tests: fixed answers, and a record of what it was asked.
class TestEngine : public IEngineServices {
public:
    void FormatReal(double, const VString&, VString& result) override {
        result.FromMacCString("R");
    }
    void GetCenturyInfo(int32_t* pivot, int32_t* century) override {
        *pivot = 0;
        *century = 19;
    }
    int32_t EvaluateTimeText(const VString& text) override {
        ++timeCalls;
        // Kept as a copy, so a test can change its string and still see what was asked.
        lastText = Text(text);
        return timeAnswer;
    }
    bool SameVariable(uint8_t scope1, const uint8_t* name1, uint8_t scope2,
                      const uint8_t* name2) override {
        ++nameCalls;
        lastScopes[0] = scope1;
        lastScopes[1] = scope2;
        // The first byte of each name is its length, and only that is kept.
        lastLengths[0] = name1[0];
        lastLengths[1] = name2[0];
        return sameAnswer;
    }
    int32_t timeAnswer = 0;
    bool sameAnswer = false;
    int timeCalls = 0, nameCalls = 0;
    std::string lastText;
    uint8_t lastScopes[2] = {0, 0};
    uint8_t lastLengths[2] = {0, 0};
};

// Installs a test engine for as long as the object lives. The member is built before the
// constructor's body and destroyed after the destructor's, so the installed pointer is good
// throughout. Ending it leaves no engine rather than the one before, so two must not overlap.
// Copying is ruled out because the copy's end would remove the engine while the first object still
// counts on it.
struct EngineInstalled {
    TestEngine engine;
    EngineInstalled() { SetEngineServices(&engine); }
    ~EngineInstalled() { SetEngineServices(nullptr); }
    EngineInstalled(const EngineInstalled&) = delete;
    EngineInstalled& operator=(const EngineInstalled&) = delete;
};

} // namespace scalartest
