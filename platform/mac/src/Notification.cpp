// The installed notification requests, with a record of every installation for the tests.
#include <kzmac/Events.h>
#include <kzmac/Notification.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kzplat {

namespace {

std::vector<NMRecPtr> gInstalled;
std::vector<NotificationRecord> gRecorded;

// The sound handle that asks for the system's default sound.
Handle DefaultSound() {
    return reinterpret_cast<Handle>(static_cast<intptr_t>(-1));
}

} // namespace

const std::vector<NotificationRecord>& Notifications() {
    return gRecorded;
}

int32_t InstalledNotificationCount() {
    return static_cast<int32_t>(gInstalled.size());
}

void AnswerNotifications() {
    // A response procedure may remove its request (and free it): walk a copy.
    const std::vector<NMRecPtr> installed = gInstalled;
    for (NMRecPtr request : installed) {
        if (std::find(gInstalled.begin(), gInstalled.end(), request) == gInstalled.end()) continue;
        if (request->nmResp) request->nmResp(request);
    }
}

namespace notifications {

void Reset() {
    gInstalled.clear();
    gRecorded.clear();
}

} // namespace notifications

} // namespace kzplat

extern "C" {

OSErr NMInstall(NMRecPtr request) {
    using namespace kzplat;
    if (!request) return paramErr;
    if (request->qType != nmType) return nmTypErr;
    if (std::find(gInstalled.begin(), gInstalled.end(), request) != gInstalled.end()) return noErr;
    gInstalled.push_back(request);
    NotificationRecord record;
    if (request->nmStr)
        record.text.assign(reinterpret_cast<const char*>(request->nmStr + 1), request->nmStr[0]);
    record.mark = request->nmMark;
    record.sound = request->nmSound == DefaultSound();
    record.response = request->nmResp != nullptr;
    gRecorded.push_back(record);
    if (record.sound) SysBeep(1);
    return noErr;
}

OSErr NMRemove(NMRecPtr request) {
    using namespace kzplat;
    const auto it = std::find(gInstalled.begin(), gInstalled.end(), request);
    if (!request || it == gInstalled.end()) return qErr;
    gInstalled.erase(it);
    return noErr;
}

NMUPP NewNMUPP(NMProcPtr routine) {
    return routine;
}

void DisposeNMUPP(NMUPP) {}

} // extern "C"
