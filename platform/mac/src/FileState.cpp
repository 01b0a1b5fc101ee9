#include "FileState.h"

#include "../os/posix/TextCodec.h"
#include "AppleDouble.h"
#include "UnicodeText.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/Test.h>

#include <algorithm>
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

struct State {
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
        for (const auto& v : Volumes()) {
            os::FileStat vst;
            if (os::LinkStat(ToReal(v.vroot), vst) == noErr && vst.dev == b.dev &&
                vst.ino == b.ino) {
                vpath = v.vroot;
                st = vst;
                return noErr;
            }
        }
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

OSErr FolderById(int16_t vRefNum, uint32_t dirID, std::string& vpath) {
    Volume vol;
    if (!VolumeByRefNum(vRefNum, vol)) return nsvErr;
    if (dirID == fsRtDirID || dirID == 0) {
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

OSErr UnicodeToDiskName(const UniChar* name, size_t count, std::string& disk) {
    if (!name || count == 0 || count > kMaxNameUnits) return bdNamErr;
    std::vector<uint8_t> utf8;
    if (!os::EncodeFromUtf16(os::Codec::Utf8, name, count, utf8)) return bdNamErr;
    disk.assign(utf8.begin(), utf8.end());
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
    if (!os::DecodeToUtf16(os::Codec::Utf8, bytes, hfs.size(), units))
        os::DecodeToUtf16(os::Codec::IsoLatin1, bytes, hfs.size(), units);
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

OSErr FindChild(const std::string& dirVPath, const std::string& disk, std::string& foundDisk) {
    os::FileStat st;
    OSErr err = os::LinkStat(ToReal(JoinPath(dirVPath, disk)), st);
    if (err == noErr) {
        foundDisk = disk;
        return noErr;
    }
    if (err != fnfErr) return err;
    std::vector<uint16_t> want = DiskToUnits(disk), wantC;
    if (!unicode::Normalize(unicode::Form::C, want.data(), want.size(), wantC)) wantC = want;
    std::vector<std::string> names;
    if (ListChildren(dirVPath, names) != noErr) return fnfErr;
    for (const auto& n : names) {
        std::vector<uint16_t> have = DiskToUnits(n), haveC;
        if (!unicode::Normalize(unicode::Form::C, have.data(), have.size(), haveC)) haveC = have;
        if (unicode::CompareFolded(wantC.data(), wantC.size(), haveC.data(), haveC.size()) == 0) {
            foundDisk = n;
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
    if (id.uid == st.uid)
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
    files::S().fault = fault;
    files::S().faultOffset = offset;
    if (times == 0) times = fault == FileFault::IoErrorAt ? 1 : kFileFaultUntilReset;
    files::S().faultTimes = times < 0 ? kFileFaultUntilReset : times;
}

} // namespace kzplat
