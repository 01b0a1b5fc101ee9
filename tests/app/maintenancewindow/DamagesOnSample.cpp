/*
 * Builds damage registers as raw big-endian bytes, plants them in the resource files beside a copy
 * of the sample database, and runs dialogs over that copy with scripted presses. The register
 * builders all end in one function that lays out the header, pads the entries and seals the record
 * with its checksum. Tests write registers or flip a record byte in the closed or open copy, then
 * run their dialog code inside WithDialogs, which opens the database and sets up drawing around
 * it. Presses travel through static callbacks that reach the current ProcessPresses object by a
 * file-level pointer, so one such object can be active at a time.
 */
#include "DamagesOnSample.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "DialogPresses.h"
#include "SampleDatabase.h"
#include "StorageTestSupport.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzSelectorServices.h"
#include "dialogs/DialKzVariables.h"
#include "drawing/quickdraw/StandardColors.h"
#include "maintenancewindow/DamageRegisters.h"
#include "pluginhost/DispatchExternCall.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/Scheduler.h"
#include "storage/DataFile.h"
#include "textedit/TextBoxFrames.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/PortHelpers.h"
#include "ui/VEngine.h"

namespace kzdamagestest {

namespace fs = std::filesystem;
using kztest::Bytes;

namespace {

// Stores the value high byte first, whatever the host's order: 256 becomes 00 00 01 00. The four
// bytes must already exist in b.
void Put32(Bytes& b, size_t at, int32_t value) {
    const auto v = uint32_t(value);
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

Bytes Numbers(const std::vector<int32_t>& numbers, size_t capacity) {
    Bytes b;
    for (size_t i = 0; i < numbers.size() && i < capacity; ++i) {
        b.resize(b.size() + 4);
        Put32(b, b.size() - 4, numbers[i]);
    }
    return b;
}

} // namespace

// The total is 48 header bytes plus the full capacity, however few entries are given: 50 entries
// of 4 bytes make 248. The count is written as passed and not checked against the entries, so a
// test can claim more than the register holds.
Bytes RegisterBytes(uint32_t type, int32_t count, int32_t capacity, int32_t entrySize,
                    const Bytes& entries, uint8_t preset, bool dated) {
    const size_t size = 48 + size_t(capacity) * size_t(entrySize);
    Bytes b(size, 0);
    Put32(b, 0, 256);
    Put32(b, 4, int32_t(type));
    Put32(b, 12, int32_t(size));
    if (dated) {
        const int32_t when[6] = {kStampYear, kStampMonth, kStampDay, 16, 6, 0};
        for (size_t i = 0; i < 6; ++i)
            Put32(b, 16 + 4 * i, when[i]);
    }
    Put32(b, 40, count);
    Put32(b, 44, capacity);
    // The preset fills the whole entry area first, so the slots that the copy below leaves
    // untouched keep it. The copy is cut at the capacity.
    std::memset(b.data() + 48, preset, size - 48);
    std::memcpy(b.data() + 48, entries.data(), std::min(entries.size(), size - 48));
    // Must come after every other field is set, while bytes 8 to 11 are still zero, because the
    // sum covers the whole record including its own field.
    const auto sum = uint16_t(XorChecksum16(b.data(), int32_t(size)));
    b[10] = uint8_t(sum >> 8);
    b[11] = uint8_t(sum);
    return b;
}

// Unused slots are filled with 0xFF and so read as -1, not as record 0. A count of 51 with three
// numbers gives a register that has counted past its 50 slots.
Bytes RecordRegister(const std::vector<int32_t>& records, int32_t count, bool dated) {
    return RegisterBytes(kDamagedRecordsType, count, 50, 4, Numbers(records, 50), 0xFF, dated);
}

Bytes IndexRegister(const std::vector<int32_t>& indexes, int32_t count, bool dated) {
    return RegisterBytes(kDamagedIndexesType, count, 10, 4, Numbers(indexes, 10), 0xFF, dated);
}

Bytes StructureRegister(const std::vector<StructureEntry>& entries, int32_t count, bool dated) {
    Bytes b;
    for (const StructureEntry& e : entries) {
        // One entry is three 4-byte numbers, a length byte and room for 255 name bytes: 12 + 1 +
        // 255 = 268. A longer name would not fit.
        Bytes one(268, 0);
        Put32(one, 0, int32_t(e.type));
        Put32(one, 4, e.subNumber);
        Put32(one, 8, e.id);
        one[12] = uint8_t(e.name.size());
        std::memcpy(one.data() + 13, e.name.data(), e.name.size());
        b.insert(b.end(), one.begin(), one.end());
    }
    return RegisterBytes(kDamagedStructureType, count, 10, 268, b, 0, dated);
}

void DamagesOnSample::SetUp() {
    SampleOpen::SetUp();
    InstallDamageRegisterServices();
    InstallDialKzSelectorServices();
    fEngine = new VEngine(DispatchExternCall);
    ASSERT_NO_FATAL_FAILURE(Make());
}

void DamagesOnSample::TearDown() {
    delete fEngine;
    EngineCallback = nullptr;
    RemoveDialKzSelectorServices();
    RemoveDamageRegisterServices();
    SampleOpen::TearDown();
}

void DamagesOnSample::PutResource(const std::string& file, uint32_t type, int16_t id,
                                  const Bytes& bytes) {
    const std::string path = folder.Path(file);
    // Opening a resource file makes it the current one, which Get1Resource and AddResource below
    // work on, so the caller's choice is kept and put back at the end.
    const int16_t saved = CurResFile();
    if (!fs::exists(path)) {
        ASSERT_EQ(noErr, kzplat::CreateResFileAtPath(path.c_str()));
    }
    const short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_NE(ref, -1) << path;
    if (Handle old = Get1Resource(type, id)) {
        // RemoveResource only detaches the handle from the file's map, which leaves its memory to
        // be disposed of here. Without the removal, a second call for the same type and id would
        // add a duplicate.
        RemoveResource(old);
        DisposeHandle(old);
    }
    AddResource(kztest::NewHandleWith(bytes), type, id, reinterpret_cast<const uint8_t*>(""));
    ASSERT_EQ(ResError(), noErr);
    CloseResFile(ref);
    UseResFile(saved);
}

void DamagesOnSample::RegisterRecords(int16_t table, const std::vector<int32_t>& records,
                                      int32_t count) {
    PutResource("Sample.KzR", kDamagedRecordsType, 0, RecordRegister({0}, 1));
    PutResource("Sample.KzR", kDamagedRecordsType, table, RecordRegister(records, count));
}

void DamagesOnSample::DamageRecordBody(int16_t table, int32_t* record) {
    ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    const std::vector<std::string> paths = {folder.Path(kSampleDataName),
                                            folder.Path(kSampleSegmentName)};
    kzstoragetest::OpenSegments open;
    ASSERT_EQ(noErr, kzstoragetest::OpenDataFiles(open, paths));
    int32_t size = 0;
    DataAddress address = GetRecordAddress(open.db, *record, table, &size);
    // Deleted records have no block: the next live one.
    while (address <= 0 && *record < 1000)
        address = GetRecordAddress(open.db, ++*record, table, &size);
    // The data files are closed before their bytes are read and rewritten directly.
    open.Close();
    ASSERT_GT(address, 0);
    const std::string file = paths[size_t(DataAddressSegmentIndex(address))];
    Bytes bytes = kztest::ReadFileBytes(file);
    const size_t at = size_t(DataAddressOffset(address)) + 20;
    ASSERT_LT(at, bytes.size());
    // An exclusive or, so a second call on the same record restores the byte: 0x41 becomes 0x49,
    // then 0x41 again.
    bytes[at] ^= 0x08;
    ASSERT_TRUE(kztest::WriteFileBytes(file, bytes));
}

void DamagesOnSample::WithDialogs(const std::function<void(DatabaseOpenState&)>& body) {
    Opened([&](DatabaseOpenState& state) {
        // Drawn as the screen shows it, with box glyphs.
        kzplat::SetBoxGlyphs(true);
        FillStandardColors();
        InitStandardPatterns();
        CreateTextBoxFrames();
        {
            // The inner scope destroys the screen before the text box frames are deleted.
            kzdialogtest::DialogScreen screen;
            body(state);
        }
        DeleteTextBoxFrames();
        kzplat::SetBoxGlyphs(false);
    });
}

namespace {
ProcessPresses* gPresses = nullptr;
} // namespace

ProcessPresses::ProcessPresses() {
    gPresses = this;
    DialKzSetEventPoster(Post);
    DialKzSetUnscriptedHandler(Unscripted);
}

ProcessPresses::~ProcessPresses() {
    DialKzSetUnscriptedHandler(nullptr);
    DialKzSetEventPoster(nullptr);
    DialKzClearPressScript();
    gPresses = nullptr;
}

void ProcessPresses::Press(const std::string& form, const std::vector<std::string>& objects) {
    for (const std::string& object : objects)
        DialKzScriptPress(form, object);
}

int ProcessPresses::Left(const std::string& form) const {
    unsigned char name[256];
    name[0] = uint8_t(std::min<size_t>(form.size(), 255));
    // Builds a length-prefixed name: "FDDetails" is stored as 9 followed by its nine characters.
    std::memcpy(name + 1, form.data(), name[0]);
    return int(DialKzCountScriptedPresses(name));
}

void ProcessPresses::Post(const EventRecord& event) {
    if (gPresses && gPresses->fObserver && event.what == mouseDown) {
        WindowRef window = nullptr;
        FindWindow(event.where, &window);
        if (DialKzRecord* dialog = DialKzFromWindow(window)) gPresses->fObserver(dialog);
    }
    PostMessageToProcess(event, GetCurrentProcessSlot());
}

void ProcessPresses::Unscripted(const unsigned char* formName, const char* text) {
    ADD_FAILURE() << "the dialog "
                  << std::string(reinterpret_cast<const char*>(formName + 1), formName[0])
                  << " waits with nothing scripted: " << text;
}

std::string DialogText(DialKzRecord* dialog, const char* variable) {
    Handle h = DialKzGetText(dialog, variable);
    if (!h) return {};
    // Copied by the handle's size, so the text needs no terminator. The handle belongs to this
    // function and is disposed of once copied.
    std::string text(*h, size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return text;
}

std::string Lines(std::string text) {
    for (char& c : text)
        if (c == '\r') c = '\n';
    return text;
}

} // namespace kzdamagestest
