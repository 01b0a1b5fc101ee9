// Helpers the structure check's files share: resource types, texts with their "^" filled in,
// bounded reads of resource data.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/StoredFields.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "maintenance/StructureCheckContext.h"

namespace structure_check {

constexpr ResType kCCKz = FourCharCodeOf("CCKz");
constexpr ResType kPRKz = FourCharCodeOf("PRKz");
constexpr ResType kWNKz = FourCharCodeOf("WNKz");
constexpr ResType kTFKz = FourCharCodeOf("TFKz");
constexpr ResType kFIKz = FourCharCodeOf("FIKz");
constexpr ResType kFOKz = FourCharCodeOf("FOKz");
constexpr ResType kLEKz = FourCharCodeOf("LEKz");
constexpr ResType kList = FourCharCodeOf("List");
constexpr ResType kENKz = FourCharCodeOf("ENKz");
constexpr ResType kLIBA = FourCharCodeOf("LIBA");
constexpr ResType kBAKz = FourCharCodeOf("BAKz");
constexpr ResType kMEN4 = FourCharCodeOf("MEN4");
constexpr ResType kTPKz = FourCharCodeOf("TPKz");
constexpr ResType kPICn = FourCharCodeOf("PIC#");
constexpr ResType kPICT = FourCharCodeOf("PICT");
constexpr ResType kLiHe = FourCharCodeOf("LiHe");
constexpr ResType kHEKz = FourCharCodeOf("HEKz");
constexpr ResType kPAKz = FourCharCodeOf("PAKz");
constexpr ResType kDBPR = FourCharCodeOf("DBPR");
constexpr ResType kVART = FourCharCodeOf("VART");
constexpr ResType kINKz = FourCharCodeOf("INKz");
constexpr ResType kRegR = FourCharCodeOf("RegR");
constexpr ResType kRegI = FourCharCodeOf("RegI");
constexpr ResType kRegS = FourCharCodeOf("RegS");

// Problem messages of list 8021.
constexpr int16_t kMsgSound = 18;
constexpr int16_t kMsgMissing = 19;
constexpr int16_t kMsgNotInMap = 20;
constexpr int16_t kMsgDamaged = 21;
constexpr int16_t kMsgUnreferenced = 22;
constexpr int16_t kMsgByteOrder = 23;
constexpr int16_t kMsgChanged = 31;
constexpr int16_t kMsgReplaced = 32;
constexpr int16_t kMsgRecovered = 33;
constexpr int16_t kMsgDuplicate = 35;
constexpr int16_t kMsgNotCopied = 36;
constexpr int16_t kMsgNotWritten = 37;

// Item of a string list as text.
std::string Text(int16_t list, int16_t item);
// text with its "^" replaced, in order, by the values.
std::string Fill(std::string text, std::initializer_list<std::string> values);
std::string PText(const unsigned char* p);
// A length-byte string of at most max characters.
void ToPString(const std::string& text, unsigned char* out, int max);
std::string TypeText(ResType type);

// The bytes of a handle (empty for null or purged).
std::vector<uint8_t> BytesOf(Handle h);
Handle HandleOf(const std::vector<uint8_t>& bytes);
// The length-byte string at at, at most field - 1 characters, inside the bytes.
std::string NameAt(const std::vector<uint8_t>& bytes, size_t at, size_t field);

// The new file is open (repair).
inline bool Writing(const StructureCheckContext& c) {
    return c.repair && c.newFile != 0;
}
// Writes a copy of bytes as (type, id) into the new file, with the attributes of the resource
// they were made from (none for bytes made afresh).
void WriteBytes(StructureCheckContext& c, ResType type, int16_t id,
                const std::vector<uint8_t>& bytes, const ResourceAttributes& attributes = {});
// Writes a copy of replacement index as (type, id) into the new file.
void WriteReplacement(StructureCheckContext& c, int index, ResType type, int16_t id);
// The step's summary: a text whose three "^" become total, sound and total - sound.
void LogSummary(StructureCheckContext& c, int16_t item, int32_t total, int32_t sound);
// Reports every unvisited table entry of the types with 22 (verbose) and answers their count.
int32_t UnreferencedPass(StructureCheckContext& c, std::initializer_list<ResType> types);
// The count logged with its text when not 0, or always when verbose.
void LogUnreferencedCount(StructureCheckContext& c, int16_t item, int32_t count);
// Marks the entry of (type, id) damaged.
void Mark(StructureCheckContext& c, ResType type, int16_t id);
// Loads (type, id) from the old file, a copy the caller owns, or null; its attributes go to
// *attributes when asked.
Handle LoadOld(StructureCheckContext& c, ResType type, int16_t id,
               ResourceAttributes* attributes = nullptr);

} // namespace structure_check
