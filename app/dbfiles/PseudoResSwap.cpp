/*
 * Reverses the byte order of one resource's data in place, towards big-endian memory order or
 * towards a swapped file. Both public calls go to Convert, which finds a rule for the type in
 * kRules, or from its first characters and length, and runs the rule's action. Structured types
 * have routines that move through the bytes with Walk. The counts that steer them must be read in
 * memory order, so they are reversed before reading in one direction and after it in the other.
 * Running short is signalled through gSwapOverrun, and bytes already swapped stay swapped.
 */
#include "dbfiles/PseudoResSwap.h"

#include <bit>
#include <utility>

#include "dbfiles/PseudoResFormat.h"
#include "dbfiles/ScrambleKeys.h"
#include "storage/DataFile.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The parameter accepts only arrays of five characters, four and the terminator, so a code of the
// wrong length in the table does not compile.
constexpr ResType Code(const char (&c)[5]) {
    return FourCharCodeOf(c);
}

enum Routine : uint8_t {
    kNoRoutine,
    kColourTable,
    kStyleTable,
    kPictureList,
    kOldForms,
    kMethods,
    kPasswordTables,
    kNameTable,
    kFontList,
    kHelp,
};

enum FixedLayout : uint8_t {
    kNoLayout,
    kPrintSettings,   // 'plpr': long, word, word, long, long
    kWizard,          // 'PIWZ': long, long, four words
    kCodeDescriptor,  // 'cdKz': two longs, a word, a long
    kQuickTimeFields, // 'QT..': five longs, a word, four longs
};

// The action decides how number is read: 1 is kPrintSettings under kFixedFields but kColourTable
// under kOwnRoutine.
struct TypeRule {
    ResType type;
    ResourceSwapAction action;
    uint8_t number;     // template number, fixed layout or routine
    uint8_t recordSize; // for a template per record
};

using A = ResourceSwapAction;

