/*
 * Finds the desktop's file manager by its process signature, sends it an Apple event naming the
 * item, and brings it to the front once the event has gone out. For a folder whose first item is
 * wanted, RevealInFinder calls itself on that item.
 */
#include "toolbox/system/RevealInFinder.h"

#include <kzmac/AppleEvents.h>

#include <cstring>

#include "toolbox/system/VFileIterator.h"
#include "toolbox/system/VFolder.h"

OSErr FindProcessBySignature(OSType signature, ProcessSerialNumber* psn) {
    if (!psn) return paramErr;
    // Starting from kNoProcess makes GetNextProcess begin at the head of the process list; psn is
    // written only on a match.
    ProcessSerialNumber walk = {0, kNoProcess};
    for (;;) {
        OSErr err = GetNextProcess(&walk);
        if (err != noErr) return err;
        ProcessInfoRec info;
        // Zeroing also nulls the record's name and file pointers, so the system does not try to
        // fill them in.
        std::memset(&info, 0, sizeof info);
        info.processInfoLength = sizeof info;
        err = GetProcessInformation(&walk, &info);
        if (err != noErr) return err;
        if (info.processSignature == signature) {
            *psn = walk;
            return noErr;
        }
    }
}

namespace {

// Sends the show-items event for one FSSpec to the given process.
bool SendShowItems(const ProcessSerialNumber& finder, const FSSpec& spec) {
    // Null descriptors can be disposed of whichever step of the chain below fails, so one clean-up
    // serves every outcome.
    AEAddressDesc target{typeNull, nullptr};
    AEDescList items{typeNull, nullptr};
    AppleEvent event{typeNull, nullptr};
    bool sent = false;
    if (AECreateDesc(typeProcessSerialNumber, &finder, sizeof finder, &target) == noErr &&
        AECreateAppleEvent(kAEMiscStandards, kAEMakeObjectsVisible, &target, kAutoGenerateReturnID,
                           kAnyTransactionID, &event) == noErr &&
        AECreateList(nullptr, 0, false, &items) == noErr &&
        AEPutPtr(&items, 0, typeFSS, &spec, sizeof spec) == noErr &&
        AEPutParamDesc(&event, keyDirectObject, &items) == noErr)
        sent = AESend(&event, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr,
                      nullptr) == noErr;
    AEDisposeDesc(&items);
    AEDisposeDesc(&event);
    AEDisposeDesc(&target);
    return sent;
}

} // namespace

bool RevealInFinder(VPath& item, bool showFirstItem) {
    if (!item.Exists()) return false;
    if (showFirstItem && item.IsFolder()) {
        VFileIterator* iterator =
            new VFileIterator(static_cast<VFolder&>(item), kRevealFirstItemOptions, 0);
        if (!iterator) return false;
        VPath* first = iterator->First();
        delete iterator;
        if (first) {
            // Passing false stops at one level: a first item that is itself a folder is shown, not
            // opened up.
            RevealInFinder(*first, false);
            delete first;
            return true;
        }
    }
    FSSpec spec;
    item.GetFSSpec(&spec);
    ProcessSerialNumber finder;
    if (FindProcessBySignature(kKzDesktopSignature, &finder) != noErr) return false;
    if (!SendShowItems(finder, spec)) return false;
    SetFrontProcess(&finder);
    return true;
}
