// The structure check over a generated structure: one table whose form list names 2,000 forms
// and a project method list naming 10,000 methods. Each form is a chunk stream holding a field
// and a list box of three columns, read through the form definitions' readers; their object
// methods are methods of the list. Reports resources checked per second.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/ScrambleKeys.h"
#include "dbfiles/StructureOpen.h"
#include "forms/definitions/FormsForStructureCheck.h"
#include "maintenance/StructureCheck.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

// The forms use five methods each: 1 to 2,000 for the fields, 2,001 to 4,000 for the list boxes
// and 4,001 to 10,000 for the columns. So kMethods must be at least five times kForms, or some
// forms would name methods that are not in the list.
constexpr int kForms = 2000;
constexpr int kMethods = 10000;

// Copies the bytes into a new handle and hands that to the pseudo resource manager. No file is
// named here, so the one meant must already be current.
void Add(ResType type, int16_t id, const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    PseudoAddResource(h, type, id);
}

// Overwrites two bytes in place, high byte first; the vector must already reach at + 2.
void Put16(std::vector<uint8_t>& b, size_t at, int v) {
    Store16BE(b.data() + at, uint16_t(int16_t(v)));
}

void Append16(std::vector<uint8_t>& b, int v) {
    b.resize(b.size() + 2);
    Store16BE(b.data() + b.size() - 2, uint16_t(int16_t(v)));
}
void Append32(std::vector<uint8_t>& b, uint32_t v) {
    b.resize(b.size() + 4);
    Store32BE(b.data() + b.size() - 4, v);
}
// The array reference admits just a four-letter literal, whose terminator is dropped. The length
// written is that of the data alone, while odd data gets a zero byte after it to keep the next
// chunk on an even offset: the 25 bytes of GRID below are announced as 25 and take 26.
void AppendChunk(std::vector<uint8_t>& b, const char (&id)[5], const std::vector<uint8_t>& data) {
    b.insert(b.end(), id, id + 4);
    Append32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
}

// Form f: a field whose object method is method f, and a list box whose own method and three
// columns' are methods of the list too.
std::vector<uint8_t> Form(int f) {
    std::vector<uint8_t> chunks;
    std::vector<uint8_t> field(16, 0);
    // The method number fills the last two bytes of the 16.
    Store16BE(field.data() + 14, uint16_t(f));
    AppendChunk(chunks, "FILD", field);
    std::vector<uint8_t> g;
    for (int v : {10, 20, 110, 220})
        Append16(g, v);
    // A length byte of 4, then the four letters.
    g.insert(g.end(), {4, 'L', 'i', 's', 't'});
    Append16(g, 0);
    Append16(g, 0);
    g.insert(g.end(), {0, 0});
    Append32(g, 0);
    g.insert(g.end(), {1, 0, 0, 0});
    Append32(g, 8);
    Append32(g, 0);
    Append32(g, 0);
    // List box methods follow the fields' numbers: form 1 gets 2,001 and form 2,000 gets 4,000.
    Append16(g, kForms + f);
    AppendChunk(chunks, "GDTL", g);
    std::vector<uint8_t> grid;
    // The same number as the GHDR and GCLM pairs that the loop below appends.
    Append32(grid, 3);
    grid.resize(grid.size() + 21, 0);
    AppendChunk(chunks, "GRID", grid);
    for (int column = 0; column < 3; ++column) {
        std::vector<uint8_t> c;
        Append32(c, 0);
        c.push_back(1);
        for (int v : {80, 10, 300})
            Append16(c, v);
        c.insert(c.end(), {1, 1});
        Append32(c, 0);
        for (int i = 0; i < 3; ++i)
            Append16(c, 0);
        Append32(c, 8);
        Append32(c, 0);
        Append32(c, 0);
        // Three numbers in a row for each form, after the first 4,000: form 1 has 4,001 to 4,003,
        // and the last column of form 2,000 has 4,000 + 5,997 + 2 + 1 = 10,000.
        Append16(c, 2 * kForms + 3 * (f - 1) + column + 1);
        c.push_back(0);
        AppendChunk(chunks, "GHDR", std::vector<uint8_t>(4, 0));
        AppendChunk(chunks, "GCLM", c);
    }
    // The four letters LAYO come first inside the FORM chunk, so its length counts them as well as
    // the chunks.
    std::vector<uint8_t> layout(4 + chunks.size());
    std::memcpy(layout.data(), "LAYO", 4);
    std::memcpy(layout.data() + 4, chunks.data(), chunks.size());
    std::vector<uint8_t> form;
    AppendChunk(form, "FORM", layout);
    return form;
}

