// Faults while a pseudo resource file is written: every file operation and every allocation of
// an update, of a close with update and of an immediate write failing in turn, and a full disk.
// After each, the file is either the old one, still readable with the old or the new contents
// of every resource, or the complete new one; nothing leaks.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <map>
#include <optional>

#include "Bytes.h"
#include "FailEachStep.h"
#include "PascalStrings.h"
#include "PseudoTestSupport.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kztest::Bytes;
using namespace kzpseudotest;

constexpr ResType kText = Code("TEXT");

Bytes Filled(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 5);
    return b;
}

using Contents = std::map<int16_t, Bytes>;

// The old file: four resources, one named.
const Contents& OldContents() {
    static const Contents c = {{1, Filled(100, 1)}, {2, Filled(300, 2)}, {3, Filled(5000, 3)}};
    return c;
}
// The new one: 1 grown (it moves), 2 removed, 4 added, 3 named.
const Contents& NewContents() {
    static const Contents c = {{1, Filled(200, 9)}, {3, Filled(5000, 3)}, {4, Filled(400, 4)}};
    return c;
}

class PseudoResFaultTest : public PseudoTest {
protected:
    void SetUp() override {
        PseudoTest::SetUp();
        CPseudoResFile* f = CreateFile("S");
        ASSERT_NE(f, nullptr);
        for (const auto& [id, data] : OldContents())
            ASSERT_TRUE(f->AddResource(kztest::NewHandleWith(data), kText, id, true));
        ASSERT_TRUE(f->SetResName(kText, 1, kztest::PStr("first")));
        ASSERT_EQ(noErr, f->Close(true));
        fOld = kztest::ReadFileBytes(Path("S"));
    }
    void TearDown() override {
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        PseudoTest::TearDown();
    }
    // Puts the old file back.
    void Restore() { ASSERT_TRUE(kztest::WriteFileBytes(Path("S"), fOld)); }
    // Opens the file and makes the new state in memory; null when that failed.
    CPseudoResFile* OpenAndChange() {
        CPseudoResFile* f = OpenFile("S");
        if (!f) return nullptr;
        bool ok = true;
        Handle one = f->Get1Resource(kText, 1, true);
        if (one) {
            SetHandleSize(one, 200);
            ok = MemError() == noErr;
            if (ok) std::memcpy(*one, NewContents().at(1).data(), 200);
            ok = ok && f->ChangedResource(one, 0, 0);
        } else {
            ok = false;
        }
        Handle two = ok ? f->Get1Resource(kText, 2, true) : nullptr;
        ok = ok && two && f->RemoveResource(two);
        if (two && ok) DisposeHandle(two);
        Handle four = ok ? kztest::NewHandleWith(NewContents().at(4)) : nullptr;
        ok = ok && four;
        if (ok && !f->AddResource(four, kText, 4, true)) {
            DisposeHandle(four);
            ok = false;
        }
        ok = ok && f->SetResName(kText, 3, kztest::PStr("third"));
        if (!ok) {
            f->Close(false);
            return nullptr;
        }
        return f;
    }
    // The file opens, its resources are the old set or the new one, and each holds its old or
    // its new contents. exact: the file must be the complete new one.
    void ExpectReadable(bool exact) {
        CPseudoResFile* f = OpenFile("S");
        ASSERT_NE(f, nullptr) << "the file does not open: " << gPseudoLastError;
        Contents found;
        const int16_t n = f->CountResources(kText, true);
        for (int16_t i = 1; i <= n; ++i) {
            Handle h = f->Get1IndResource(kText, i);
            ASSERT_NE(h, nullptr) << "resource " << i << " does not read: " << gPseudoLastError;
            int16_t id = 0;
            ResType type = 0;
            f->GetResInfo(h, &id, &type);
            found[id] = kztest::HandleBytes(h);
        }
        bool isOld = true, isNew = true;
        for (const auto& [id, data] : found) {
            const bool old = OldContents().count(id) && OldContents().at(id) == data;
            const bool now = NewContents().count(id) && NewContents().at(id) == data;
            EXPECT_TRUE(old || now)
                << "resource " << id << " holds neither its old nor its new bytes";
        }
        for (const auto& [id, data] : OldContents())
            isOld = isOld && found.count(id);
        isOld = isOld && found.size() == OldContents().size();
        for (const auto& [id, data] : NewContents())
            isNew = isNew && found.count(id) && found.at(id) == data;
        isNew = isNew && found.size() == NewContents().size();
        EXPECT_TRUE(isOld || isNew)
            << "the file holds neither the old set of resources nor the new";
        if (exact) {
            EXPECT_TRUE(isNew);
            EXPECT_TRUE(f->CheckAllocation(nullptr, nullptr));
            unsigned char name[32];
            f->GetResName(kText, 3, name);
            EXPECT_EQ("third", kztest::PascalText(name));
            PseudoCheckReport report;
            EXPECT_TRUE(CheckPseudoResFile(*f, &report)) << report.rule << " " << report.where;
        }
        f->Close(false);
    }
    void EachStepOf(kzplat::StepKind kind, std::function<bool()> operation) {
        kztest::FailEachStepSpec spec;
        spec.kind = kind;
        spec.prepare = [&] { Restore(); };
        spec.operation = operation;
        spec.verify = [&](const kztest::StepRun& run) {
            if (run.failingStep == 0) {
                EXPECT_TRUE(run.succeeded);
            }
            ExpectReadable(run.succeeded);
        };
        const long steps = kztest::FailEachStep(spec);
        EXPECT_GT(steps, 5);
    }