// clang-format off
constexpr TypeRule kRules[] = {
    // Only bytes.
    {Code("****"), A::kNothing, 0, 0}, {Code("ALDN"), A::kNothing, 0, 0},
    {Code("BKBK"), A::kNothing, 0, 0}, {Code("BKBP"), A::kNothing, 0, 0},
    {Code("BKDP"), A::kNothing, 0, 0}, {Code("BKSP"), A::kNothing, 0, 0},
    {Code("BLDA"), A::kNothing, 0, 0}, {Code("BXPP"), A::kNothing, 0, 0},
    {Code("CERT"), A::kNothing, 0, 0}, {Code("CMN#"), A::kNothing, 0, 0},
    {Code("DOCH"), A::kNothing, 0, 0}, {Code("FOKU"), A::kNothing, 0, 0},
    {Code("HEKz"), A::kNothing, 0, 0}, {Code("HTad"), A::kNothing, 0, 0},
    {Code("IOth"), A::kNothing, 0, 0}, {Code("KOpt"), A::kNothing, 0, 0},
    {Code("LBKP"), A::kNothing, 0, 0}, {Code("LCKM"), A::kNothing, 0, 0},
    {Code("LPME"), A::kNothing, 0, 0}, {Code("List"), A::kNothing, 0, 0},
    {Code("Look"), A::kNothing, 0, 0}, {Code("M68K"), A::kNothing, 0, 0},
    {Code("MAP4"), A::kNothing, 0, 0}, {Code("MEGA"), A::kNothing, 0, 0},
    {Code("MEPL"), A::kNothing, 0, 0}, {Code("MNFG"), A::kNothing, 0, 0},
    {Code("MOD4"), A::kNothing, 0, 0}, {Code("MPPC"), A::kNothing, 0, 0},
    {Code("MX86"), A::kNothing, 0, 0}, {Code("PBNM"), A::kNothing, 0, 0},
    {Code("PKEY"), A::kNothing, 0, 0}, {Code("PRPG"), A::kNothing, 0, 0},
    {Code("PSKz"), A::kNothing, 0, 0}, {Code("PrTo"), A::kNothing, 0, 0},
    {Code("QATZ"), A::kNothing, 0, 0}, {Code("SENM"), A::kNothing, 0, 0},
    {Code("SGAN"), A::kNothing, 0, 0}, {Code("SGGA"), A::kNothing, 0, 0},
    {Code("SHCW"), A::kNothing, 0, 0}, {Code("SOna"), A::kNothing, 0, 0},
    {Code("SOpr"), A::kNothing, 0, 0}, {Code("SOse"), A::kNothing, 0, 0},
    {Code("STR "), A::kNothing, 0, 0}, {Code("SYNT"), A::kNothing, 0, 0},
    {Code("UUID"), A::kNothing, 0, 0}, {Code("VART"), A::kNothing, 0, 0},
    {Code("VLFG"), A::kNothing, 0, 0}, {Code("WEDD"), A::kNothing, 0, 0},
    {Code("WFSH"), A::kNothing, 0, 0}, {Code("WNKz"), A::kNothing, 0, 0},
    {Code("Webf"), A::kNothing, 0, 0}, {Code("XTDE"), A::kNothing, 0, 0},
    {Code("XXKz"), A::kNothing, 0, 0}, {Code("atbl"), A::kNothing, 0, 0},
    {Code("brkl"), A::kNothing, 0, 0}, {Code("brkp"), A::kNothing, 0, 0},
    {Code("comp"), A::kNothing, 0, 0}, {Code("dbpr"), A::kNothing, 0, 0},
    {Code("dbws"), A::kNothing, 0, 0}, {Code("fnam"), A::kNothing, 0, 0},
    {Code("form"), A::kNothing, 0, 0}, {Code("hmpg"), A::kNothing, 0, 0},
    {Code("moKz"), A::kNothing, 0, 0}, {Code("path"), A::kNothing, 0, 0},
    {Code("tmpf"), A::kNothing, 0, 0}, {Code("webl"), A::kNothing, 0, 0},
    {Code("xmd@"), A::kNothing, 0, 0},
    // The whole resource as 16-bit words.
    {Code("#GMO"), A::kWords, 0, 0}, {Code("#GRP"), A::kWords, 0, 0},
    {Code("#MOD"), A::kWords, 0, 0}, {Code("KzTR"), A::kWords, 0, 0},
    {Code("CRCM"), A::kWords, 0, 0}, {Code("DBPR"), A::kWords, 0, 0},
    {Code("DICS"), A::kWords, 0, 0}, {Code("DTPT"), A::kWords, 0, 0},
    {Code("FGdf"), A::kWords, 0, 0}, {Code("FOR#"), A::kWords, 0, 0},
    {Code("KEYS"), A::kWords, 0, 0}, {Code("LAYc"), A::kWords, 0, 0},
    {Code("LIBA"), A::kWords, 0, 0}, {Code("PRO#"), A::kWords, 0, 0},
    {Code("SHDT"), A::kWords, 0, 0}, {Code("TRI2"), A::kWords, 0, 0},
    {Code("VEKz"), A::kWords, 0, 0}, {Code("ZRNT"), A::kWords, 0, 0},
    {Code("enu "), A::kWords, 0, 0}, {Code("expl"), A::kWords, 0, 0},
    {Code("exru"), A::kWords, 0, 0}, {Code("pass"), A::kWords, 0, 0},
    {Code("proc"), A::kWords, 0, 0}, {Code("rex1"), A::kWords, 0, 0},
    {Code("schd"), A::kWords, 0, 0}, {Code("stru"), A::kWords, 0, 0},
    {Code("x001"), A::kWords, 0, 0}, {Code("xfon"), A::kWords, 0, 0},
    {Code("fbo_"), A::kWords, 0, 0}, {Code("POSW"), A::kWords, 0, 0},
    // The whole resource as 32-bit words.
    {Code("KzKz"), A::kLongs, 0, 0}, {Code("DPrt"), A::kLongs, 0, 0},
    {Code("TBa2"), A::kLongs, 0, 0}, {Code("TBar"), A::kLongs, 0, 0},
    {Code("XCXC"), A::kLongs, 0, 0}, {Code("grac"), A::kLongs, 0, 0},
    {Code("mem!"), A::kLongs, 0, 0}, {Code("offs"), A::kLongs, 0, 0},
    {Code("tim!"), A::kLongs, 0, 0}, {Code("RegI"), A::kLongs, 0, 0},
    // The first long only.
    {Code("KzCo"), A::kFirstLong, 0, 0}, {Code("AUre"), A::kFirstLong, 0, 0},
    {Code("CPEL"), A::kFirstLong, 0, 0}, {Code("CrSh"), A::kFirstLong, 0, 0},
    {Code("FEc3"), A::kFirstLong, 0, 0}, {Code("FEsu"), A::kFirstLong, 0, 0},
    {Code("HTpo"), A::kFirstLong, 0, 0}, {Code("HTpr"), A::kFirstLong, 0, 0},
    {Code("PUBL"), A::kFirstLong, 0, 0}, {Code("RTOL"), A::kFirstLong, 0, 0},
    {Code("RWDB"), A::kFirstLong, 0, 0}, {Code("RtoL"), A::kFirstLong, 0, 0},
    {Code("SEpo"), A::kFirstLong, 0, 0}, {Code("SOOK"), A::kFirstLong, 0, 0},
    {Code("TRHE"), A::kFirstLong, 0, 0}, {Code("afgn"), A::kFirstLong, 0, 0},
    {Code("cmps"), A::kFirstLong, 0, 0}, {Code("cook"), A::kFirstLong, 0, 0},
    {Code("creg"), A::kFirstLong, 0, 0}, {Code("cset"), A::kFirstLong, 0, 0},
    {Code("dusr"), A::kFirstLong, 0, 0}, {Code("eSSL"), A::kFirstLong, 0, 0},
    {Code("fnum"), A::kFirstLong, 0, 0}, {Code("fsiz"), A::kFirstLong, 0, 0},
    {Code("rmax"), A::kFirstLong, 0, 0}, {Code("shpr"), A::kFirstLong, 0, 0},
    {Code("tmpm"), A::kFirstLong, 0, 0}, {Code("umod"), A::kFirstLong, 0, 0},
    {Code("wasw"), A::kFirstLong, 0, 0}, {Code("wcgi"), A::kFirstLong, 0, 0},
    {Code("wcon"), A::kFirstLong, 0, 0}, {Code("wcpt"), A::kFirstLong, 0, 0},
    {Code("wgen"), A::kFirstLong, 0, 0}, {Code("wjsc"), A::kFirstLong, 0, 0},
    {Code("wlog"), A::kFirstLong, 0, 0}, {Code("wpas"), A::kFirstLong, 0, 0},
    {Code("wpgc"), A::kFirstLong, 0, 0}, {Code("wpgo"), A::kFirstLong, 0, 0},
    {Code("wprs"), A::kFirstLong, 0, 0}, {Code("wvar"), A::kFirstLong, 0, 0},
    {Code("xchr"), A::kFirstLong, 0, 0}, {Code("keAl"), A::kFirstLong, 0, 0},
    {Code("keMR"), A::kFirstLong, 0, 0}, {Code("keTI"), A::kFirstLong, 0, 0},
    {Code("pver"), A::kFirstLong, 0, 0}, {Code("sslP"), A::kFirstLong, 0, 0},
    {Code("wePR"), A::kFirstLong, 0, 0}, {Code("wsla"), A::kFirstLong, 0, 0},
    // The first 10 bytes as words.
    {Code("PICT"), A::kFirst10BytesAsWords, 0, 0}, {Code("MEPI"), A::kFirst10BytesAsWords, 0, 0},
    // Fixed fields.
    {Code("plpr"), A::kFixedFields, kPrintSettings, 0},
    {Code("PIWZ"), A::kFixedFields, kWizard, 0},
    {Code("cdKz"), A::kFixedFields, kCodeDescriptor, 0},
    // One template over the whole resource.
    {Code("PRKz"), A::kTemplate, 11, 0}, {Code("FIKz"), A::kTemplate, 13, 0},
    {Code("TFKz"), A::kTemplate, 15, 0}, {Code("LEKz"), A::kTemplate, 19, 0},
    {Code("ENKz"), A::kTemplate, 21, 0}, {Code("WLKz"), A::kTemplate, 23, 0},
    {Code("MEN4"), A::kTemplate, 35, 0}, {Code("BAKz"), A::kTemplate, 37, 0},
    {Code("STKz"), A::kTemplate, 43, 0}, {Code("StyS"), A::kTemplate, 116, 0},
    {Code("SCD#"), A::kTemplate, 118, 0}, {Code("TAB#"), A::kTemplate, 120, 0},
    {Code("FGps"), A::kTemplate, 123, 0}, {Code("FGS#"), A::kTemplate, 125, 0},
    {Code("FGls"), A::kTemplate, 126, 0}, {Code("FGpp"), A::kTemplate, 127, 0},
    {Code("FGlp"), A::kTemplate, 128, 0}, {Code("FGdl"), A::kTemplate, 129, 0},
    {Code("FGb#"), A::kTemplate, 134, 0}, {Code("FGa#"), A::kTemplate, 137, 0},
    // A template per record, applied in its to-memory form in both directions.
    {Code("LiHe"), A::kTemplatePerRecord, kSwapTemplateHelpListRecord, 18},
    {Code("TPKz"), A::kTemplatePerRecord, kSwapTemplateTablePositions, 44},
    // Routines of their own.
    {Code("clut"), A::kOwnRoutine, kColourTable, 0}, {Code("Styl"), A::kOwnRoutine, kStyleTable, 0},
    {Code("Stlx"), A::kOwnRoutine, kStyleTable, 0}, {Code("PIC#"), A::kOwnRoutine, kPictureList, 0},
    {Code("FOKz"), A::kOwnRoutine, kOldForms, 0}, {Code("CCKz"), A::kOwnRoutine, kMethods, 0},
    {Code("cckz"), A::kOwnRoutine, kMethods, 0}, {Code("PAKz"), A::kOwnRoutine, kPasswordTables, 0},
    {Code("NAM#"), A::kOwnRoutine, kNameTable, 0}, {Code("FON#"), A::kOwnRoutine, kFontList, 0},
    {Code("KzHE"), A::kOwnRoutine, kHelp, 0}, {Code("BAHE"), A::kOwnRoutine, kHelp, 0},
    {Code("CCHE"), A::kOwnRoutine, kHelp, 0}, {Code("FIHE"), A::kOwnRoutine, kHelp, 0},
    {Code("FOHE"), A::kOwnRoutine, kHelp, 0}, {Code("GRHE"), A::kOwnRoutine, kHelp, 0},
    {Code("IHHE"), A::kOwnRoutine, kHelp, 0}, {Code("MEHE"), A::kOwnRoutine, kHelp, 0},
};
// clang-format on

