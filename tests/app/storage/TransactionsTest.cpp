// Transactions without table states: the name of the transaction cache file, the file made
// exclusively in the run's private folder (a file or a link already there refuses it and stays
// as it was), an image put aside and brought back, the file deleted by a cancel, and every exit
// of a validation ending its count and its flag.
#include <gtest/gtest.h>
#include <kzmac/Processes.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CacheRegion.h"
#include "StorageTestSupport.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/transactions/Transactions.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The name comes back as a Pascal string: byte 0 holds the length and the characters start at byte
// 1, with no terminator to rely on. The std::string is therefore built from an explicit length.
std::string CacheFileName(int16_t process) {
    uint8_t name[64];
    MakeTransactionCacheFileName(process, name);
    return std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

// A path that can't be opened gives an empty string, so a missing file fails the comparisons with
// planted text.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat looks at the name itself, so a symbolic link counts as present even when its target is
    // gone.
    return ::lstat(path.c_str(), &st) == 0;
}

class TransactionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kzstoragetest::TempFolderPath();
        ASSERT_FALSE(folder.empty());
        region = std::make_unique<kzstoragetest::CacheRegion>(1 << 20);
        ASSERT_TRUE(region->Ok());
        InitDataFileContext(db);
        // Process 1 is also the owner that a started transaction records in fOwner, so this is the
        // file the transaction calls will use.
        path = folder + "/" + CacheFileName(1);
        ::unlink(path.c_str());
    }
    void TearDown() override {
        // A transaction is still open here when a test stops early, for instance on a failed
        // ASSERT. The transaction state is global and would otherwise carry over into the next
        // test, so it is ended while the cache region still exists.
        if (gInTransaction) CancelTransaction(db, false);
        ResetTransactionState();
        gInTransaction = 0;
        ::unlink(path.c_str());
        ::unlink(victim.c_str());
        region.reset();
        gLastError = 0;
    }

    DataFileContext db;
    std::unique_ptr<kzstoragetest::CacheRegion> region;
    std::string folder;
    std::string path;
    std::string victim;
};

TEST(TransactionCacheFileNames, AreTheApplicationsNumberTempCacheAndTheProcess) {
    ProcessSerialNumber psn = {0, 0};
    ASSERT_EQ(noErr, GetCurrentProcess(&psn));
    // The number is the exclusive or of the two halves: {0, 5} gives 5, hence "5.TempCache.1" for
    // process 1.
    const std::string number = std::to_string(psn.highLongOfPSN ^ psn.lowLongOfPSN);
    const struct {
        int16_t process;
        const char* tail;
    } rows[] = {{1, ".TempCache.1"}, {12, ".TempCache.12"}, {32767, ".TempCache.32767"}};
    for (const auto& r : rows)
        EXPECT_EQ(CacheFileName(r.process), number + r.tail);
}

