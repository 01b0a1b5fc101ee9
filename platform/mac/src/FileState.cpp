#include "FileState.h"

#include "../os/posix/FaultSteps.h"
#include "../os/posix/TextCodec.h"
#include "AppleDouble.h"
#include "UnicodeText.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace kzplat::files {

namespace {

struct Node {
    uint64_t dev = 0;
    uint64_t ino = 0;
    std::string vpath;
    bool alive = true;
    std::vector<uint64_t> formerInos; // files this node's whole-fork saves replaced
};

// A long name's stand-in: see FileState.h.
struct LongName {
    std::string prefix;
    std::string stem;
};

// A folder's names as a look-up of a name in another case or form compares them (NFC), kept
// while the folder's stamps say that its entries have not changed since it was listed.
struct FolderListing {
    uint64_t dev = 0;
    uint64_t ino = 0;
    int64_t mtimeNanos = 0;
    int64_t ctimeNanos = 0;
    std::vector<std::pair<std::string, std::vector<uint16_t>>> names; // sorted, companions left out
};

// At most this many folders' listings are kept; past it the kept ones are dropped.
constexpr size_t kMostKeptListings = 16;

struct State {
    std::vector<LongName> longNames;               // the stand-in numbered n is longNames[n - 1]
    std::map<std::string, FolderListing> listings; // by real path
    std::string volumesFolder = kDefaultVolumesFolder;
    std::map<uint32_t, Node> nodes;
    std::map<std::pair<uint64_t, uint64_t>, uint32_t> byDevIno;
    uint32_t nextNode = kFirstNodeID;
    FileFault fault = FileFault::None;
    int64_t faultOffset = 0;
    int faultTimes = 0; // uses left; kFileFaultUntilReset: no end
};

State& S() {
    static State s;
    return s;
}

struct RefBody {
    uint32_t signature;
    uint32_t node;
    uint64_t dev;
    uint64_t ino;
};
static_assert(sizeof(RefBody) == 24, "FSRef body");

const std::string kVolumesPrefix = "/Volumes";

bool HasPrefixDir(const std::string& path, const std::string& prefix) {
    if (path.size() < prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
    return path.size() == prefix.size() || path[prefix.size()] == '/' || prefix == "/";
}

} // namespace

std::string NormalizePath(const std::string& path) {
    std::string abs = path;
    if (abs.empty() || abs[0] != '/') abs = os::CurrentDirectory() + "/" + abs;
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= abs.size()) {
        size_t j = abs.find('/', i);
        if (j == std::string::npos) j = abs.size();
        std::string part = abs.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string ToReal(const std::string& vpath) {
    if (HasPrefixDir(vpath, kVolumesPrefix))
        return S().volumesFolder + vpath.substr(kVolumesPrefix.size());
    return vpath;
}

std::string ToVirtual(const std::string& realPath) {
    const std::string& vf = S().volumesFolder;
    if (vf != "/" && HasPrefixDir(realPath, vf)) return kVolumesPrefix + realPath.substr(vf.size());
    return realPath;
}

std::string ParentPath(const std::string& vpath) {
    size_t slash = vpath.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return vpath.substr(0, slash);
}

std::string LastComponent(const std::string& vpath) {
    size_t slash = vpath.rfind('/');
    return slash == std::string::npos ? vpath : vpath.substr(slash + 1);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// The startup volume, always the first of Volumes(): known without listing the volumes folder.
static Volume StartupVolume() {
    return Volume{kStartupVolumeRefNum, kStartupVolumeName, "/"};
}

std::vector<Volume> Volumes() {
    std::vector<Volume> out;
    out.push_back(StartupVolume());
    std::vector<std::string> names;
    if (os::ListDir(S().volumesFolder, names) != noErr) return out;
    std::sort(names.begin(), names.end());
    int16_t ref = kFirstOtherVolumeRefNum;
    for (const auto& n : names) {
        if (n.empty() || n[0] == '.') continue;
        os::FileStat st;
        if (os::Stat(S().volumesFolder + "/" + n, st) != noErr || !st.IsDir()) continue;
        out.push_back(Volume{ref--, n, kVolumesPrefix + "/" + n});
    }
    return out;
}

Volume VolumeOf(const std::string& vpath) {
    if (HasPrefixDir(vpath, kVolumesPrefix) && vpath.size() > kVolumesPrefix.size() + 1) {
        std::string rest = vpath.substr(kVolumesPrefix.size() + 1);
        std::string name = rest.substr(0, rest.find('/'));
        for (const auto& v : Volumes())
            if (v.vRefNum != kStartupVolumeRefNum && v.name == name) return v;
    }
    return StartupVolume();
}

bool VolumeByRefNum(int16_t vRefNum, Volume& out) {
    if (vRefNum == 0) vRefNum = kStartupVolumeRefNum;
    if (vRefNum == kStartupVolumeRefNum) {
        out = StartupVolume();
        return true;
    }
    for (const auto& v : Volumes())
        if (v.vRefNum == vRefNum) {
            out = v;
            return true;
        }
    return false;
}

bool IsVolumeRoot(const std::string& vpath) {
    return VolumeOf(vpath).vroot == vpath;
}

uint32_t NodeIdFor(const std::string& vpath, const os::FileStat& st) {
    if (IsVolumeRoot(vpath)) return fsRtDirID;
    State& s = S();
    auto key = std::make_pair(st.dev, st.ino);
    auto it = s.byDevIno.find(key);
    if (it != s.byDevIno.end()) {
        s.nodes[it->second].vpath = vpath;
        return it->second;
    }
    uint32_t id = s.nextNode++;
    s.nodes[id] = Node{st.dev, st.ino, vpath, true, {}};
    s.byDevIno[key] = id;
    return id;
}

void MakeRef(const std::string& vpath, const os::FileStat& st, FSRef& out) {
    std::memset(&out, 0, sizeof out);
    RefBody b{kFSRefSignature, NodeIdFor(vpath, st), st.dev, st.ino};
    std::memcpy(out.hidden, &b, sizeof b);
}

OSErr RefForPath(const std::string& vpath, FSRef* out, os::FileStat* st) {
    os::FileStat local;
    OSErr err = os::LinkStat(ToReal(vpath), local);
    if (err != noErr) return err;
    if (out) MakeRef(vpath, local, *out);
    if (st) *st = local;
    return noErr;
}

OSErr ResolveRef(const FSRef* ref, std::string& vpath, os::FileStat& st) {
    if (!ref) return paramErr;
    RefBody b;
    std::memcpy(&b, ref->hidden, sizeof b);
    if (b.signature != kFSRefSignature) return errFSBadFSRef;
    for (size_t i = sizeof b; i < sizeof ref->hidden; ++i)
        if (ref->hidden[i] != 0) return errFSBadFSRef;
    if (b.node == fsRtDirID) {
        const auto isRoot = [&](const Volume& v) {
            os::FileStat vst;
            if (os::LinkStat(ToReal(v.vroot), vst) != noErr || vst.dev != b.dev || vst.ino != b.ino)
                return false;
            vpath = v.vroot;
            st = vst;
            return true;
        };
        // The startup volume comes first among the volumes: its root is found without listing
        // the others.
        if (isRoot(StartupVolume())) return noErr;
        for (const auto& v : Volumes())
            if (v.vRefNum != kStartupVolumeRefNum && isRoot(v)) return noErr;
        return fnfErr;
    }
    auto it = S().nodes.find(b.node);
    if (it == S().nodes.end() || it->second.dev != b.dev) return errFSBadFSRef;
    const Node& n = it->second;
    if (n.ino != b.ino &&
        std::find(n.formerInos.begin(), n.formerInos.end(), b.ino) == n.formerInos.end())
        return errFSBadFSRef;
    if (!n.alive) return fnfErr;
    OSErr err = os::LinkStat(ToReal(n.vpath), st);
    if (err != noErr) return fnfErr;
    if (st.dev != n.dev || st.ino != n.ino) return fnfErr;
    vpath = it->second.vpath;
    return noErr;
}

OSErr FolderById(int16_t vRefNum, uint32_t dirID, std::string& vpath, os::FileStat* out) {
    Volume vol;
    if (!VolumeByRefNum(vRefNum, vol)) return nsvErr;
    if (dirID == fsRtDirID || dirID == 0) {
        if (out) {
            const OSErr err = os::LinkStat(ToReal(vol.vroot), *out);
            if (err != noErr) return err;
        }
        vpath = vol.vroot;
        return noErr;
    }
    auto it = S().nodes.find(dirID);
    if (it == S().nodes.end() || !it->second.alive) return dirNFErr;
    os::FileStat st;
    if (os::LinkStat(ToReal(it->second.vpath), st) != noErr || st.dev != it->second.dev ||
        st.ino != it->second.ino || !st.IsDir())
        return dirNFErr;
    if (VolumeOf(it->second.vpath).vRefNum != vol.vRefNum) return dirNFErr;
    vpath = it->second.vpath;
    if (out) *out = st;
    return noErr;
}

uint32_t ParentIdOf(const std::string& vpath) {
    if (IsVolumeRoot(vpath)) return fsRtParID;
    std::string parent = ParentPath(vpath);
    os::FileStat st;
    if (os::LinkStat(ToReal(parent), st) != noErr) return 0;
    return NodeIdFor(parent, st);
}

bool PathOfNode(uint32_t nodeID, std::string& vpath) {
    auto it = S().nodes.find(nodeID);
    if (it == S().nodes.end() || !it->second.alive) return false;
    vpath = it->second.vpath;
    return true;
}

void NodeMoved(const std::string& from, const std::string& to) {
    for (auto& [id, n] : S().nodes) {
        if (n.vpath == from)
            n.vpath = to;
        else if (HasPrefixDir(n.vpath, from))
            n.vpath = to + n.vpath.substr(from.size());
    }
}

void NodeDeleted(const std::string&, const os::FileStat& st) {
    State& s = S();
    auto it = s.byDevIno.find({st.dev, st.ino});
    if (it == s.byDevIno.end()) return;
    s.nodes[it->second].alive = false;
    s.byDevIno.erase(it);
}

void NodeReplaced(const os::FileStat& old, const os::FileStat& fresh) {
    State& s = S();
    auto it = s.byDevIno.find({old.dev, old.ino});
    if (it == s.byDevIno.end()) return;
    const uint32_t id = it->second;
    s.byDevIno.erase(it);
    Node& n = s.nodes[id];
    n.formerInos.push_back(n.ino);
    n.dev = fresh.dev;
    n.ino = fresh.ino;
    s.byDevIno[{fresh.dev, fresh.ino}] = id;
}

// On-disk names are bytes; HFS names are UTF-16. A name's valid UTF-8 goes over as its
// characters, and each byte that is not part of valid UTF-8 as the unpaired low surrogate
// U+DC00 + byte, which comes back as that byte: so every on-disk name has a UTF-16 form that
// leads back to exactly its bytes.
constexpr uint16_t kEscapedByteBase = 0xDC00;

namespace {

// The code point of the UTF-8 sequence at bytes[at], and its length; 0 when it is not valid
// (a stray or missing continuation byte, an overlong form, a surrogate, past U+10FFFF).
size_t DecodeUtf8At(const uint8_t* bytes, size_t count, size_t at, uint32_t& cp) {
    const uint8_t b = bytes[at];
    size_t len = 0;
    uint32_t min = 0;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        len = 2, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (at + len > count) return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((bytes[at + i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (bytes[at + i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

} // namespace

OSErr UnicodeToDiskName(const UniChar* name, size_t count, std::string& disk) {
    if (!name || count == 0 || count > kMaxNameUnits) return bdNamErr;
    disk.clear();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t u = name[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            unicode::AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (name[i + 1] - 0xDC00u), disk);
            ++i;
        } else if (u >= kEscapedByteBase + 0x80 && u <= kEscapedByteBase + 0xFF) {
            disk += static_cast<char>(u - kEscapedByteBase);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            return bdNamErr;
        } else {
            unicode::AppendUtf8(u, disk);
        }
    }
    for (char& c : disk) {
        if (c == '\0') return bdNamErr;
        if (c == '/') c = ':';
    }
    if (disk == "." || disk == ".." || appledouble::IsCompanionName(disk)) return bdNamErr;
    if (disk.size() > 255) return bdNamErr;
    return noErr;
}

OSErr MacToDiskName(const unsigned char* pascal, std::string& disk) {
    if (!pascal || pascal[0] == 0) return bdNamErr;
    std::vector<uint16_t> units;
    if (!os::DecodeToUtf16(os::Codec::MacRoman, pascal + 1, pascal[0], units)) return bdNamErr;
    return UnicodeToDiskName(units.data(), units.size(), disk);
}

static std::vector<uint16_t> DiskToUnits(const std::string& disk) {
    std::string hfs = disk;
    for (char& c : hfs)
        if (c == ':') c = '/';
    std::vector<uint16_t> units;
    auto* bytes = reinterpret_cast<const uint8_t*>(hfs.data());
    for (size_t at = 0; at < hfs.size();) {
        uint32_t cp = 0;
        const size_t len = DecodeUtf8At(bytes, hfs.size(), at, cp);
        if (len == 0) {
            units.push_back(static_cast<uint16_t>(kEscapedByteBase + bytes[at]));
            ++at;
            continue;
        }
        if (cp >= 0x10000) {
            units.push_back(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(cp));
        }
        at += len;
    }
    return units;
}

void DiskNameToUnicode(const std::string& disk, HFSUniStr255& out) {
    std::vector<uint16_t> units = DiskToUnits(disk);
    size_t n = std::min(units.size(), kMaxNameUnits);
    out.length = static_cast<uint16_t>(n);
    for (size_t i = 0; i < n; ++i)
        out.unicode[i] = units[i];
}

void DiskNameToMac(const std::string& disk, unsigned char* pascal, size_t maxChars) {
    std::vector<uint16_t> units = DiskToUnits(disk), nfc;
    if (unicode::Normalize(unicode::Form::C, units.data(), units.size(), nfc)) units = nfc;
    size_t n = 0;
    for (size_t i = 0; i < units.size() && n < maxChars; ++i) {
        std::vector<uint8_t> b;
        uint8_t c = '?';
        if (os::EncodeFromUtf16(os::Codec::MacRoman, &units[i], 1, b) && b.size() == 1) c = b[0];
        pascal[1 + n++] = c;
    }
    pascal[0] = static_cast<unsigned char>(n);
}

namespace {

constexpr size_t kMaxDiskNameBytes = 255;
constexpr size_t kMaxStandInPrefix = 16;
constexpr size_t kMaxStandInTail = 8; // the "." included
constexpr size_t kStandInDigits = 6;
constexpr uint32_t kMaxStandIns = 0xFFFFFF;
constexpr char kStandInMark = '#';

bool IsPlainAscii(unsigned char c) {
    return c >= 0x20 && c < 0x7F && c != kStandInMark && c != ':' && c != '/';
}

// The on-disk form of Mac Roman bytes that are a part of a name (no length limit, may be empty).
bool MacBytesToDisk(const unsigned char* bytes, size_t count, std::string& disk) {
    disk.clear();
    if (count == 0) return true;
    std::vector<uint16_t> units;
    std::vector<uint8_t> utf8;
    if (!os::DecodeToUtf16(os::Codec::MacRoman, bytes, count, units) ||
        !os::EncodeFromUtf16(os::Codec::Utf8, units.data(), units.size(), utf8))
        return false;
    disk.assign(utf8.begin(), utf8.end());
    for (char& c : disk)
        if (c == '/') c = ':';
    return true;
}

bool IsPossibleDiskName(const std::string& disk) {
    return !disk.empty() && disk.size() <= kMaxDiskNameBytes && disk != "." && disk != ".." &&
           !appledouble::IsCompanionName(disk) && disk.find('\0') == std::string::npos &&
           disk.find('/') == std::string::npos;
}

// The stand-in's number for this stem, made when first asked.
uint32_t StandInNumber(const std::string& prefix, const std::string& stem) {
    std::vector<LongName>& all = S().longNames;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].stem == stem && all[i].prefix == prefix) return static_cast<uint32_t>(i + 1);
    if (all.size() >= kMaxStandIns) return 0;
    all.push_back(LongName{prefix, stem});
    return static_cast<uint32_t>(all.size());
}

} // namespace

OSErr FullMacName(const std::string& disk, std::string& mac) {
    mac.clear();
    std::string hfs = disk;
    for (char& c : hfs)
        if (c == ':') c = '/';
    std::vector<uint16_t> units;
    std::vector<uint8_t> roman;
    auto* bytes = reinterpret_cast<const uint8_t*>(hfs.data());
    if (!os::DecodeToUtf16(os::Codec::Utf8, bytes, hfs.size(), units) ||
        !os::EncodeFromUtf16(os::Codec::MacRoman, units.data(), units.size(), roman) ||
        roman.size() > kMaxDiskNameBytes)
        return bdNamErr;
    // Back again it must give the same bytes (a decomposed accent would come back precomposed).
    std::string back;
    if (!MacBytesToDisk(roman.data(), roman.size(), back) || back != disk) return bdNamErr;
    mac.assign(roman.begin(), roman.end());
    return noErr;
}

void SpecNameOf(const std::string& disk, unsigned char* pascal, size_t maxChars) {
    std::string mac;
    if (FullMacName(disk, mac) == noErr && !mac.empty() && mac.size() <= maxChars &&
        mac.find(kStandInMark) == std::string::npos) {
        pascal[0] = static_cast<unsigned char>(mac.size());
        std::memcpy(pascal + 1, mac.data(), mac.size());
        return;
    }
    // A name with '#' that Mac Roman holds stays itself unless it could be read as a stand-in.
    if (!mac.empty() && mac.size() <= maxChars) {
        std::string probe;
        unsigned char own[256];
        own[0] = static_cast<unsigned char>(mac.size());
        std::memcpy(own + 1, mac.data(), mac.size());
        if (DiskNameOfSpecName(own, probe) == noErr && probe == disk) {
            std::memcpy(pascal, own, mac.size() + 1);
            return;
        }
    }
    std::string tail;
    const size_t dot = disk.rfind('.');
    if (dot != std::string::npos && dot > 0 && disk.size() - dot <= kMaxStandInTail &&
        std::all_of(disk.begin() + long(dot) + 1, disk.end(),
                    [](char c) { return IsPlainAscii(static_cast<unsigned char>(c)); }))
        tail = disk.substr(dot);
    const std::string stem = disk.substr(0, disk.size() - tail.size());
    std::string prefix;
    for (size_t i = 0; i < stem.size() && prefix.size() < kMaxStandInPrefix; ++i) {
        const auto c = static_cast<unsigned char>(stem[i]);
        if (IsPlainAscii(c))
            prefix += static_cast<char>(c);
        else if ((c & 0xC0) != 0x80) // one '_' for each character, not for each byte
            prefix += '_';
    }
    const uint32_t number = StandInNumber(prefix, stem);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*X", int(kStandInDigits), unsigned(number));
    std::string name = prefix + kStandInMark + digits + tail;
    if (name.size() > maxChars) name.resize(maxChars);
    pascal[0] = static_cast<unsigned char>(name.size());
    std::memcpy(pascal + 1, name.data(), name.size());
}

OSErr DiskNameOfSpecName(const unsigned char* pascal, std::string& disk) {
    disk.clear();
    if (!pascal || pascal[0] == 0) return bdNamErr;
    const std::string name(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
    const size_t mark = name.rfind(kStandInMark);
    if (mark != std::string::npos && name.size() - mark > kStandInDigits) {
        uint32_t number = 0;
        bool digits = true;
        for (size_t i = mark + 1; i <= mark + kStandInDigits; ++i) {
            const char c = name[i];
            if (c >= '0' && c <= '9')
                number = number * 16 + uint32_t(c - '0');
            else if (c >= 'A' && c <= 'F')
                number = number * 16 + uint32_t(c - 'A' + 10);
            else
                digits = false;
        }
        const std::vector<LongName>& all = S().longNames;
        if (digits && number >= 1 && number <= all.size()) {
            const LongName& n = all[number - 1];
            // Any folder: a name copied into another folder's FSSpec (a file made in a
            // private folder, then moved into place) is the same long name there.
            if (name.compare(0, mark, n.prefix) == 0 && mark == n.prefix.size()) {
                const size_t restAt = mark + 1 + kStandInDigits;
                std::string rest;
                if (!MacBytesToDisk(pascal + 1 + restAt, name.size() - restAt, rest))
                    return bdNamErr;
                disk = n.stem + rest;
                return IsPossibleDiskName(disk) ? OSErr(noErr) : bdNamErr;
            }
        }
    }
    if (!MacBytesToDisk(pascal + 1, pascal[0], disk)) return bdNamErr;
    return IsPossibleDiskName(disk) ? OSErr(noErr) : bdNamErr;
}

bool FileNameHasRoomForCompanion(const std::string& disk) {
    return disk.size() + 2 <= kMaxDiskNameBytes;
}

OSErr ListChildren(const std::string& dirVPath, std::vector<std::string>& names) {
    std::vector<std::string> all;
    OSErr err = os::ListDir(ToReal(dirVPath), all);
    if (err != noErr) return err;
    names.clear();
    for (auto& n : all)
        if (!appledouble::IsCompanionName(n)) names.push_back(std::move(n));
    std::sort(names.begin(), names.end());
    return noErr;
}

namespace {

std::vector<uint16_t> NfcUnits(const std::string& disk) {
    std::vector<uint16_t> units = DiskToUnits(disk), nfc;
    if (!unicode::Normalize(unicode::Form::C, units.data(), units.size(), nfc)) return units;
    return nfc;
}

bool SameStamps(const FolderListing& l, const os::FileStat& st) {
    return l.dev == st.dev && l.ino == st.ino && l.mtimeNanos == st.mtimeNanos &&
           l.ctimeNanos == st.ctimeNanos;
}

// Whether any change to the folder after listedAt would stamp it with other times than st's: its
// times are older than listedAt by more than the file system's time step (whole seconds, of up
// to two, where it keeps no nanoseconds).
bool StampsWillMove(const os::FileStat& st, int64_t listedAt) {
    constexpr int64_t kSecond = 1000000000;
    const bool wholeSeconds = st.mtimeNanos % kSecond == 0 && st.ctimeNanos % kSecond == 0;
    const int64_t step = wholeSeconds ? 2 * kSecond : 1;
    return st.mtimeNanos + step <= listedAt && st.ctimeNanos + step <= listedAt;
}

// The folder's names for a look-up in any case or form: listed once, then kept as long as the
// folder's stamps stay those it had when it was listed, so that the look-ups of missing names in
// one folder list it once. A listing whose stamps could stay the same across a change (made
// within the file system's time step of the listing) is used once and not kept.
const FolderListing* ListingToCompare(const std::string& dirVPath, FolderListing& once) {
    const std::string real = ToReal(dirVPath);
    State& s = S();
    const int64_t listedAt = os::ChangeClockNanos();
    os::FileStat st;
    const bool stamped = os::Stat(real, st) == noErr;
    if (stamped) {
        auto kept = s.listings.find(real);
        if (kept != s.listings.end() && SameStamps(kept->second, st)) return &kept->second;
    }
    std::vector<std::string> names;
    if (ListChildren(dirVPath, names) != noErr) return nullptr;
    once = FolderListing{st.dev, st.ino, st.mtimeNanos, st.ctimeNanos, {}};
    once.names.reserve(names.size());
    for (auto& n : names) {
        std::vector<uint16_t> units = NfcUnits(n);
        once.names.emplace_back(std::move(n), std::move(units));
    }
    s.listings.erase(real);
    if (!stamped || !StampsWillMove(st, listedAt)) return &once;
    if (s.listings.size() >= kMostKeptListings) s.listings.clear();
    return &(s.listings[real] = std::move(once));
}

} // namespace

OSErr FindChild(const std::string& dirVPath, const std::string& disk, std::string& foundDisk,
                os::FileStat* out) {
    os::FileStat st;
    OSErr err = os::LinkStat(ToReal(JoinPath(dirVPath, disk)), st);
    if (err == noErr) {
        foundDisk = disk;
        if (out) *out = st;
        return noErr;
    }
    if (err != fnfErr) return err;
    const std::vector<uint16_t> wantC = NfcUnits(disk);
    FolderListing once;
    const FolderListing* listing = ListingToCompare(dirVPath, once);
    if (!listing) return fnfErr;
    for (const auto& [name, haveC] : listing->names) {
        if (unicode::CompareFolded(wantC.data(), wantC.size(), haveC.data(), haveC.size()) == 0) {
            // The listing may be older than this call: the name found is looked up now.
            if (out) {
                err = os::LinkStat(ToReal(JoinPath(dirVPath, name)), *out);
                if (err != noErr) return err;
            }
            foundDisk = name;
            return noErr;
        }
    }
    return fnfErr;
}

bool IsInvisibleName(const std::string& disk) {
    return !disk.empty() && disk[0] == '.';
}

bool MayAccess(const os::FileStat& st, uint32_t access) {
    os::Identity id = os::CurrentIdentity();
    uint32_t bits;
    // Root has the owner's rights on every item: a file no one may write stays so for root
    // too, one its owner may write root may write.
    if (id.uid == st.uid || id.uid == 0)
        bits = (st.mode >> 6) & 7;
    else if (std::find(id.gids.begin(), id.gids.end(), st.gid) != id.gids.end())
        bits = (st.mode >> 3) & 7;
    else
        bits = st.mode & 7;
    return (bits & access) == access;
}

bool TakeIoFault(int64_t offset, uint64_t count) {
    State& s = S();
    if (s.fault != FileFault::IoErrorAt) return false;
    if (s.faultOffset < offset || uint64_t(s.faultOffset - offset) >= std::max<uint64_t>(count, 1))
        return false;
    if (s.faultTimes > 0 && --s.faultTimes == 0) s.fault = FileFault::None;
    return true;
}

bool IoFaultArmed() {
    return S().fault == FileFault::IoErrorAt;
}

void TakeDiskFull() {
    State& s = S();
    if (s.fault == FileFault::DiskFullPast && s.faultTimes > 0 && --s.faultTimes == 0)
        s.fault = FileFault::None;
}

int64_t DiskFullLimit() {
    return S().fault == FileFault::DiskFullPast ? S().faultOffset : -1;
}

UTCDateTime UnixToUTC(int64_t unixSeconds) {
    int64_t mac = unixSeconds + int64_t(kMacEpochToUnixEpochSeconds);
    if (mac < 0) mac = 0;
    UTCDateTime d;
    d.highSeconds = static_cast<uint16_t>(mac >> 32);
    d.lowSeconds = static_cast<uint32_t>(mac);
    d.fraction = 0;
    return d;
}

int64_t UTCToUnix(const UTCDateTime& d) {
    int64_t mac = (int64_t(d.highSeconds) << 32) | d.lowSeconds;
    return mac - int64_t(kMacEpochToUnixEpochSeconds);
}

void ResetFiles() {
    CloseAllForks();
    CloseAllIterators();
    State& s = S();
    s.volumesFolder = kDefaultVolumesFolder;
    s.nodes.clear();
    s.byDevIno.clear();
    s.longNames.clear();
    s.nextNode = kFirstNodeID;
    s.fault = FileFault::None;
    s.faultOffset = 0;
    s.faultTimes = 0;
}

} // namespace kzplat::files

namespace kzplat {

void SetVolumesFolder(const char* posixPath) {
    files::S().volumesFolder =
        posixPath && *posixPath ? files::NormalizePath(posixPath) : files::kDefaultVolumesFolder;
}

void InjectFileFault(FileFault fault, int64_t offset, int times) {
    if (fault == FileFault::SyncFails) {
        steps::FailSyncs(times == 0 ? kFileFaultUntilReset : times, offset);
        return;
    }
    steps::FailSyncs(0);
    files::S().fault = fault;
    files::S().faultOffset = offset;
    if (times == 0) times = fault == FileFault::IoErrorAt ? 1 : kFileFaultUntilReset;
    files::S().faultTimes = times < 0 ? kFileFaultUntilReset : times;
}

long SyncsFailedByFault() {
    return steps::SyncsFailed();
}

} // namespace kzplat