// Sizes of the fixed parts named above.
constexpr int32_t kStyleElementLarge = 376;
constexpr int32_t kStyleElementSmall = 238;
// 32 bytes that stay as they are, then one word that is swapped.
constexpr int32_t kPictureListRecord = 34;
// A long and eight words: 4 + 16.
constexpr int32_t kHelpRecordSize = 20;
// Four words, two bytes that are not swapped, four more words: 8 + 2 + 8.
constexpr int32_t kHelpTermRecordSize = 18;
// Four words and the line count.
constexpr int32_t kMethodHeaderSize = 10;
// Counted from behind the line's own length word, so a line's tokens start 18 bytes into it.
constexpr int32_t kMethodLineHeaderSize = 16;
constexpr int32_t kUserRecordSize = 112;
constexpr int32_t kOldUserRecordSize = 96;
// The group loop asks for more than this, that is for at least 38 bytes, the size of a group
// without members.
constexpr int32_t kGroupMinimum = 37;
// Where a group repeats its member count, measured from the first copy.
constexpr int32_t kGroupCountOffset = 34;

// The rule of a type outside the table.
TypeRule RuleByCharacters(ResType type, int32_t length) {
    const uint8_t first = uint8_t(type >> 24);
    // 0x5154 is 'QT': the last two characters and the length do not matter.
    if ((type >> 16) == 0x5154) return {type, A::kFixedFields, kQuickTimeFields, 0};
    // Here and in the next two tests the letter alone is not enough. An 'f' type of 47 bytes falls
    // through to the last line, and types listed in the table, such as 'form', do not get this
    // far.
    if (first == 'f' && length == 48) return {type, A::kTemplate, kSwapTemplateFormFields, 0};
    if (first == 'l' && length == 14) return {type, A::kWords, 0, 0};
    if ((first == 'm' || first == 'x') && length == 8) return {type, A::kWords, 0, 0};
    // An unknown type counts as plain bytes and sets no error flag.
    return {type, A::kNothing, 0, 0};
}

// The first match wins, so the table's order has no meaning as long as a type is listed once.
TypeRule FindRule(ResType type, int32_t length) {
    for (const TypeRule& r : kRules)
        if (r.type == type) return r;
    return RuleByCharacters(type, length);
}