TEST_F(TransactionsTest, TheCacheFileIsMadeOnFirstUseAndACancelDeletesIt) {
    StartTransaction(db, true, false);
    ASSERT_EQ(noErr, gLastError);
    EXPECT_FALSE(Exists(path)) << "nothing is made before it is needed";
    // An arbitrary value that a successful open must not overwrite; the outcome is reported by the
    // return value alone.
    gLastError = 123;
    ASSERT_EQ(noErr, OpenTransactionCacheFile());
    EXPECT_EQ(123, gLastError) << "the last error is left as it was";
    struct stat st;
    ASSERT_EQ(0, ::lstat(path.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(0, ::stat(folder.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777) << "the run's private folder";
    // An image put aside comes back in a block of its own whose first word is its position.
    const uint8_t image[] = {9, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7};
    // Starting at -1 proves that the position 0 was really written.
    int32_t first = -1, second = -1;
    ASSERT_EQ(noErr, AppendTransactionCacheImage(image, 5, &first));
    ASSERT_EQ(noErr, AppendTransactionCacheImage(image, sizeof image, &second));
    EXPECT_EQ(0, first);
    // The 5-byte image takes up 9 bytes, because four more are stored with each image.
    EXPECT_EQ(9, second);
    Handle back = ReadTransactionCacheImage(second);
    ASSERT_NE(nullptr, back);
    ASSERT_EQ(int32_t(sizeof image), CacheGetHandleSize(back));
    // The leading 9, 9, 9, 9 of the image is replaced by the position, so only the remaining 7 of
    // its 11 bytes are compared with the source.
    EXPECT_EQ(uint32_t(second), LoadU32Native(*back));
    EXPECT_EQ(0, std::memcmp(*back + 4, image + 4, sizeof image - 4));
    CacheDisposeHandle(back);
    EXPECT_EQ(nullptr, ReadTransactionCacheImage(second + 1)) << "a length past the end";
    CancelTransaction(db, false);
    EXPECT_FALSE(gInTransaction);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(0, db.fTransactions.fOwner);
}

struct PlantedCase {
    const char* name;
    bool link;
};

TEST_F(TransactionsTest, AFileOrALinkOfTheNameRefusesTheCacheFileAndStaysAsItWas) {
    const PlantedCase cases[] = {{"a file", false}, {"a link", true}};
    // Both names are unlinked at the end of a pass, since symlink fails on a path that already
    // exists.
    for (const PlantedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept in the fixture's member so that TearDown removes the file even if an assertion ends
        // the test first.
        victim = folder + "/victim";
        { std::ofstream(victim) << "someone else's"; }
        if (c.link)
            ASSERT_EQ(0, ::symlink(victim.c_str(), path.c_str()));
        else
            std::ofstream(path) << "planted";
        StartTransaction(db, false, false);
        EXPECT_EQ(dupFNErr, OpenTransactionCacheFile());
        EXPECT_FALSE(TransactionCacheFileLocation(nullptr, nullptr));
        // The cancel must delete only a file the transaction made itself; what was planted has to
        // survive it.
        CancelTransaction(db, false);
        // Neither removed and made again nor written through.
        ASSERT_TRUE(Exists(path));
        // Reading follows a link, so in the second case this shows the victim's text through the
        // planted name.
        EXPECT_EQ(c.link ? "someone else's" : "planted", Contents(path));
        EXPECT_EQ("someone else's", Contents(victim));
        ::unlink(path.c_str());
        ::unlink(victim.c_str());
    }
}

struct ExitCase {
    const char* name;
    bool transaction;
    bool cancelled;
    OSErr err;
};

TEST_F(TransactionsTest, EveryExitOfAValidationEndsItsCountAndClearsTheFlag) {
    const ExitCase cases[] = {
        {"without a transaction", false, false, noErr},
        {"of a cancelled transaction", true, true, kErrTransactionCancelled},
        {"of an empty transaction", true, false, noErr},
    };
    // All rows share one db, so a count or flag left behind by one exit would also upset the next.
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.transaction) StartTransaction(db, true, false);
        if (c.cancelled) MarkTransactionCancelled();
        // No row expects -1, so even the noErr rows prove that the validation sets the error.
        gLastError = -1;
        ValidateTransaction(db, true);
        EXPECT_EQ(c.err, gLastError);
        EXPECT_EQ(0, db.fTransactions.fValidations);
        EXPECT_FALSE(TransactionValidating());
        EXPECT_FALSE(gInTransaction);
        EXPECT_EQ(0, db.fTransactions.fOwner);
        if (c.transaction) {
            // The verdict can still be asked for after the transaction has ended: 0 if it was
            // cancelled, 1 if it went through.
            EXPECT_EQ(c.cancelled ? 0 : 1, TransactionOK());
        }
    }
}

TEST_F(TransactionsTest, StartingTwiceKeepsTheFirstTransactionAndItsOwner) {
    StartTransaction(db, true, false);
    ASSERT_TRUE(gInTransaction);
    ASSERT_EQ(1, db.fTransactions.fOwner);
    // The mark tells the two starts apart: a second start that replaced the transaction would lose
    // it, and the validation below would not report a cancellation.
    MarkTransactionCancelled();
    gLastError = -5;
    StartTransaction(db, false, false);
    EXPECT_EQ(noErr, gLastError);
    EXPECT_EQ(1, db.fTransactions.fOwner);
    ValidateTransaction(db, false);
    EXPECT_EQ(kErrTransactionCancelled, gLastError) << "still the first, cancelled transaction";
}

} // namespace
