// Stored methods: 'CCKz' resources written by hand in a structure's resource file, parsed and
// checked line by line, giving the checker's every answer; resources that lie about their
// counts and lengths are refused without reading past them, and checking leaves no method
// resource in memory.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "forms/definitions/MethodResources.h"
#include "language/CompiledMode.h"
#include "language/LineChecks.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

// A line's block: the header with the used count, the tokens, 4 spare bytes.
Bytes Line(const std::string& tokens, int32_t usedOverride = -2) {
    const Bytes t = Hex(tokens);
    Bytes b(16 + t.size() + 4, 0);
    const int32_t used = usedOverride == -2 ? int32_t(t.size()) : usedOverride;
    b[2] = uint8_t(used >> 8);
    b[3] = uint8_t(used);
    std::copy(t.begin(), t.end(), b.begin() + 16);
    return b;
}

// A method resource of the lines, with the count given or the lines' own.
Bytes Method(const std::vector<Bytes>& lines, int32_t count = -100000) {
    Bytes b(10, 0);
    b[1] = 10; // the rectangle's top
    const int32_t n = count == -100000 ? -int32_t(lines.size()) : count;
    b[8] = uint8_t(n >> 8);
    b[9] = uint8_t(n);
    for (const Bytes& line : lines) {
        b.push_back(uint8_t(line.size() >> 8));
        b.push_back(uint8_t(line.size()));
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

class MethodResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        fResources = std::make_unique<kztest::ApplicationResourcesInChain>();
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false); // made next
        fRef = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(fRef, 0);
        InstallMethodResourceLoader();
    }
    void TearDown() override {
        RemoveMethodResourceLoader();
        ResetPseudoResources();
        fResources.reset();
        ResetShellState();
    }
    void Add(int16_t id, const Bytes& bytes) {
        PseudoAddResource(kztest::NewHandleWith(bytes), kMethodResourceKind, id);
        ASSERT_EQ(gPseudoLastError, noErr);
        // Written out and dropped from memory, so that a check loads it itself.
        ASSERT_TRUE(PseudoUpdateResFile(fRef));
        Handle h = PseudoGetResourceHandle(kMethodResourceKind, id);
        if (h) {
            PseudoDetachResource(h);
            DisposeHandle(h);
        }
    }

    kztest::TempFolder fFolder{"methods"};
    std::unique_ptr<kztest::ApplicationResourcesInChain> fResources;
    int16_t fRef = 0;
};

TEST_F(MethodResourcesTest, HandWrittenMethodsGiveEveryAnswerOfTheChecker) {
    const Bytes good = Line("09 00 01 61 07 00 02 00 09 00 00 00 00 05");
    struct Case {
        const char* what;
        Bytes resource;
        int16_t code;
    };
    const Case cases[] = {
        {"two good lines", Method({Line(""), good}), 0},
        {"linked lines", Method({good}, 1), 0},
        {"no lines", Method({}), 0},
        {"a line running past the resource",
         [&] {
             Bytes m = Method({good});
             m.resize(m.size() - 6);
             return m;
         }(),
         32700},
        {"a count past the resource", Method({good}, -40), 32700},
        {"a line shorter than its header", Method({Bytes(6, 0)}), 32700},
        {"a used count past the line's length", Method({Line("04 00", 200)}), 32700},
        {"a command above the command names", Method({Line("01 00 7F FF")}), 32701},
        {"kind 37", Method({good, Line("25 00")}), 32702},
        {"operator 25", Method({Line("00 00 19 00")}), 32703},
        {"constant type 7", Method({Line("02 00 07 00 00 00 00 00")}), 32704},
        {"a path of 6",
         Method({Line("03 00 00 05 00 01 00 06 00 02 00 02 00 02 00 02 00 02 00 01")}), 32705},
        {"parameter -2", Method({Line("0D 00 FF FE")}), 32706},
    };
    int16_t id = 1;
    for (const Case& c : cases) {
        Add(id, c.resource);
        EXPECT_EQ(CheckMethodResource(nullptr, nullptr, id), c.code) << c.what;
        // Checking leaves no method resource in memory.
        EXPECT_EQ(PseudoGetResourceHandle(kMethodResourceKind, id), nullptr) << c.what;
        ++id;
    }
    // A method that is not there.
    EXPECT_EQ(CheckMethodResource(nullptr, nullptr, 999), 32700);
}

