// kzcheck and KzMender -compdata on the paths and files a user may give them: new data files of
// long paths and of names in other scripts, names whose companions would be other files,
// special files (pipes, sockets, folders) where the database's files and companions should be,
// symbolic links, a structure without its companion, a database of another user, leftovers of a
// run that was killed, two compactions of one data file at once, and what the tools write
// outside the database. Each run ends as ToolRuns.h says: done and named by the structure, or
// exit 1 with one line naming the file and the cause, nothing changed and nothing left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ToolRuns.h"

namespace {

namespace fs = std::filesystem;
using kztest::FolderState;
using kztest::ProgramResult;

class PathsAndFiles : public kztest::ToolRuns {
protected:
    PathsAndFiles() : ToolRuns("pathsfiles") {}

    std::string F() const { return fBox.Path("db"); }
    // A compaction into target, with what it must leave checked; the line of a refusal names
    // target and holds cause (when given).
    ProgramResult CompactExpecting(const std::string& target, const std::string& cause = "",
                                   const std::vector<std::string>& segments = {}) {
        const FolderState before = kztest::StateOf(F());
        const ProgramResult r = Compact(S(F()), D(F()), target, segments);
        EXPECT_TRUE(r.exited);
        std::vector<std::string> newFiles = kztest::NewFilesOf(target);
        newFiles.insert(newFiles.end(), segments.begin(), segments.end());
        // Only what lies in the database's folder is compared there.
        std::vector<std::string> inFolder;
        for (const std::string& file : newFiles)
            if (file.rfind(F() + "/", 0) == 0) inFolder.push_back(file);
        std::vector<std::string> named = {target};
        named.insert(named.end(), segments.begin(), segments.end());
        ExpectRunOutcome(r, F(), before, target, inFolder, named);
        if (r.status != 0 && !cause.empty()) {
            EXPECT_NE(kztest::LastLine(r.err).find(cause), std::string::npos) << r.err;
        }
        return r;
    }
};

// N at 240 to 300 bytes below the structure's folder, and in a folder beside it (whose full path
// the structure stores): either the compaction is done and the structure names N (kzcheck finds
// it with D out of the way), or it is refused before anything is made with the limit named.
TEST_F(PathsAndFiles, LongNewDataPathsAreStoredWholeOrRefusedNamingTheLimit) {
    int done = 0, refused = 0;
    for (const bool beside : {false, true}) {
        for (size_t length = 240; length <= 300; length += 4) {
            SCOPED_TRACE((beside ? "beside, " : "below, ") + std::to_string(length));
            ASSERT_NO_FATAL_FAILURE(MakeSample(F()));
            const std::string base = beside ? fBox.Path("other") : F();
            // A folder of a name long enough, then a name of 60 bytes: the path below base
            // is length bytes.
            const std::string name = std::string(56, 'n') + ".KzD";
            const std::string folder = std::string(length - name.size() - 1, 'd');
            fs::create_directories(base + "/" + folder);
            const std::string target = base + "/" + folder + "/" + name;
            const ProgramResult r = CompactExpecting(target, "255");
            if (r.status == 0) ++done;
            if (r.status == 1) ++refused;
            fs::remove_all(base + "/" + folder);
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(done, 0);
    EXPECT_GT(refused, 0);
}

// Names in other scripts and forms: each is stored so that it reads back as the same bytes, or
// refused with the cause.
TEST_F(PathsAndFiles, NamesInOtherScriptsReadBackOrAreRefusedWithTheirCause) {
    struct Name {
        const char* what;
        std::string name;
        const char* cause; // the words a refusal holds
    };
    const Name names[] = {
        {"accented, composed", "Caf\xC3\xA9.KzD", "character set"},
        {"accented, decomposed", "Cafe\xCC\x81.KzD", "composed"},
        {"German",
         "Stra\xC3\x9F"
         "e.KzD",
         "character set"},
        {"Greek", "\xCE\x94\xCE\xB5\xCE\xB4\xCE\xBF\xCE\xBC\xCE\xAD\xCE\xBD\xCE\xB1.KzD",
         "character set"},
        {"Cyrillic", "\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5.KzD", "character set"},
        {"Japanese", "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.KzD", "character set"},
        {"an emoji", "\xF0\x9F\x93\xA6.KzD", "character set"},
        {"not UTF-8", "Caf\xE9.KzD", "character set"},
    };
    for (const Name& n : names) {
        for (const bool inSubfolder : {false, true}) {
            SCOPED_TRACE(std::string(n.what) + (inSubfolder ? " in a subfolder" : ""));
            ASSERT_NO_FATAL_FAILURE(MakeSample(F()));
            std::string target = F() + "/" + n.name;
            if (inSubfolder) {
                fs::create_directories(F() + "/sub " + n.name);
                target = F() + "/sub " + n.name + "/N.KzD";
            }
            CompactExpecting(target, n.cause);
            if (inSubfolder) fs::remove_all(F() + "/sub " + n.name);
            if (HasFailure()) return;
        }
    }
}

// A name whose companion or segment would be the new file itself, the structure, the data file
// or another file of the database is refused before anything is made, naming both; an existing
// file of that name is never replaced.
TEST_F(PathsAndFiles, NamesThatWouldMeetAnotherFileAreRefusedNamingBoth) {
    struct Case {
        const char* what;
        std::string target;
        std::vector<std::string> segments;
        std::string other; // the other file the line names
    };
    const std::string f = F() + "/";
    const Case cases[] = {
        {"N's companion is N", f + "Odd.KzR", {}, f + "Odd.KzR"},
        {"N is the segment", f + "Sample.KzS", {}, f + "Sample.KzS"},
        {"N is S's companion", f + "Sample.RSR", {}, f + "Sample.RSR"},
        {"N's companion is D's", f + "Sample.new", {}, f + "Sample.KzR"},
        {"a segment is N", f + "N.KzD", {f + "N.KzD"}, f + "N.KzD"},
        {"a segment is N's companion", f + "N.KzD", {f + "N.KzR"}, f + "N.KzR"},
        {"a segment is S", f + "N.KzD", {S(F())}, S(F())},
        {"a segment is D", f + "N.KzD", {D(F())}, D(F())},
        {"a segment is D's segment", f + "N.KzD", {Segment(F())}, Segment(F())},
        {"two segments are one", f + "N.KzD", {f + "N2.KzS", f + "N2.KzS"}, f + "N2.KzS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(MakeSample(F()));
        // An existing file where the name meets: it keeps its bytes.
        if (!fs::exists(c.other)) {
            ASSERT_TRUE(kztest::WriteFileText(c.other, "precious"));
        }
        const ProgramResult r = CompactExpecting(c.target, "", c.segments);
        EXPECT_EQ(r.status, 1);
        const std::string line = kztest::LastLine(r.err);
        EXPECT_NE(line.find(c.other), std::string::npos) << line;
        if (HasFailure()) return;
    }
}

// A pipe, a socket or a folder in the place of the structure, the data file, its segment or a
// companion: neither tool waits for it; each refuses it naming it.
TEST_F(PathsAndFiles, SpecialFilesAreRefusedNamingThem) {
    const char* places[] = {"Sample.KzB",   "Sample.KzD",   "Sample.KzS",   "Sample.RSR",
                            "Sample.KzR",   "._Sample.KzB", "._Sample.KzD", "._Sample.KzS",
                            "._Sample.RSR", "._Sample.KzR"};
    enum class Kind { kPipe, kSocket, kFolder };
    for (const char* place : places) {
        for (const Kind kind : {Kind::kPipe, Kind::kSocket, Kind::kFolder}) {
            const std::string what = std::string(place) + (kind == Kind::kPipe     ? " a pipe"
                                                           : kind == Kind::kSocket ? " a socket"
                                                                                   : " a folder");
            SCOPED_TRACE(what);
            ASSERT_NO_FATAL_FAILURE(MakeSample(F()));
            const std::string path = F() + "/" + place;
            fs::remove(path);
            if (kind == Kind::kPipe) {
                ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            }
            if (kind == Kind::kFolder) fs::create_directory(path);
            int sock = -1;
            if (kind == Kind::kSocket) {
                sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                ASSERT_LT(path.size(), sizeof address.sun_path);
                std::strcpy(address.sun_path, path.c_str());
                ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            }
            const FolderState before = kztest::StateOf(F());
            // The structure, the data file and its segment are read by both; a companion may
            // not be needed by a tool, which then ends as it would without it.
            const bool needed = place[0] != '.' && std::string(place) != "Sample.RSR" &&
                                std::string(place) != "Sample.KzR";
            auto expectRefused = [&](const ProgramResult& run) {
                EXPECT_TRUE(run.exited) << "the tool waited";
                if (!needed && run.status == 0) return;
                EXPECT_EQ(run.status, 1);
                const std::string line = kztest::LastLine(run.err);
                EXPECT_NE(line.find("\"" + path + "\""), std::string::npos) << run.err;
                EXPECT_NE(line.find("not a regular file"), std::string::npos) << run.err;
            };
            expectRefused(Run(KZ_KZCHECK_PROGRAM, {S(F())}, {}, 20));
            ExpectSameItems(F(), before);
            const ProgramResult r =
                Run(KZ_KZMENDER_PROGRAM, {"-compdata", S(F()), D(F()), F() + "/N.KzD"}, {}, 20);
            expectRefused(r);
            if (r.status == 0) {
                ExpectRunOutcome(r, F(), before, F() + "/N.KzD", kztest::NewFilesOf(F() + "/N.KzD"),
                                 {});
            } else {
                ExpectSameItems(F(), before);
            }
            if (sock >= 0) ::close(sock);
            fs::remove_all(path);
            if (HasFailure()) return;
        }
    }
}

// A structure without its "._" companion (which holds its file type): both tools treat it
// alike and say what is missing.
TEST_F(PathsAndFiles, AStructureWithoutItsCompanionIsTreatedAlikeByBothTools) {
    ASSERT_NO_FATAL_FAILURE(MakeSample(F()));
    fs::remove(F() + "/._Sample.KzB");
    const FolderState before = kztest::StateOf(F());
    const ProgramResult checked = Check(S(F()));
    ExpectSameItems(F(), before);
    const ProgramResult r = Compact(S(F()), D(F()), F() + "/N.KzD");
    EXPECT_EQ(checked.status, r.status) << checked.err << r.err;
    for (const ProgramResult* run : {&checked, &r}) {
        if (run->status == 0) continue;
        const std::string line = kztest::LastLine(run->err);
        EXPECT_NE(line.find("\"" + F() + "/._Sample.KzB\""), std::string::npos) << line;
        EXPECT_NE(line.find("missing"), std::string::npos) << line;
    }
    ExpectRunOutcome(r, F(), before, F() + "/N.KzD", kztest::NewFilesOf(F() + "/N.KzD"), {S(F())});
}

// The structure and the data file given through symbolic links are the files they name; a new
// data file in a folder reached through a link is made beside the folder's real path, where
// the structure names it. A link to a missing file is a missing file.
TEST_F(PathsAndFiles, LinksStandForWhatTheyName) {
    ASSERT_NO_FATAL_FAILURE(MakeSample(F()));
    const std::string links = fBox.Path("links");
    fs::create_directories(links);
    fs::create_symlink(S(F()), links + "/S.KzB");
    fs::create_symlink(D(F()), links + "/D.KzD");
    fs::create_directory_symlink(F(), links + "/folder");
    const FolderState before = kztest::StateOf(F());
    const ProgramResult checked = Check(links + "/S.KzB");
    EXPECT_EQ(checked.status, 0) << checked.err;
    ExpectSameItems(F(), before);
    struct Case {
        const char* what;
        std::string structure, data, target;
    };
    const Case cases[] = {
        {"S through a link", links + "/S.KzB", D(F()), F() + "/N.KzD"},
        {"D through a link", S(F()), links + "/D.KzD", F() + "/N.KzD"},
        {"N's folder through a link", S(F()), D(F()), links + "/folder/N.KzD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(MakeSample(F()));
        const FolderState start = kztest::StateOf(F());
        const ProgramResult r = Compact(c.structure, c.data, c.target);
        EXPECT_EQ(r.status, 0) << r.err;
        ExpectRunOutcome(r, F(), start, F() + "/N.KzD", kztest::NewFilesOf(F() + "/N.KzD"), {});
        EXPECT_TRUE(fs::is_symlink(links + "/S.KzB"));
        EXPECT_TRUE(fs::is_symlink(links + "/D.KzD"));
        if (HasFailure()) return;
    }
    fs::remove(links + "/D.KzD");
    fs::create_symlink(F() + "/Missing.KzD", links + "/D.KzD");
    ASSERT_NO_FATAL_FAILURE(MakeSample(F()));
    const ProgramResult r = Compact(S(F()), links + "/D.KzD", F() + "/N.KzD");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(kztest::LastLine(r.err).find("does not exist"), std::string::npos) << r.err;
}

// The leftovers of a run that died (its owner process gone): a private folder of the
// compaction with a partial file in it, and a file saved under the file layer's temporary name.
// The next run of either tool in that folder removes them; those of a run still alive stay.
TEST_F(PathsAndFiles, TheNextRunOfEitherToolRemovesTheLeftoversOfADeadRun) {
    // A process id no process has any more.
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const std::string deadId = std::to_string(dead), liveId = std::to_string(::getpid());
    for (const bool byCheck : {true, false}) {
        SCOPED_TRACE(byCheck ? "kzcheck" : "the compaction");
        ASSERT_NO_FATAL_FAILURE(MakeSample(F()));
        const FolderState before = kztest::StateOf(F());
        auto leave = [&](const std::string& folderName, const std::string& owner) {
            const std::string folder = F() + "/" + folderName;
            fs::create_directory(folder);
            ASSERT_TRUE(kztest::WriteFileText(folder + "/" + folderName, owner + "\n"));
            ASSERT_TRUE(kztest::WriteFileText(folder + "/N.KzD", "part"));
        };
        leave(".kz-compact-0badc0de", deadId);
        ASSERT_TRUE(kztest::WriteFileText(F() + "/.kzsave-" + deadId + "-1", "part"));
        leave(".kz-compact-00a11fe0", liveId);
        ASSERT_TRUE(kztest::WriteFileText(F() + "/.kzsave-" + liveId + "-7", "part"));
        const ProgramResult r = byCheck ? Check(S(F())) : Compact(S(F()), D(F()), F() + "/N.KzD");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(fs::exists(F() + "/.kz-compact-0badc0de"));
        EXPECT_FALSE(fs::exists(F() + "/.kzsave-" + deadId + "-1"));
        EXPECT_TRUE(fs::exists(F() + "/.kz-compact-00a11fe0/N.KzD"));
        EXPECT_TRUE(fs::exists(F() + "/.kzsave-" + liveId + "-7"));
        fs::remove_all(F() + "/.kz-compact-00a11fe0");
        fs::remove(F() + "/.kzsave-" + liveId + "-7");
        std::vector<std::string> made;
        if (!byCheck) made = kztest::NewFilesOf(F() + "/N.KzD");
        ExpectSameItems(F(), before, made, {S(F())});
    }
}

// A second compaction of a data file that one is compacting is refused at once, naming the file
// in use, and makes nothing; the first goes on to its end.
TEST_F(PathsAndFiles, ASecondCompactionOfOneDataFileIsRefusedAtOnce) {
    ASSERT_NO_FATAL_FAILURE(MakeSample(F()));
    const FolderState before = kztest::StateOf(F());
    std::string counts;
    // The first stops at its tenth write of the new file, until it is told to go on.
    kztest::ProgramRun first =
        fBox.Prepare(KZ_KZMENDER_PROGRAM, {"-compdata", S(F()), D(F()), F() + "/N.KzD"},
                     FaultEnvironment(F(), "write:10:stop", &counts));
    first.timeLimitSeconds = 200;
    ProgramResult second;
    FolderState during;
    first.whileRunning = [&](pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text;
            std::getline(stat, text);
            const size_t close = text.rfind(')');
            if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T')
                break;
            if (std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        during = kztest::StateOf(F());
        second = Run(KZ_KZMENDER_PROGRAM, {"-compdata", S(F()), D(F()), F() + "/N2.KzD"}, {}, 20);
        EXPECT_EQ(kztest::StateOf(F()), during) << "the second run made something";
        ::kill(pid, SIGCONT);
    };
    const ProgramResult r = kztest::RunProgram(first);
    EXPECT_TRUE(second.exited);
    EXPECT_EQ(second.status, 1);
    const std::string line = kztest::LastLine(second.err);
    EXPECT_NE(line.find("\"" + D(F()) + "\""), std::string::npos) << line;
    EXPECT_NE(line.find("in use"), std::string::npos) << line;
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectRunOutcome(r, F(), before, F() + "/N.KzD", kztest::NewFilesOf(F() + "/N.KzD"), {});
    EXPECT_FALSE(fs::exists(F() + "/N2.KzD"));
}

// Root may write a database of another user (files of mode 0644): it is compacted, and its
// files keep their owner.
TEST_F(PathsAndFiles, RootCompactsADatabaseOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give the files to another user";
    ASSERT_NO_FATAL_FAILURE(MakeSample(F()));
    for (const auto& entry : fs::directory_iterator(F())) {
        ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chown(F().c_str(), 65534, 65534), 0);
    const FolderState before = kztest::StateOf(F());
    const ProgramResult r = Compact(S(F()), D(F()), F() + "/N.KzD");
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectRunOutcome(r, F(), before, F() + "/N.KzD", kztest::NewFilesOf(F() + "/N.KzD"), {});
    struct stat st;
    ASSERT_EQ(::stat(S(F()).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, before.at("Sample.KzB").mode & 07777);
}

// The data file's companion cannot be read: the compaction says what it left out of the new
// file's companion.
TEST_F(PathsAndFiles, ACompanionThatCannotBeReadIsNamedWithWhatWasLeftOut) {
    ASSERT_NO_FATAL_FAILURE(MakeSample(F()));
    ASSERT_EQ(::chmod((F() + "/Sample.KzR").c_str(), 0), 0);
    const FolderState before = kztest::StateOf(F());
    const ProgramResult r = Compact(S(F()), D(F()), F() + "/N.KzD");
    EXPECT_NE(r.err.find("\"" + F() + "/Sample.KzR\""), std::string::npos) << r.err;
    ExpectRunOutcome(r, F(), before, F() + "/N.KzD", kztest::NewFilesOf(F() + "/N.KzD"),
                     {F() + "/Sample.KzR"});
    ::chmod((F() + "/Sample.KzR").c_str(), 0644);
}

// Outside the database the check writes nothing (no preferences, no folders made for them), and
// KzMender writes its preferences only when they change.
TEST_F(PathsAndFiles, NothingIsWrittenOutsideTheDatabaseThatDoesNotChange) {
    ASSERT_NO_FATAL_FAILURE(MakeSample(F()));
    const char* kinds[] = {"write", "create", "open", "rename", "unlink", "mkdir", "allocate"};
    auto expectNone = [&](const std::string& program, const std::vector<std::string>& args,
                          const std::vector<const char*>& places) {
        for (const char* place : places) {
            SCOPED_TRACE(program + " in " + place);
            std::string counts;
            const ProgramResult r =
                Run(program, args, FaultEnvironment(fBox.Path(place), "", &counts));
            EXPECT_EQ(r.status, 0) << r.err;
            const kztest::FaultCounts met = ReadFaultCounts(counts);
            ASSERT_TRUE(met.read);
            for (const char* kind : kinds) {
                EXPECT_EQ(met.calls.count(kind) ? met.calls.at(kind) : 0, 0) << kind;
            }
        }
    };
    expectNone(KZ_KZCHECK_PROGRAM, {S(F())}, {"local", "home", "tmp"});
    EXPECT_TRUE(fBox.Files("local").empty()) << "kzcheck made preferences";
    EXPECT_TRUE(fBox.Files("home").empty()) << "kzcheck made preferences";
    // The first run of KzMender may make its preferences; the next one changes none.
    const ProgramResult opened = Run(KZ_KZMENDER_PROGRAM, {S(F())});
    EXPECT_EQ(opened.status, 0) << opened.err;
    expectNone(KZ_KZMENDER_PROGRAM, {S(F())}, {"local", "home"});
}

} // namespace
