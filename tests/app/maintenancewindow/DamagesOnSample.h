// What the damages dialog's and the details dialog's tests share: a copy of the sample database
// made by kzsample, whose damage registers the tests write by hand (the register layout of
// DamageRegisters.h, byte by byte) before it is opened, and the dialogs run on the application's
// own forms through the dialog engine, their objects pressed by script.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <kzmac/Events.h>

#include "Bytes.h"
#include "SampleOpenFixture.h"

class VEngine;
struct DialKzRecord;

namespace kzdamagestest {

// The time stamp the hand-written registers carry: 2004-04-07 16:06:00.
constexpr int32_t kStampYear = 2004;
constexpr int32_t kStampMonth = 4;
constexpr int32_t kStampDay = 7;

// A register's bytes: version 256, the magic, the checksum (XorChecksum16 of the record with
// the field 0, low 16 bits), the size, the six time words, the count, the capacity, the entries
// (padded with the preset byte to the capacity). A stamp of all zeros when dated is false.
kztest::Bytes RegisterBytes(uint32_t type, int32_t count, int32_t capacity, int32_t entrySize,
                            const kztest::Bytes& entries, uint8_t preset, bool dated = true);
// 'RegR' of the record numbers with the count (the numbers past the capacity are dropped).
kztest::Bytes RecordRegister(const std::vector<int32_t>& records, int32_t count, bool dated = true);
kztest::Bytes IndexRegister(const std::vector<int32_t>& indexes, int32_t count, bool dated = true);
// 'RegS' entries: type, sub-number, id and a name.
struct StructureEntry {
    uint32_t type;
    int32_t subNumber;
    int32_t id;
    std::string name;
};
kztest::Bytes StructureRegister(const std::vector<StructureEntry>& entries, int32_t count,
                                bool dated = true);

class DamagesOnSample : public kzsampletest::SampleOpen {
protected:
    void SetUp() override;
    void TearDown() override;
    // Puts the resource (type, id) into the resource file of the copy named (made when
    // missing): "Sample.KzR" the data file's companion, "Sample.RSR" the structure's.
    void PutResource(const std::string& file, uint32_t type, int16_t id,
                     const kztest::Bytes& bytes);
    // The damaged record's registers: the marker register and table t's.
    void RegisterRecords(int16_t table, const std::vector<int32_t>& records, int32_t count);
    // Flips bit 3 of the byte 20 bytes into the block of record n of table t (or of the next
    // live record, whose number n becomes): a checksum mismatch that the data check finds and a
    // repair mends.
    void DamageRecordBody(int16_t table, int32_t* record);
    // Opens the copy and runs body with the dialogs' screen up.
    void WithDialogs(const std::function<void(DatabaseOpenState&)>& body);

    VEngine* fEngine = nullptr;
};

// Presses of dialog objects by script, for dialogs that run inside the sample's process: each
// press goes onto the running process's queue, where the dialog's wait takes it, and the
// observer sees the dialog under the press first. A modal dialog that waits with nothing
// scripted fails the test.
using PressObserver = std::function<void(DialKzRecord* dialog)>;
class ProcessPresses {
public:
    ProcessPresses();
    ~ProcessPresses();
    ProcessPresses(const ProcessPresses&) = delete;
    ProcessPresses& operator=(const ProcessPresses&) = delete;
    void Press(const std::string& form, const std::vector<std::string>& objects);
    void Observe(PressObserver observer) { fObserver = std::move(observer); }
    // Presses still scripted for the form.
    int Left(const std::string& form) const;

private:
    static void Post(const EventRecord& event);
    static void Unscripted(const unsigned char* formName, const char* text);
    PressObserver fObserver;
};

// The current text of a dialog's text variable (any length).
std::string DialogText(DialKzRecord* dialog, const char* variable);
// CRs as newlines, for readable failures.
std::string Lines(std::string text);

} // namespace kzdamagestest