// Swap templates read their counts in the host's order; a resource's image in memory is
// big-endian. So on a little-endian host the template's own direction is the opposite one:
// converting to memory order, the counts are readable before their bytes are reversed.
OSErr ApplyTemplate(int32_t number, uint8_t* record, int32_t limit, bool toMemoryOrder,
                    int32_t* consumed) {
    constexpr bool kHostIsBig = std::endian::native == std::endian::big;
    // On a little-endian host a conversion to memory order gives false here and runs
    // SwapRecordToFile; a conversion to the file runs SwapRecordToNative.
    const bool templateToNative = kHostIsBig ? toMemoryOrder : !toMemoryOrder;
    return templateToNative ? SwapRecordToNative(number, record, -1, consumed, limit)
                            : SwapRecordToFile(number, record, -1, consumed, limit);
}

void Reverse16(uint8_t* p) {
    std::swap(p[0], p[1]);
}

void Reverse32(uint8_t* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

// One conversion over one resource; every access is bounded by the length (rule W1).
class Walk {
public:
    // Borrows the buffer, which is changed in place and must outlive the walk.
    Walk(uint8_t* data, int32_t length, bool toMemoryOrder)
        : fData(data), fLength(length), fToMemory(toMemoryOrder) {}

    int32_t Length() const { return fLength; }
    uint8_t* At(int64_t at) const { return fData + at; }
    // Compares size with what is left instead of adding it to at, so a huge size cannot overflow.
    // With a length of 10, (8, 2) fits, (9, 2) does not, and (10, 0) does: the end itself is a
    // valid position.
    bool Fits(int64_t at, int64_t size) const {
        return at >= 0 && size >= 0 && at <= fLength && size <= fLength - at;
    }
    // Sets the swap error flag; answers false so that the walk stops.
    bool Short() {
        gSwapOverrun = true;
        return false;
    }
    // Not bounded, and neither are At and PeekWord; the caller checks the range first.
    uint8_t Byte(int64_t at) const { return fData[at]; }

    bool Word(int64_t at) {
        if (!Fits(at, 2)) return Short();
        Reverse16(fData + at);
        return true;
    }
    bool Long(int64_t at) {
        if (!Fits(at, 4)) return Short();
        Reverse32(fData + at);
        return true;
    }
    // Checks one element at a time, so in a range that runs short the elements that fit have
    // already been swapped when it answers false.
    bool Words(int64_t at, int64_t count) {
        for (int64_t i = 0; i < count; ++i)
            if (!Word(at + 2 * i)) return false;
        return true;
    }
    bool Longs(int64_t at, int64_t count) {
        for (int64_t i = 0; i < count; ++i)
            if (!Long(at + 4 * i)) return false;
        return true;
    }
    // Converts a word and answers its value in memory order.
    bool ReadWord(int64_t at, int32_t* value) {
        if (!Fits(at, 2)) return Short();
        // The value can be read only while the bytes are in memory order. Going to memory, 03 00
        // becomes 00 03 and reads as 3; going to the file, 00 03 reads as 3 and then becomes 03
        // 00. A second call on the same word would swap it back.
        if (fToMemory) Reverse16(fData + at);
        *value = LoadS16BE(fData + at);
        if (!fToMemory) Reverse16(fData + at);
        return true;
    }
    // Works as ReadWord does. The 64-bit result lets callers round a length up and add it to a
    // position without overflow.
    bool ReadLong(int64_t at, int64_t* value) {
        if (!Fits(at, 4)) return Short();
        if (fToMemory) Reverse32(fData + at);
        *value = LoadS32BE(fData + at);
        if (!fToMemory) Reverse32(fData + at);
        return true;
    }
    // The word as it reads in memory order, without converting it.
    int32_t PeekWord(int64_t at) const {
        // For decisions that must be made before the word's own conversion, which is still to
        // come.
        const uint16_t raw = LoadU16BE(fData + at);
        return static_cast<int16_t>(fToMemory ? ByteSwapped16(raw) : raw);
    }
    // A template over size bytes from at; false when they are not all there or the template
    // overran them.
    bool Template(int32_t number, int64_t at, int64_t size, int32_t* consumed = nullptr) {
        // Also makes the cast below exact, since a size that fits is no larger than the 32-bit
        // length.
        if (!Fits(at, size)) return Short();
        const bool overran = ApplyTemplate(number, fData + at, static_cast<int32_t>(size),
                                           fToMemory, consumed) != noErr;
        return !overran;
    }
    // A template over what is left from at; consumed receives the bytes it walked.
    bool TemplateToEnd(int32_t number, int64_t at, int32_t* consumed) {
        if (!Fits(at, 0)) return Short();
        return ApplyTemplate(number, fData + at, static_cast<int32_t>(fLength - at), fToMemory,
                             consumed) == noErr;
    }
    // Room of a length-prefixed string at, padded to an even size; false when its length byte
    // is not there.
    bool StringRoom(int64_t at, int64_t* room) {
        // Only the length byte has to be there; the room may reach past the end, so the caller
        // must check the position it moves to. Length 3 takes (3 + 2) / 2 * 2 = 4 bytes with its
        // length byte, and length 4 takes 6.
        if (!Fits(at, 1)) return Short();
        *room = (int64_t{fData[at]} + 2) / 2 * 2;
        return true;
    }
    bool toMemory() const { return fToMemory; }

private:
    uint8_t* fData;
    int32_t fLength;
    bool fToMemory;
};

// --- own routines ---

void ColourTable(Walk& w) {
    int32_t size = 0;
    if (!w.Long(0) || !w.Word(4) || !w.ReadWord(6, &size)) return;
    // Entries past the end of the resource are not touched.
    const int64_t entries = int64_t{static_cast<uint16_t>(size)} + 1;
    // The stored size is one less than the number of entries: 255 stands for 256. It is taken as
    // unsigned, so 0xFFFF gives 65536 entries and not 0.
    for (int64_t i = 0; i < entries; ++i) {
        const int64_t at = 8 + 8 * i;
        // Fits alone sets no flag, so a table with fewer entries than its size says ends quietly.
        if (!w.Fits(at, 8)) return;
        w.Words(at, 4);
    }
}

void StyleTable(Walk& w) {
    int32_t count = 0;
    if (w.Length() < 4) {
        w.Short();
        return;
    }
    if (!w.ReadWord(0, &count) || !w.Word(2)) return;
    const int32_t rest = w.Length() - 4;
    // The element size is not stored, so it is deduced from the bytes after the 4-byte head. 1128
    // is 3 * 376 and no multiple of 238, hence large; 476 is 2 * 238, hence small.
    const bool large = rest % kStyleElementLarge == 0;
    const bool small = rest % kStyleElementSmall == 0;
    int32_t element = 0;
    if (large && !small) {
        element = kStyleElementLarge;
    } else if (small && !large) {
        element = kStyleElementSmall;
    } else if (large && small) {
        // Both sizes divide 0 and multiples of 44744. The large size is kept only if the word at
        // 34 is 5 in each element of that size. PeekWord is used because the conversion itself
        // follows in the loop below.
        bool allFive = true;
        for (int64_t at = 4; at + kStyleElementLarge <= w.Length(); at += kStyleElementLarge)
            if (w.PeekWord(at + 34) != 5) allFive = false;
        element = allFive ? kStyleElementLarge : kStyleElementSmall;
    } else {
        // Neither size divides the rest: the first two words are converted, the elements are left
        // alone and no flag is set.
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int64_t at = 4 + int64_t{i} * element;
        if (!w.Fits(at, element)) return; // elements past the end are not touched
        if (!w.Word(at + 32)) return;
        if (element == kStyleElementLarge) {
            int32_t records = 0;
            if (!w.ReadWord(at + 34, &records)) return;
        }
    }
}

void PictureList(Walk& w) {
    int32_t count = 0;
    if (!w.ReadWord(0, &count)) return;
    // The length must match the count exactly: 3 records need 2 + 3 * 34 = 104 bytes. Otherwise
    // only the count has been converted, and no flag is set.
    if (count < 0 || int64_t{w.Length()} != 2 + int64_t{count} * kPictureListRecord) return;
    for (int32_t i = 0; i < count; ++i)
        if (!w.Word(2 + int64_t{i} * kPictureListRecord + 32)) return;
}

void NameTable(Walk& w) {
    int64_t groups = 0;
    if (!w.ReadLong(0, &groups)) return;
    int64_t at = 4;
    for (int64_t g = 0; g < groups; ++g) {
        int64_t records = 0;
        // Type and record count of the group. A group takes at least these 8 bytes, so an
        // exaggerated group count ends at the end of the data.
        if (!w.Long(at) || !w.ReadLong(at + 4, &records)) return;
        // Rejected explicitly, because the loop below would take a negative count for an empty
        // group.
        if (records < 0) {
            w.Short();
            return;
        }
        at += kPseudoNameGroupHeaderSize;
        for (int64_t r = 0; r < records; ++r) {
            if (!w.Word(at)) return;
            at += kPseudoNameRecordSize;
            // Word has only shown that the id is there; this catches a last record whose name
            // field is cut off.
            if (at > w.Length()) {
                w.Short();
                return;
            }
        }
    }
}

void FontList(Walk& w) {
    int32_t count = 0;
    if (!w.ReadWord(0, &count)) return;
    int64_t at = 2;
    for (int32_t i = 0; i < count; ++i) {
        int64_t room = 0;
        if (!w.Word(at) || !w.StringRoom(at + 2, &room)) return;
        // An entry is a word and a padded string: a name of six letters takes 2 + 8 = 10 bytes.
        at += 2 + room;
        // StringRoom looked only at the length byte, so the end of the string is checked here.
        if (at > w.Length()) {
            w.Short();
            return;
        }
    }
}

void Help(Walk& w) {
    int64_t first = 0;
    if (!w.ReadLong(0, &first)) return;
    // The top byte in memory order selects the layout: 'H' or 'O' has a list of 20-byte records,
    // and other values have three blocks.
    const uint8_t kind = static_cast<uint8_t>(uint32_t(first) >> 24);
    if (kind == 'H' || kind == 'O') {
        int32_t count = 0;
        // Two longs at 4 and 8, then the record count at 12; the records start at 14.
        if (!w.Longs(4, 2) || !w.ReadWord(12, &count)) return;
        int64_t at = 14;
        for (int32_t i = 0; i < count; ++i, at += kHelpRecordSize)
            if (!w.Long(at) || !w.Words(at + 4, 8)) return;
        // One more long follows the last record, and the flag is set if it is missing.
        w.Long(at);
        return;
    }
    // A resource of just the first long is complete as it stands.
    if (w.Length() <= 4) return;
    // Three blocks, each a length and its bytes padded to an even size.
    int64_t at = 4;
    int64_t length = 0;
    if (!w.ReadLong(at, &length)) return;
    if (length < 0) {
        w.Short();
        return;
    }
    // Steps over the first block, whose bytes are not swapped. A length of 5 moves on by 4 + 6 =
    // 10.
    at += 4 + (length + 1) / 2 * 2;
    if (!w.ReadLong(at, &length)) return;
    if (length < 0) {
        w.Short();
        return;
    }
    // The second block holds two counts, four longs and, from its byte 20, the pairs of words.
    // Both counts come from here, though the terms lie in the third block.
    const int64_t list = at + 4;
    int32_t pairs = 0, terms = 0;
    if (!w.ReadWord(list, &pairs) || !w.ReadWord(list + 2, &terms) || !w.Longs(list + 4, 4)) return;
    for (int32_t i = 0; i < pairs; ++i)
        if (!w.Words(list + 20 + 4 * int64_t{i}, 2)) return;
    // The block's stored length, not its pair count, tells where the third block starts.
    at = list + (length + 1) / 2 * 2;
    // This length is converted but does not limit the loop: terms does, together with the end of
    // the resource.
    if (!w.ReadLong(at, &length)) return;
    int64_t record = at + 4;
    for (int32_t i = 0; i < terms; ++i, record += kHelpTermRecordSize)
        if (!w.Words(record, 4) || !w.Words(record + 10, 4)) return;
}

// The common tail of old form items; at is where it starts, and it answers where it ends.
bool FormTail(Walk& w, int64_t* at) {
    int32_t word = 0;
    if (!w.ReadWord(*at, &word)) return false;
    *at += 2;
    // -2 announces a longer lead-in: another word is converted, and the one after it decides
    // instead. The words -2, 7, 0 make a tail of 6 bytes with no body.
    if (word == -2) {
        if (!w.Word(*at)) return false;
        *at += 2;
        if (!w.ReadWord(*at, &word)) return false;
        *at += 2;
    }
    // 0 means that no body follows. Another value is followed by 68 bytes of template and a padded
    // string.
    if (word == 0) return true;
    if (!w.Template(kSwapTemplateFormTail, *at, 68)) return false;
    *at += 68;
    int64_t room = 0;
    if (!w.StringRoom(*at, &room)) return false;
    *at += room;
    return w.Fits(*at, 0) || w.Short();
}

// One item (kinds 18 lead to the item they hold, walked in the same loop: rule W3).
bool FormItem(Walk& w, int64_t* at) {
    for (;;) {
        // Two bytes start an item: the kind, and one that is stepped over without being swapped.
        if (!w.Fits(*at, 2)) return w.Short();
        const uint8_t kind = w.Byte(*at);
        const int64_t payload = *at + 2;
        int64_t room = 0;
        switch (kind) {
        case 2:
        case 3:
        case 4:
        case 6:
            if (!w.Template(kSwapTemplateFormButton, payload, 34)) return false;
            *at = payload + 34;
            return true;
        case 19:
            if (!w.Template(kSwapTemplateFormLine, payload, 38)) return false;
            *at = payload + 38;
            return true;
        case 11:
            if (!w.Template(kSwapTemplateFormPicture, payload, 48)) return false;
            *at = payload + 48;
            return true;
        case 18:
            // The four words belong to the outer item. The held item starts right behind them, so
            // each round moves on by 10 bytes and nesting cannot loop forever.
            if (!w.Words(payload, 4)) return false;
            *at = payload + 8;
            continue;
        case 10: {
            int64_t length = 0;
            if (!w.Words(payload, 4) || !w.ReadLong(payload + 8, &length)) return false;
            // A negative length would move the position backwards.
            if (length < 0) return w.Short();
            const int64_t data = payload + 12;
            const int64_t padded = (length + 1) / 2 * 2;
            if (!w.Fits(data, padded)) return w.Short();
            // Five words at the start of the embedded data are swapped, the same treatment Convert
            // gives to a whole 'PICT'. Shorter data is stepped over.
            if (length >= 10 && !w.Words(data, 5)) return false;
            *at = data + padded;
            return true;
        }
        case 5:
        case 20: {
            int32_t length = 0;
            if (!w.Template(kSwapTemplateFormItemHeader, payload, 28) ||
                !w.ReadWord(payload + 28, &length))
                return false;
            if (length < 0) return w.Short();
            const int64_t padded = (int64_t{length} + 1) / 2 * 2;
            // The bytes behind the 28-byte header and the length word are stepped over unswapped,
            // but they must all be there.
            if (!w.Fits(payload + 30, padded)) return w.Short();
            *at = payload + 30 + padded;
            return true;
        }
        case 1:
            if (!w.Template(kSwapTemplateFormStringItem, payload, 28)) return false;
            *at = payload + 28;
            if (!w.StringRoom(*at, &room)) return false;
            *at += room;
            return FormTail(w, at);
        case 9:
            if (!w.Fits(payload, 10)) return w.Short();
            // Bytes 8 and 9 of the payload decide whether the four bytes at 10 are swapped as a
            // long, before the template goes over all 42 bytes. Long does its own check, as the
            // test above reaches only up to byte 9.
            if (w.Byte(payload + 8) == 5 && (w.Byte(payload + 9) == 1 || w.Byte(payload + 9) == 7))
                if (!w.Long(payload + 10)) return false;
            if (!w.Template(kSwapTemplateFormField, payload, 42)) return false;
            *at = payload + 42;
            if (!w.StringRoom(*at, &room)) return false;
            *at += room;
            return FormTail(w, at);
        default:
            *at = payload;
            return true;
        }
    }
}

void OldForms(Walk& w) {
    if (w.Length() >= 4) {
        // Data that begins with the marker in either spelling is left entirely unconverted.
        const uint32_t head = LoadU32BE(w.At(0));
        if (head == 0x464F524D || head == 0x4D524F46) return; // 'FORM' or 'MROF'
    }
    // These two bytes are made equal below, byte 1 taking the value of byte 0, so the first word
    // reads the same in either order.
    if (!w.Fits(0, 2)) {
        w.Short();
        return;
    }
    *w.At(1) = w.Byte(0);
    int32_t count = 0;
    // The items lie back to back from byte 4 and have no directory, so each must be measured
    // correctly for the next to be found. The first failure ends the walk.
    if (!w.ReadWord(2, &count)) return;
    int64_t at = 4;
    for (int32_t i = 0; i < count; ++i)
        if (!FormItem(w, &at)) return;
}

// The length of a token at, or -1 (with the flag set) when the walk must stop.
int64_t Token(Walk& w, int64_t at, int64_t end, int64_t previous) {
    const uint8_t tag = w.Byte(at);
    // Measures against the end of the line's token area, which is tighter than Walk's own check
    // against the end of the resource.
    auto fits = [&](int64_t size) { return at + size <= end ? size : (w.Short(), int64_t{-1}); };
    // offset locates the length byte, and before is how many bytes precede the padded string.
    // stringAt(4, 4) on a length of 5 gives 4 + 6 = 10.
    auto stringAt = [&](int64_t offset, int64_t before) -> int64_t {
        if (at + offset >= end) return w.Short(), -1;
        return fits(before + (int64_t{w.Byte(at + offset)} + 2) / 2 * 2);
    };
    switch (tag) {
    case 0:
        return fits(4);
    case 1:
    case 13:
        // Asked before swapping, because Word would accept bytes that already belong to the next
        // line.
        if (fits(4) < 0) return -1;
        w.Word(at + 2);
        return 4;
    case 2: {
        if (at + 3 > end) return w.Short(), -1;
        // The byte at 2 selects the form of this token. An unlisted value has no known size, so
        // the walk cannot go on.
        switch (w.Byte(at + 2)) {
        case 0:
            return stringAt(4, 4);
        case 1:
            return fits(14);
        case 4:
            if (fits(10) < 0) return -1;
            w.Words(at + 4, 3);
            return 10;
        case 9:
        case 11:
            if (fits(8) < 0) return -1;
            w.Long(at + 4);
            return 8;
        case 25:
            return fits(12);
        default:
            return w.Short(), -1;
        }
    }
    case 3: {
        int32_t count = 0;
        // The count lies inside the first 8 bytes, so these are checked before it is read, and the
        // full size after it. A count of 3 makes a token of 8 + 6 = 14 bytes.
        if (fits(8) < 0) return -1;
        if (!w.Words(at + 2, 2) || !w.ReadWord(at + 6, &count)) return -1;
        if (count < 0) return w.Short(), -1;
        const int64_t size = fits(8 + 2 * int64_t{count});
        if (size < 0) return -1;
        w.Words(at + 8, count);
        return size;
    }
    case 9:
    case 11:
    case 26:
    case 35:
        return stringAt(2, 2);
    case 22:
    case 36: {
        const int64_t size = stringAt(2, 2);
        if (size < 0) return -1;
        const uint8_t b = w.Byte(at + 2);
        // The string's content is left alone unless its length is 5 or 7 and its first byte is 2;
        // then the four bytes after that are swapped as two words.
        if ((b == 5 || b == 7) && at + 4 <= end && w.Byte(at + 3) == 2) {
            if (at + 8 > end) return w.Short(), -1;
            w.Words(at + 4, 2);
        }
        return size;
    }
    case 23:
    case 27:
        return stringAt(4, 4);
    case 10:
        // This token is as long as the one before it. At the start of a line previous is 0, so
        // there is no length to take over.
        if (previous <= 0) return w.Short(), -1;
        return fits(previous);
    default:
        // Tags below 37 without a case of their own take two bytes; from 37 on the size is unknown
        // and the walk stops.
        if (tag >= 37) return w.Short(), -1;
        return fits(2);
    }
}

void Methods(Walk& w) {
    if (w.Length() < kMethodHeaderSize) {
        w.Short();
        return;
    }
    int32_t lines = 0;
    if (!w.Words(0, 4) || !w.ReadWord(8, &lines)) return;
    // The count may be stored negative; its magnitude is the number of lines.
    if (lines < 0) lines = -lines;
    int64_t at = kMethodHeaderSize;
    for (int32_t i = 0; i < lines; ++i) {
        int32_t length = 0;
        if (!w.ReadWord(at, &length)) return;
        // A line is a length word, a 16-byte header and the tokens. The header is checked here
        // because PeekWord below does not check.
        if (length < 0 || !w.Fits(at + 2, kMethodLineHeaderSize)) {
            w.Short();
            return;
        }
        // The token area's length is the header's second word, read in memory order.
        const int32_t tokensBefore = w.PeekWord(at + 4);
        if (!w.Template(kSwapTemplateMethodLine, at + 2, kMethodLineHeaderSize)) return;
        // Going to the file, the template has just reversed this word, so the value peeked before
        // it is used.
        const int32_t tokens = w.toMemory() ? LoadS16BE(w.At(at + 4)) : tokensBefore;
        if (tokens < 0 || !w.Fits(at + 18, tokens)) {
            w.Short();
            return;
        }
        const int64_t end = at + 18 + tokens;
        int64_t previous = 0;
        for (int64_t t = at + 18; t < end;) {
            // The first token of a line gets 0, so a repeated size cannot carry over from the line
            // before.
            const int64_t size = Token(w, t, end, t == at + 18 ? 0 : previous);
            // -1 means the flag is set. Stopping at 0 as well keeps the loop from standing still.
            if (size <= 0) return;
            previous = size;
            t += size;
        }
        at += int64_t{length} + 2;
        if (at > w.Length()) {
            w.Short();
            return;
        }
    }
    // The lines must use up the resource exactly; leftover bytes set the flag.
    if (at != w.Length()) w.Short();
}

void PasswordTables(Walk& w) {
    if (w.Length() < 6) {
        w.Short();
        return;
    }
    const unsigned char* key = GetPasswordTableKey();
    // The fields can be read only after this pass, and the same call at the end puts the
    // scrambling back. Do not return between the two, or the tables stay unscrambled; that is why
    // the loops leave with break.
    ScrambleWithKey(w.At(0), w.Length(), key);
    int32_t users = 0, groups = 0;
    int64_t at = 0;
    int32_t recordSize = kUserRecordSize;
    int32_t recordTemplate = kSwapTemplateUserRecord;
    if (LoadU16BE(w.At(0)) == kPasswordTableMarker) {
        w.Word(0);
        w.ReadWord(2, &users);
        w.ReadWord(4, &groups);
        at = 6;
    } else {
        // Without the marker the counts come first and the user records have the smaller size of
        // 96 bytes.
        w.ReadWord(0, &users);
        w.ReadWord(2, &groups);
        at = 4;
        recordSize = kOldUserRecordSize;
        recordTemplate = kSwapTemplateOldUserRecord;
    }
    // The range is part of the condition, so a count larger than the data ends the loop instead of
    // reading past the end.
    for (int32_t i = 0; i < users && w.Fits(at, recordSize); ++i, at += recordSize)
        w.Template(recordTemplate, at, recordSize);
    for (int32_t i = 0; i < groups && w.Length() - at > kGroupMinimum; ++i) {
        // The two copies of the member count are compared as stored, which works in either byte
        // order. If they differ, this is not the start of a group.
        if (LoadU16BE(w.At(at)) != LoadU16BE(w.At(at + kGroupCountOffset))) break;
        // Peeked before the swap two lines down; afterwards PeekWord would read the bytes the
        // wrong way round.
        const int32_t members = w.PeekWord(at);
        if (members < 0 || !w.Fits(at, 2 * int64_t{members} + 38)) break;
        w.Word(at);
        int32_t consumed = 0;
        // The count was converted by hand, so the template starts behind it. A group's size varies
        // with its members, so consumed tells where the next one starts.
        if (!w.TemplateToEnd(kSwapTemplateGroupRecord, at + 2, &consumed)) break;
        at += int64_t{consumed} + 2;
    }
    // Reached early or not, an end short of the last byte means that part of the tables was not
    // converted.
    if (at < w.Length()) w.Short();
    ScrambleWithKey(w.At(0), w.Length(), key);
}

void FixedFields(Walk& w, uint8_t layout) {
    // 'L' a long, 'W' a word.
    const char* fields = "";
    switch (layout) {
    case kPrintSettings:
        fields = "LWWLL";
        break;
    case kWizard:
        fields = "LLWWWW";
        break;
    case kCodeDescriptor:
        fields = "LLWL";
        break;
    case kQuickTimeFields:
        fields = "LLLLLWLLLL";
        break;
    default:
        return;
    }
    int64_t at = 0;
    // Offsets follow from the widths: LWWLL puts longs at 0, 8 and 12 and words at 4 and 6. The
    // first field that is missing sets the flag and stops the walk; bytes behind the last field
    // are not touched.
    for (const char* f = fields; *f; ++f) {
        if (*f == 'L') {
            if (!w.Long(at)) return;
            at += 4;
        } else {
            if (!w.Word(at)) return;
            at += 2;
        }
    }
}

void RunRoutine(Walk& w, uint8_t routine) {
    switch (routine) {
    case kColourTable:
        ColourTable(w);
        break;
    case kStyleTable:
        StyleTable(w);
        break;
    case kPictureList:
        PictureList(w);
        break;
    case kOldForms:
        OldForms(w);
        break;
    case kMethods:
        Methods(w);
        break;
    case kPasswordTables:
        PasswordTables(w);
        break;
    case kNameTable:
        NameTable(w);
        break;
    case kFontList:
        FontList(w);
        break;
    case kHelp:
        Help(w);
        break;
    default:
        break;
    }
}

void Convert(bool doIt, ResType type, int32_t length, void* data, bool toMemoryOrder) {
    // Leaves the error flag as it was, so it may still describe an earlier conversion.
    if (!doIt) return;
    // Cleared before the test for empty data, so a call with nothing to convert ends with the flag
    // down.
    gSwapOverrun = false;
    if (!data || length <= 0) return;
    auto* p = static_cast<uint8_t*>(data);
    Walk w(p, length, toMemoryOrder);
    const TypeRule rule = FindRule(type, length);
    switch (rule.action) {
    case A::kNothing:
        break;
    case A::kWords:
        // There are no counts to read here, so the direction does not matter: the same swap serves
        // both ways.
        SwapShortArray(p, length);
        break;
    case A::kLongs:
        SwapLongArray(p, length);
        break;
    case A::kFirstLong:
        w.Long(0);
        break;
    case A::kFirst10BytesAsWords:
        // A resource shorter than 10 bytes gets the words that fit swapped and the flag set.
        w.Words(0, 5);
        break;
    case A::kFixedFields:
        FixedFields(w, rule.number);
        break;
    case A::kTemplate:
        if (rule.number == 11 && length < 10) break; // a structure header too short to hold one
        w.Template(rule.number, 0, length);
        break;
    case A::kTemplatePerRecord:
        // Bytes after the last whole record stay as they are: 100 bytes of 'TPKz' are two records
        // of 44 and 12 left over. A rule with this action needs a record size above 0, or the loop
        // would not advance.
        for (int32_t at = 0; at + rule.recordSize <= length; at += rule.recordSize)
            ApplyTemplate(rule.number, p + at, rule.recordSize, true, nullptr);
        break;
    case A::kOwnRoutine:
        RunRoutine(w, rule.number);
        break;
    }
}

} // namespace

void SwapResourceToNative(bool doIt, ResType type, int32_t length, void* data) {
    Convert(doIt, type, length, data, true);
}

// The caller's own bytes are reversed, so data still needed in memory has to be copied first or
// converted back afterwards.
void SwapResourceToFile(bool doIt, ResType type, int32_t length, void* data) {
    Convert(doIt, type, length, data, false);
}

// The length matters for types outside the table: an 'l' type of 14 bytes answers kWords, and one
// of another length kNothing.
ResourceSwapAction GetResourceSwapAction(ResType type, int32_t length) {
    return FindRule(type, length).action;
}