    Bytes fOld;
};

TEST_F(PseudoResFaultTest, AnUpdateFailingAtAnyFileOperation) {
    EachStepOf(kzplat::StepKind::FileOperation, [&] {
        CPseudoResFile* f = OpenAndChange();
        if (!f) return false;
        const bool ok = f->Update();
        f->Close(false);
        return ok;
    });
}

TEST_F(PseudoResFaultTest, AnUpdateFailingAtAnyAllocation) {
    EachStepOf(kzplat::StepKind::Allocation, [&] {
        CPseudoResFile* f = OpenAndChange();
        if (!f) return false;
        const bool ok = f->Update();
        f->Close(false);
        return ok;
    });
}

TEST_F(PseudoResFaultTest, ACloseWithUpdateFailingAtAnyStep) {
    for (kzplat::StepKind kind : {kzplat::StepKind::FileOperation, kzplat::StepKind::Allocation}) {
        SCOPED_TRACE(kind == kzplat::StepKind::Allocation ? "allocations" : "file operations");
        EachStepOf(kind, [&] {
            CPseudoResFile* f = OpenAndChange();
            return f && f->Close(true) == noErr;
        });
    }
}

// An immediate write replaces resource 2: until it has written every byte of its new block,
// the old data stays where the map says.
TEST_F(PseudoResFaultTest, AnImmediateWriteFailingAtAnyStepKeepsTheOldData) {
    const Bytes replacement = Filled(700, 7);
    for (kzplat::StepKind kind : {kzplat::StepKind::FileOperation, kzplat::StepKind::Allocation}) {
        SCOPED_TRACE(kind == kzplat::StepKind::Allocation ? "allocations" : "file operations");
        std::optional<bool> written;
        kztest::FailEachStepSpec spec;
        spec.kind = kind;
        spec.prepare = [&] {
            Restore();
            written.reset();
        };
        spec.operation = [&] {
            CPseudoResFile* f = OpenFile("S");
            if (!f) return false;
            written = f->AddResourceFromData(replacement.data(), int32_t(replacement.size()), kText,
                                             2, 77);
            // The entry in memory is the old one when the write failed.
            if (!*written && f->FindEntry(kText, 2, nullptr, nullptr, true)) {
                EXPECT_EQ(OldContents().at(2),
                          kztest::HandleBytes(f->Get1Resource(kText, 2, true)));
            }
            return f->Close(true) == noErr && *written;
        };
        spec.verify = [&](const kztest::StepRun& run) {
            CPseudoResFile* f = OpenFile("S");
            ASSERT_NE(f, nullptr) << gPseudoLastError;
            const Bytes now = kztest::HandleBytes(f->Get1Resource(kText, 2, true));
            if (written && !*written) {
                EXPECT_EQ(OldContents().at(2), now);
            }
            if (run.succeeded) {
                EXPECT_EQ(replacement, now);
            }
            EXPECT_TRUE(now == OldContents().at(2) || now == replacement);
            EXPECT_EQ(OldContents().at(1), kztest::HandleBytes(f->Get1Resource(kText, 1, true)));
            if (run.succeeded) {
                EXPECT_TRUE(f->CheckAllocation(nullptr, nullptr));
            }
            f->Close(false);
        };
        EXPECT_GT(kztest::FailEachStep(spec), 3);
    }
}

TEST_F(PseudoResFaultTest, AFullDiskKeepsTheOldFile) {
    // The disk takes no byte past the file's present end.
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, int64_t(fOld.size()));
    CPseudoResFile* f = OpenFile("S");
    ASSERT_NE(f, nullptr);
    const Bytes big = Filled(20000, 8);
    EXPECT_FALSE(f->AddResourceFromData(big.data(), int32_t(big.size()), kText, 2, 1));
    EXPECT_EQ(dskFulErr, gPseudoLastError);
    EXPECT_EQ(OldContents().at(2), kztest::HandleBytes(f->Get1Resource(kText, 2, true)));
    PseudoCheckReport report;
    EXPECT_TRUE(CheckPseudoResFile(*f, &report)) << report.rule << " " << report.where;
    // A change that needs room past the end fails at the update; what is there stays readable.
    Handle h = f->Get1Resource(kText, 3, true);
    SetHandleSize(h, 30000);
    ASSERT_TRUE(f->ChangedResource(h, 0, 0));
    EXPECT_FALSE(f->Update());
    EXPECT_EQ(dskFulErr, gPseudoLastError);
    EXPECT_EQ(dskFulErr, f->Close(true));
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    f = OpenFile("S");
    ASSERT_NE(f, nullptr);
    for (const auto& [id, data] : OldContents())
        EXPECT_EQ(data, kztest::HandleBytes(f->Get1Resource(kText, id, true))) << id;
    f->Close(false);
}

} // namespace