TEST_F(MethodResourcesTest, MemoryRunningOutWhileLoadingIs32707) {
    Add(1, Method({Line("09 00 01 61"), Line("04 00 05 00")}));
    // The resource in memory, so that the failing steps are the parse's.
    Handle h = PseudoGetResource(kMethodResourceKind, 1, true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(CheckMethodResource(nullptr, nullptr, 1), 0); // what a first use loads, loaded
    for (long step = 1; step <= 3; ++step) {
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        EXPECT_EQ(CheckMethodResource(nullptr, nullptr, 1), 32707) << step;
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    }
    EXPECT_EQ(CheckMethodResource(nullptr, nullptr, 1), 0);
    // A resource that was in memory before the check stays there.
    EXPECT_EQ(PseudoGetResourceHandle(kMethodResourceKind, 1), h);
}

TEST_F(MethodResourcesTest, ParsingKeepsTheRectangleAndTheSignedCount) {
    const Bytes m = Method({Line("04 00"), Line("05 00")}, 2);
    Handle lines = nullptr;
    int16_t count = 0;
    Rect r{};
    ASSERT_EQ(ParseMethodResource(m.data(), int32_t(m.size()), &lines, &count, &r), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(r.top, 10);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(GetHandleSize(lines), 8);
    Handle second = reinterpret_cast<KzRef32<Handle>*>(*lines)[1].get();
    EXPECT_EQ(kztest::HandleBytes(second), Line("05 00"));
    int32_t n = 2;
    DisposeHandleList(&lines, &n);
    // A line whose used count claims more than its stored length is refused with the others.
    const Bytes lying = Method({Line("04 00"), Line("04 00", 7)});
    EXPECT_EQ(ParseMethodResource(lying.data(), int32_t(lying.size()), &lines, &count, nullptr),
              kMethodMalformed);
    EXPECT_EQ(lines, nullptr);
    // Every prefix of the resource is refused whole, reading nothing past it.
    for (size_t cut = 0; cut < m.size(); ++cut) {
        Handle part = kztest::NewHandleWith(Bytes(m.begin(), m.begin() + long(cut)));
        HLock(part);
        EXPECT_NE(ParseMethodResource(reinterpret_cast<const uint8_t*>(*part), int32_t(cut), &lines,
                                      &count, nullptr),
                  0)
            << cut;
        EXPECT_EQ(lines, nullptr);
        DisposeHandle(part);
    }
}

void NoCompiledCode(void*) {}

// Golden resources written from the layout: a rectangle (1, 2, 3, 4), the count, each line's
// length and its 16-byte header with its used count, then the tokens.
struct Golden {
    const char* what;
    const char* hex;
    int16_t count; // the caller's count
    int32_t lines; // the array's entries, -1 for no array
    int16_t error; // the last error
};

const Golden kGoldens[] = {
    {"count -3 and three lines",
     "00 01 00 02 00 03 00 04  FF FD"
     "  00 12  00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00  04 00"
     "  00 12  00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00  05 00"
     "  00 10  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
     -3, 3, 0},
    {"count 0", "00 01 00 02 00 03 00 04  00 00", 0, -1, 0},
    {"a length one byte past the end",
     "00 01 00 02 00 03 00 04  00 01"
     "  00 13  00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00  04 00",
     0, -1, kMethodMalformed},
};

TEST_F(MethodResourcesTest, GoldenResourcesLoadFromTheStructureAndFromTheApplication) {
    taskuser process;
    const std::string path = fFolder.Path("own.rsrc");
    ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
    const short own = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(own, 0);
    for (int mode = 0; mode < 2; ++mode) {
        int16_t id = int16_t(200 + 10 * mode);
        for (const Golden& g : kGoldens) {
            SCOPED_TRACE(std::string(g.what) + (mode ? " (application)" : " (structure)"));
            const Bytes bytes = Hex(g.hex);
            if (mode == 0) {
                Add(id, bytes);
                gCurrentProcessRecord = nullptr;
            } else {
                ::AddResource(kztest::NewHandleWith(bytes), kMethodResourceKind, id,
                              kztest::PStr(""));
                ASSERT_EQ(ResError(), noErr);
                process.applicationResourcesMode = 1;
                gCurrentProcessRecord = &process;
            }
            int16_t count = 99;
            Rect r{};
            Handle lines = LoadMethodResource(id, &count, &r);
            gCurrentProcessRecord = nullptr;
            EXPECT_EQ(gLastError, g.error);
            EXPECT_EQ(count, g.count);
            EXPECT_EQ(r.top, 1);
            EXPECT_EQ(r.right, 4);
            if (g.lines < 0) {
                EXPECT_EQ(lines, nullptr);
            } else {
                ASSERT_NE(lines, nullptr);
                EXPECT_EQ(GetHandleSize(lines), 4 * g.lines);
                Handle last = reinterpret_cast<KzRef32<Handle>*>(*lines)[g.lines - 1].get();
                EXPECT_EQ(GetHandleSize(last), 16);
                int32_t n = g.lines;
                DisposeHandleList(&lines, &n);
            }
            ++id;
        }
    }
    CloseResFile(own);
    // A method the structure does not hold: no lines and the resource file's error.
    int16_t count = 5;
    EXPECT_EQ(LoadMethodResource(999, &count, nullptr), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_NE(gLastError, 0);
}

TEST_F(MethodResourcesTest, CompiledCodeAnswersOneLineCountAndNoLines) {
    Add(1, Hex(kGoldens[0].hex));
    gCompiledCodeCallback = NoCompiledCode;
    int16_t count = 0;
    gLastError = 5;
    EXPECT_EQ(LoadMethodResource(1, &count, nullptr), nullptr);
    gCompiledCodeCallback = nullptr;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(gLastError, 0);
}

} // namespace
