// Project methods for plug-ins over the sample structure with its methods, through the
// dispatcher: the name list holds the structure's methods in list order, and a method run by
// number with cells receives its parameter and writes its result to cell 0, in both real forms.
#include <gtest/gtest.h>
#include <kzmac/MacFP.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "SampleDatabase.h"
#include "SampleOpenFixture.h"
#include "forms/definitions/MethodResources.h"
#include "language/LanguageLineEvaluator.h"
#include "language/LineExecution.h"
#include "language/MethodLookup.h"
#include "language/ProcessLanguageGlobals.h"
#include "pluginhost/DispatchExternCall.h"

namespace {

// Fixture that opens the sample structure and puts the language line evaluator in place for each
// test. The base class is set up first and torn down last, so the evaluator is swapped only while
// the base fixture is up, and the one found at the start is put back.
class MethodSelectorsSample : public kzsampletest::SampleOpen {
protected:
    void SetUp() override {
        SampleOpen::SetUp();
        fKept = LineEvaluator();
        SetLineEvaluator(&LanguageLineEvaluator());
        // Cleared on both sides of a test, since the run below expects it to be 0 and an error
        // left by another test would fail that check.
        gLanguageRuntimeError = 0;
    }
    void TearDown() override {
        gLanguageRuntimeError = 0;
        SetLineEvaluator(fKept);
        SampleOpen::TearDown();
    }
    // The number 117 answers for the name.
    static intptr_t MethodNumber(const char* name) {
        // The block starts zeroed, and the same block carries the name in and the number out, in
        // fParam1. The caller takes only a number above 0 as a method it can run.
        EngineBlock block{};
        kztest::SetPascal(block.fName, name);
        DispatchExternCall(-117, &block);
        return block.fParam1;
    }
    ILineEvaluator* fKept = nullptr;
};

TEST_F(MethodSelectorsSample, TheNameListHoldsTheStructuresMethods) {
    Make({"--methods"});
    Opened([&](DatabaseOpenState&) {
        EngineBlock block{};
        DispatchExternCall(-442, &block);
        ASSERT_EQ(+block.fError, 0);
        const int16_t count = ProjectMethodCount();
        ASSERT_EQ(count, int16_t(std::size(kSampleMethods)));
        EXPECT_EQ(intptr_t{block.fParam2}, count);
        Handle names = reinterpret_cast<Handle>(block.fHandle);
        Handle ids = reinterpret_cast<Handle>(block.fParam1);
        // The names take a 2-byte element size, an element 0 of 32 bytes and 32 bytes for each
        // method; the ids take 2 bytes each, with an element 0 as well. Three methods would give
        // 130 and 8 bytes.
        ASSERT_EQ(GetHandleSize(names), 34 + 32 * count);
        ASSERT_EQ(GetHandleSize(ids), 2 * (count + 1));
        int16_t elementSize = 0;
        std::memcpy(&elementSize, *names, 2);
        EXPECT_EQ(elementSize, 32);
        std::vector<std::string> listed, expected;
        for (int16_t i = 1; i <= count; ++i) {
            // Elements count from 0 and methods from 1, so method 1 has its name at byte 34 and
            // its id at byte 2.
            listed.push_back(kztest::PascalText(reinterpret_cast<uint8_t*>(*names) + 2 + 32 * i));
            Str255 name;
            GetProjectMethodName(ProjectMethodList(), count, i, name);
            expected.push_back(kztest::PascalText(name));
            int16_t id = 0;
            std::memcpy(&id, *ids + 2 * i, 2);
            EXPECT_EQ(id, ProjectMethodResourceId(ProjectMethodList(), count, i));
        }
        EXPECT_EQ(listed, expected);
        std::vector<std::string> sample;
        for (const SampleMethod& m : kSampleMethods)
            sample.push_back(m.name);
        // Sorted only after the comparison in list order above: the sample's own table need not
        // follow that order, so here just the set of names counts.
        std::sort(listed.begin(), listed.end());
        std::sort(sample.begin(), sample.end());
        EXPECT_EQ(listed, sample);
        DisposeHandle(names);
        DisposeHandle(ids);
    });
}

TEST_F(MethodSelectorsSample, ARunByNumberWritesTheResultToCellZero) {
    Make({"--methods"});
    Opened([&](DatabaseOpenState&) {
        InstallMethodResourceLoader();
        const intptr_t twice = MethodNumber("Twice");
        ASSERT_GT(twice, 0);
        for (const bool native : {true, false}) {
            SCOPED_TRACE(native ? "doubles" : "extended reals");
            // Cell 0 is for the result and cell 1 for the parameter. fParam2 counts parameters
            // alone, so it is 1 for these two cells.
            Handle cells = NewHandleClear(2 * sizeof(PA_Variable));
            auto* cell = reinterpret_cast<PA_Variable*>(*cells);
            cell[1].fType = eVK_Real;
            const double parameter = 21;
            if (native) {
                cell[1].uValue.fReal = parameter;
            } else {
                extended80 x;
                dtox80(&parameter, &x);
                // The extended real is laid over the value's storage byte for byte, and the result
                // is read back the same way.
                std::memcpy(&cell[1].uValue, &x, sizeof x);
            }
            EngineBlock block{};
            block.fParam1 = twice;
            block.fParam2 = 1;
            block.fHandle = cells;
            // The sign selects the real form: -118 for doubles, 118 for extended reals.
            DispatchExternCall(native ? -118 : 118, &block);
            EXPECT_EQ(+block.fError, 0);
            EXPECT_EQ(gLanguageRuntimeError, 0);
            // Taken from the handle again, since a handle's block may move during the call and
            // leave the earlier pointer stale.
            cell = reinterpret_cast<PA_Variable*>(*cells);
            ASSERT_EQ(cell[0].fType, eVK_Real);
            double result = 0;
            if (native) {
                result = cell[0].uValue.fReal;
            } else {
                extended80 x;
                std::memcpy(&x, &cell[0].uValue, sizeof x);
                result = x80tod(&x);
            }
            // 21 doubled is 42, which both real forms hold exactly, so no tolerance is needed.
            EXPECT_EQ(result, 42);
            DisposeHandle(cells);
        }
        RemoveMethodResourceLoader();
    });
}

} // namespace