// Holds the process-wide services the check runs on, the structure file in a folder of its own,
// and the open state handed to the check. The constructor writes the file through the pseudo
// resource calls, closes it and opens it again, so the check works on a reopened file.
class GeneratedStructure {
public:
    GeneratedStructure() {
        // The root class's objects that the form readers make.
        RegisterToolboxCoreState();
        MakeProcessWideState(ProcessWideStart{});
        CreatePseudoResManager();
        CreateIntlManagerRoot(kLanguageNotSet);
        InstallStructureCheckForms();
        const char* tmp = std::getenv("TMPDIR");
        fDir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kz-check-bench-" +
               std::to_string(::getpid());
        ::mkdir(fDir.c_str(), 0700);
        // The slashes become colons to give a Mac path: /tmp/kz-check-bench-42 turns into
        // Disk:tmp:kz-check-bench-42:Base.KzB.
        std::string colon = "Disk" + fDir + ":Base.KzB";
        for (char& c : colon)
            if (c == '/') c = ':';
        (void)MakeFSSpecFromPath(colon.c_str(), &fSpec, false);
        int16_t ref = PseudoCreateResFile(&fSpec, kStructureCreator, 0x42415335);
        if (ref == 0) return;
        // Must come before the first Add, which puts its resource in the current file.
        PseudoUseResFile(ref);
        std::vector<uint8_t> prefs(92, 0);
        Put16(prefs, 0, 1);
        prefs[4] = 15;
        Put16(prefs, 78, 1);
        Add(FourCharCodeOf("PRKz"), 0, prefs);
        std::vector<uint8_t> names(32, 0);
        names[0] = 5;
        std::memcpy(names.data() + 1, "Table", 5);
        Add(FourCharCodeOf("WNKz"), 0, names);
        std::vector<uint8_t> d(96, 0);
        Put16(d, 0, 1);
        Put16(d, 4, 1);
        Put16(d, 6, 1);
        Add(FourCharCodeOf("FIKz"), 1, d);
        // A head of 6 bytes and 2,000 entries of 270 bytes, 540,006 in all. Entry f starts at 6 +
        // 270 * (f - 1), so the first is at 6 and the last at 539,736.
        std::vector<uint8_t> list(6 + 270 * size_t(kForms), 0);
        Put16(list, 0, kForms);
        Put16(list, 2, 1);
        Put16(list, 4, 1);
        for (int f = 1; f <= kForms; ++f) {
            uint8_t* e = list.data() + 6 + 270 * size_t(f - 1);
            e[0] = 1;
            e[1] = 'F';
            // The entry's number is also the resource id its form is added under; the two must
            // agree for the entry to lead to its form.
            Store16BE(e + 32, uint16_t(f));
            Add(FourCharCodeOf("FOKz"), int16_t(f), Form(f));
        }
        // Added after the loop because Add copies the bytes as they are at the call.
        Add(FourCharCodeOf("TFKz"), 1, list);
        // Entries of 44 bytes with no head before them, so method m starts at 44 * (m - 1). As
        // with the forms, the number at offset 32 is the id of the method's own resource.
        std::vector<uint8_t> project(44 * size_t(kMethods), 0);
        for (int m = 1; m <= kMethods; ++m) {
            uint8_t* r = project.data() + 44 * size_t(m - 1);
            r[0] = 1;
            r[1] = 'M';
            Store16BE(r + 32, uint16_t(m));
            Add(FourCharCodeOf("CCKz"), int16_t(m), std::vector<uint8_t>(10, 0));
        }
        Add(FourCharCodeOf("TPKz"), 0, project);
        Add(FourCharCodeOf("LEKz"), 0, std::vector<uint8_t>(6, 0));
        std::vector<uint8_t> table = {0xA0, 0xA0, 0, 0, 0, 0};
        // Scrambled in place once, so both resources below carry the same six bytes.
        ScrambleWithKey(table.data(), 6, GetPasswordTableKey());
        Add(FourCharCodeOf("PAKz"), 0, table);
        Add(FourCharCodeOf("PAKz"), 1, table);
        (void)PseudoUpdateResFile(ref);
        PseudoCloseResFile(ref, true);
        (void)CreateStructureResourceFile(fSpec, 0x42415335);
        InitDatabaseOpenState(fState);
        fState.fStructureSpec = fSpec;
        fState.fStructureResFile = PseudoOpenResFile(&fSpec, true);
        fState.fStructureCompanion = OpenStructureResourceFile(fSpec, fsRdPerm);
    }
    ~GeneratedStructure() {
        // Both files are closed while the services still stand, and their fields reset, so that
        // disposing of the state meets no reference already closed.
        if (fState.fStructureCompanion != -1) CloseResFile(fState.fStructureCompanion);
        if (fState.fStructureResFile != 0) PseudoCloseResFile(fState.fStructureResFile, false);
        fState.fStructureResFile = 0;
        fState.fStructureCompanion = -1;
        DisposeDatabaseOpenState(fState);
        // The form readers, the international manager and the process-wide state go in the reverse
        // of the order they were made in.
        RemoveStructureCheckForms();
        DisposeIntlManagerRoot();
        DestroyProcessWideState();
        std::string rm = "rm -rf '" + fDir + "'";
        (void)std::system(rm.c_str());
    }
    bool Ok() const { return fState.fStructureResFile != 0; }
    DatabaseOpenState fState;

private:
    std::string fDir;
    FSSpec fSpec = {};
};

// The library may call this function several times while it settles on an iteration count, so the
// structure has to be buildable again and again in one process, under the same folder name.
// Building it stays outside the timed loop.
void BM_CheckStructureResources(benchmark::State& state) {
    GeneratedStructure structure;
    if (!structure.Ok()) {
        state.SkipWithError("no structure file");
        return;
    }
    StructureCheckRequest request;
    request.mode = kCheckMode;
    for (auto _ : state) {
        const int16_t result = CheckStructureResources(structure.fState, request);
        if (result != 0) state.SkipWithError("the generated structure did not check clean");
        benchmark::DoNotOptimize(result);
    }
    // Resources examined per run: the forms, the methods and the roots.
    const int64_t resources = kForms + kMethods + 9;
    state.SetItemsProcessed(state.iterations() * resources);
    // kIsRate divides by the elapsed time, so the counter is given the total over all iterations
    // and not a rate.
    state.counters["resources/s"] =
        benchmark::Counter(double(state.iterations() * resources), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CheckStructureResources)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
