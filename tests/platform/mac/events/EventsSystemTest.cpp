/*
 * Checks the platform layer's event queue, mouse tracking, event references, Gestalt answers,
 * screens, fonts and serial-port listing against fixed expected values. The queue and tracking
 * tests post records stamped with a tick, move a virtual clock, and compare what is queued with
 * what the button, mouse and key calls report. They count on starting at tick 0 with nothing
 * queued; the two loops that post events call ResetForTest to get back there. Screens, system
 * version and serial folder are settings of the layer, not of a test object, so a changed one
 * holds for the calls that follow.
 */
#include <gtest/gtest.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/Fonts.h>
#include <kzmac/Gestalt.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDDevices.h>
#include <kzmac/Serial.h>
#include <kzmac/Test.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Takes h before v, the reverse of the order in which Point stores them, so a call reads as x then
// y. A `when` of 0 is due at once on a clock that stands at 0; a later tick keeps the event back
// until the clock gets there.
EventRecord Ev(EventKind what, uint32_t when, int16_t h = 0, int16_t v = 0, uint32_t message = 0,
               EventModifiers mods = 0) {
    EventRecord e{};
    e.what = what;
    e.message = message;
    e.when = when;
    e.where.h = h;
    e.where.v = v;
    e.modifiers = mods;
    return e;
}

// Reads the map as bytes, not as its wider elements, so the answer does not hang on the host's
// byte order. Bits count from the lowest: code 49 is byte 49 >> 3 = 6, bit 49 & 7 = 1.
bool KeyBit(const KeyMap keys, int code) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(keys);
    return (bytes[code >> 3] >> (code & 7)) & 1;
}

// The 2-byte `what` is followed directly by the 4-byte `message`, which ordinary alignment would
// move from offset 2 to 4. The golden bytes are then compared in both directions, record to bytes
// and bytes to record.
TEST(EventRecordLayout, SixteenBytesPackedInTheirOrder) {
    EXPECT_EQ(offsetof(EventRecord, what), 0u);
    EXPECT_EQ(offsetof(EventRecord, message), 2u);
    EXPECT_EQ(offsetof(EventRecord, when), 6u);
    EXPECT_EQ(offsetof(EventRecord, where), 10u);
    EXPECT_EQ(offsetof(EventRecord, modifiers), 14u);
    // Written by hand for this host's order: key-down of 'a' (code 0) at tick 0x01020304,
    // at (h 0x0506, v 0x0708), Shift.
    const uint8_t golden[16] = {0x03, 0x00, 0x61, 0x00, 0x00, 0x00, 0x04, 0x03,
                                0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x00, 0x02};
    // h goes in first here, yet the golden bytes hold 08 07 (v) ahead of 06 05 (h), so a swap of
    // the two coordinates would show.
    EventRecord e = Ev(keyDown, 0x01020304, 0x0506, 0x0708, 'a', shiftKey);
    EXPECT_EQ(std::memcmp(&e, golden, 16), 0);
    EventRecord back;
    std::memcpy(&back, golden, 16);
    EXPECT_EQ(back.what, keyDown);
    EXPECT_EQ(back.message & charCodeMask, uint32_t{'a'});
    EXPECT_EQ(back.where.h, 0x0506);
    EXPECT_EQ(back.modifiers, shiftKey);
}

// gdNextGD has just the four bytes from 30 to 34, so a stored handle must take four bytes whatever
// the host's pointer width is. The last field starts at 58 and takes the remaining four of the 62.
TEST(GDeviceLayout, FieldsAtThePlatformOffsets) {
    EXPECT_EQ(sizeof(GDevice), 62u);
    EXPECT_EQ(offsetof(GDevice, gdITable), 6u);
    EXPECT_EQ(offsetof(GDevice, gdFlags), 20u);
    EXPECT_EQ(offsetof(GDevice, gdPMap), 22u);
    EXPECT_EQ(offsetof(GDevice, gdNextGD), 30u);
    EXPECT_EQ(offsetof(GDevice, gdRect), 34u);
    EXPECT_EQ(offsetof(GDevice, gdExt), 58u);
}

// sys1, sys2 and sys3 are the parts of sysv: 0x1049 gives 10, 4 and 9. A change of the version has
// to be made in all four rows.
TEST(Gestalt, AnswersTheFixedSystem) {
    const struct {
        const char* selector;
        OSErr err;
        int32_t value;
    } cases[] = {
        {"sysv", noErr, 0x1049},
        {"sys1", noErr, 10},
        {"sys2", noErr, 4},
        {"sys3", noErr, 9},
        {"cbon", noErr, 0x0160},
        {"appr", noErr, 1},
        {"apvr", noErr, 0x0110},
        {"vm  ", noErr, 1},
        {"menu", noErr, 3},
        {"sysa", noErr, 10},
        {"mach", noErr, 406},
        {"qdrw", noErr, 0},
        {"qtim", gestaltUndefSelectorErr, 0},
        {"zzzz", gestaltUndefSelectorErr, 0},
    };
    for (const auto& c : cases) {
        OSType sel = 0;
        // Puts the first character in the highest byte, so "sysv" becomes 0x73797376. The cast to
        // an unsigned byte keeps a character of 0x80 or more from spreading its sign over the
        // higher bytes.
        for (int i = 0; i < 4; ++i)
            sel = sel << 8 | static_cast<uint8_t>(c.selector[i]);
        // Starts at a value found in no row, so the check proves that the call wrote its answer.
        // For an unknown selector this means that it must store 0 besides returning the error.
        int32_t value = 77;
        EXPECT_EQ(Gestalt(sel, &value), c.err) << c.selector;
        EXPECT_EQ(value, c.value) << c.selector;
    }
    // The selector is 'sysv', which is known, so the error can come only from the null result
    // pointer.
    EXPECT_EQ(Gestalt(0x73797376, nullptr), paramErr);
}

// 0x1039 differs from the default 0x1049 in the middle digit alone: sys2 must turn from 4 to 3
// while sys3 stays 9. This shows that the parts are worked out from the set version and are not
// constants of their own.
TEST(Gestalt, SystemVersionHookDrivesTheParts) {
    kzplat::SetSystemVersion(0x1039);
    int32_t v = 0;
    Gestalt(0x73797332, &v); // 'sys2'
    EXPECT_EQ(v, 3);
    Gestalt(0x73797333, &v); // 'sys3'
    EXPECT_EQ(v, 9);
    // The reset must bring back the built-in version; without it the lowered one would still be in
    // force for the last check.
    kzplat::ResetForTest();
    Gestalt(0x73797376, &v); // 'sysv'
    EXPECT_EQ(v, kKzSystemVersionBCD);
}

TEST(Devices, OneMainScreenByDefault) {
    GDHandle main = GetMainDevice();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(GetDeviceList(), main);
    EXPECT_EQ(GetNextDevice(main), nullptr);
    const Rect r = (**main).gdRect;
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1024);
    EXPECT_EQ(r.bottom, 768);
    for (int16_t attr : {screenActive, screenDevice, mainScreen, gdDevType})
        EXPECT_TRUE(TestDeviceAttribute(main, attr)) << attr;
    // gdPMap is a wrapped field: get() yields the handle, which then takes two dereferences to
    // reach the pixel map.
    EXPECT_EQ((**(**main).gdPMap.get()).pixelSize, 32);
    EXPECT_EQ(GetMBarHeight(), 22);
    // The gray region is the desktop without the menu bar, so its top is the bar height of 22, not
    // 0, while its bottom is still that of the screen.
    Rect gray;
    GetRegionBounds(GetGrayRgn(), &gray);
    EXPECT_EQ(gray.top, 22);
    EXPECT_EQ(gray.bottom, 768);
    EXPECT_FALSE(TestDeviceAttribute(nullptr, screenActive));
}

TEST(Devices, SetScreensMakesAnOrderedList) {
    // Rect is written top, left, bottom, right: the first screen is 800 wide and 600 high, the
    // second starts at h 800 and is 1280 wide and 1024 high. The first in the array becomes the
    // head of the list and the main screen.
    const Rect screens[] = {{0, 0, 600, 800}, {0, 800, 1024, 2080}};
    kzplat::SetScreens(screens, 2);
    GDHandle first = GetDeviceList();
    ASSERT_NE(first, nullptr);
    GDHandle second = GetNextDevice(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetNextDevice(second), nullptr);
    EXPECT_EQ((**second).gdRect.right, 2080);
    EXPECT_TRUE(TestDeviceAttribute(second, screenActive));
    EXPECT_FALSE(TestDeviceAttribute(second, mainScreen));
    RgnHandle gray = GetGrayRgn();
    // Points are written v, then h. Both 10, 100 and 10, 900 lie at the height of the menu bar,
    // but the bar takes space from the main screen only, so the second of them is in the region.
    Point inBar{10, 100}, onSecond{10, 900}, below{700, 100};
    EXPECT_FALSE(PtInRgn(inBar, gray));
    EXPECT_TRUE(PtInRgn(onSecond, gray));
    EXPECT_FALSE(PtInRgn(below, gray)); // first screen ends at 600
    // A handle that is not a device is refused.
    Handle other = NewHandleClear(sizeof(GDevice));
    EXPECT_EQ(GetNextDevice(reinterpret_cast<GDHandle>(other)), nullptr);
    DisposeHandle(other);
}

// Button, mouse position and modifiers follow the events whose tick has come, whether or not
// anyone has fetched them. EventAvail and GetNextEvent see the same due events, but just the
// latter takes one out.
TEST(EventQueue, StateFollowsPostedEventsOnTheClock) {
    kzplat::PostEvent(Ev(mouseDown, 5, 100, 50));
    kzplat::PostEvent(Ev(keyDown, 6, 0, 0, 'a' | (0 << 8), shiftKey));
    kzplat::PostEvent(Ev(mouseUp, 10, 120, 60));
    EXPECT_FALSE(Button());
    EventRecord e;
    // Even with nothing due the record is filled in, as a null event with the current state.
    // btnState is set while the button is up, so it is expected here.
    EXPECT_FALSE(EventAvail(everyEvent, &e));
    EXPECT_EQ(e.what, nullEvent);
    EXPECT_EQ(e.modifiers & btnState, btnState);
    // Tick 6 makes the mouse-down (5) and the key-down (6) due, while the mouse-up (10) is still
    // ahead.
    kzplat::AdvanceTicks(6);
    EXPECT_TRUE(Button());
    EXPECT_FALSE(StillDown()); // the mouse-down still waits
    Point p;
    // The key-down is the latest due event and has location 0, 0. The mouse must stay where the
    // mouse-down put it, so key events do not move it.
    GetGlobalMouse(&p);
    EXPECT_EQ(p.h, 100);
    EXPECT_EQ(p.v, 50);
    EXPECT_EQ(GetCurrentKeyModifiers(), uint32_t{shiftKey});
    ASSERT_TRUE(EventAvail(keyDownMask, &e));
    EXPECT_EQ(e.what, keyDown);
    // The mask lets the mouse-down be taken while the key-down stays queued. With no button event
    // waiting any more, StillDown turns true.
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    EXPECT_EQ(e.where.h, 100);
    EXPECT_TRUE(StillDown());
    kzplat::AdvanceTicks(4);
    EXPECT_FALSE(Button());
    // The mouse-up is due as well by now, but the key-down was posted before it and comes out
    // first. The earlier EventAvail only looked at it.
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, keyDown);
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, mouseUp);
    EXPECT_FALSE(GetNextEvent(everyEvent, &e));
}

TEST(EventQueue, KeyMapBitsPerKeyCode) {
    const struct {
        uint8_t code;
        EventModifiers mods;
    } keys[] = {{0, 0}, {7, 0}, {8, 0}, {49, 0}, {126, 0}, {kVK_Command, cmdKey}};
    for (const auto& k : keys) {
        // Each key starts from an empty map and queue, so a bit left by the one before cannot blur
        // the result.
        kzplat::ResetForTest();
        // The key code sits in bits 8 to 15 of the message, above the character. The event is due
        // at once and is never fetched: GetKeys has to reflect it all the same.
        kzplat::PostEvent(Ev(keyDown, 0, 0, 0, uint32_t{k.code} << 8, k.mods));
        KeyMap map;
        GetKeys(map);
        const auto* bytes = reinterpret_cast<const uint8_t*>(map);
        for (int code = 0; code < 128; ++code)
            EXPECT_EQ(KeyBit(map, code), code == k.code) << int(k.code) << " " << code;
        // Compares the whole byte, so a stray neighbour fails too: for code 49, byte 6 must be
        // exactly 2.
        EXPECT_EQ(bytes[k.code >> 3], 1u << (k.code & 7));
        kzplat::PostEvent(Ev(keyUp, 0, 0, 0, uint32_t{k.code} << 8));
        GetKeys(map);
        EXPECT_FALSE(KeyBit(map, k.code));
    }
}

// The events are posted in the order 40, high-level, mouse-up, activate, and the first one that
// the mask lets through must be found. Kind 40 lies beyond the bits of a mask, so everyEvent alone
// selects it. Since 40 is 32 + 8 and activateEvt is 8, a shift that wrapped around would wrongly
// answer 40 for activMask.
TEST(EventQueue, MasksSelectKindsAndHighLevelEvents) {
    const struct {
        EventMask mask;
        EventKind expect;
    } cases[] = {
        {mUpMask, mouseUp},       {highLevelEventMask, kHighLevelEvent},
        {everyEvent, 40},         {keyDownMask, 0},
        {activMask, activateEvt},
    };
    for (const auto& c : cases) {
        kzplat::ResetForTest();
        for (EventKind kind : {EventKind(40), EventKind(kHighLevelEvent), EventKind(mouseUp),
                               EventKind(activateEvt)})
            kzplat::PostEvent(Ev(kind, 0));
        EventRecord e;
        // An expected kind of 0 stands for no match: the call returns false and the record reads
        // as a null event.
        EXPECT_EQ(EventAvail(c.mask, &e), c.expect != 0) << c.mask;
        EXPECT_EQ(e.what, c.expect) << c.mask;
    }
}

// Tracking moves the virtual clock itself, up to the timeout or to the next mouse-up, whichever
// comes first.
TEST(MouseTracking, MouseUpTimeOutAndRelease) {
    kzplat::PostEvent(Ev(mouseDown, 0, 10, 10));
    kzplat::PostEvent(Ev(mouseUp, 20, 30, 40, 0, controlKey));
    EventRecord e;
    // Takes the mouse-down out, so that the mouse-up is the one button event left for the tracking
    // calls.
    GetNextEvent(everyEvent, &e);
    Point pt;
    uint32_t mods = 0;
    MouseTrackingResult result = 0;
    // 0.03 s is 1.8 ticks of 1/60 s, and a started tick counts as a whole one.
    const double timeout = 0.03; // two ticks
    ASSERT_EQ(TrackMouseLocationWithOptions(nullptr, kTrackMouseLocationOptionDontConsumeMouseUp,
                                            timeout, &pt, &mods, &result),
              noErr);
    EXPECT_EQ(result, kMouseTrackingTimedOut);
    EXPECT_EQ(TickCount(), 2u);
    EXPECT_TRUE(Button());
    // Puts the clock at 12. The next call could wait 60 ticks, up to 72, but stops at 20, where
    // the mouse-up falls, and takes position and modifiers from that event.
    kzplat::AdvanceTicks(10);
    TrackMouseLocationWithOptions(nullptr, kTrackMouseLocationOptionDontConsumeMouseUp, 1.0, &pt,
                                  &mods, &result);
    EXPECT_EQ(result, kMouseTrackingMouseUp);
    EXPECT_EQ(TickCount(), 20u);
    EXPECT_EQ(pt.h, 30);
    EXPECT_EQ(mods, uint32_t{controlKey});
    EXPECT_TRUE(EventAvail(mUpMask, &e)); // not consumed
    // The mouse-up left in the queue answers this call at once. Were it gone, nothing would end a
    // wait without a time limit.
    TrackMouseLocationWithOptions(nullptr, 0, kEventDurationForever, &pt, &mods, &result);
    EXPECT_EQ(result, kMouseTrackingMouseUp);
    EXPECT_FALSE(EventAvail(mUpMask, &e)); // consumed this time
    // The address of a Point serves merely as a port value that is not null, which the call
    // refuses with paramErr.
    GrafPtr somePort = reinterpret_cast<GrafPtr>(&pt);
    EXPECT_EQ(TrackMouseLocationWithOptions(somePort, 0, 0.0, &pt, &mods, &result), paramErr);
}

// Follows one event from creation to its last release. Creating it gives a count of 1, so the two
// ReleaseEvent calls balance CreateEvent and RetainEvent.
TEST(CarbonEvents, ParametersRetainAndConversion) {
    EventRef ev = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 2.0, 0, &ev), noErr);
    EXPECT_EQ(GetEventRetainCount(ev), 1u);
    EXPECT_EQ(RetainEvent(ev), ev);
    EXPECT_EQ(GetEventRetainCount(ev), 2u);
    ReleaseEvent(ev);
    const char ch = 'x';
    const uint32_t code = 7, mods = cmdKey;
    SetEventParameter(ev, kEventParamKeyMacCharCodes, typeChar, 1, &ch);
    SetEventParameter(ev, kEventParamKeyCode, typeUInt32, 4, &code);
    SetEventParameter(ev, kEventParamKeyModifiers, typeUInt32, 4, &mods);
    uint32_t got = 0;
    EventParamType type = 0;
    ByteCount size = 0;
    // The wildcard accepts whatever type is stored and reports it back. Naming a type that does
    // not match gives paramErr, which is kept apart from the error for a parameter that was never
    // set.
    EXPECT_EQ(GetEventParameter(ev, kEventParamKeyCode, typeWildCard, &type, 4, &size, &got),
              noErr);
    EXPECT_EQ(got, 7u);
    EXPECT_EQ(type, typeUInt32);
    EXPECT_EQ(GetEventParameter(ev, kEventParamKeyCode, typeChar, nullptr, 4, nullptr, &got),
              paramErr);
    EXPECT_EQ(
        GetEventParameter(ev, kEventParamMouseLocation, typeQDPoint, nullptr, 4, nullptr, &got),
        eventParameterNotFoundErr);
    EventRecord rec;
    ASSERT_TRUE(ConvertEventRefToEventRecord(ev, &rec));
    EXPECT_EQ(rec.what, keyDown);
    // The message is put together from two parameters: 'x' (0x78) in the low byte and code 7 above
    // it, 0x0778 in all. The event time of 2.0 s becomes 120 ticks at 60 a second.
    EXPECT_EQ(uint32_t(rec.message), uint32_t{'x'} | 7u << 8);
    EXPECT_EQ(uint32_t(rec.when), 120u);
    EXPECT_EQ(rec.modifiers, cmdKey);
    ReleaseEvent(ev);
    EXPECT_EQ(GetEventRetainCount(ev), 0u); // gone: refused from now on
    EXPECT_EQ(GetEventClass(ev), 0u);

    EventRef other = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, 0x77696E64 /* 'wind' */, 1, 0, 0, &other), noErr);
    // The record still holds the key-down from above, now with another kind. A conversion that
    // fails must clear all 16 bytes and not leave old values behind.
    rec.what = 9;
    EXPECT_FALSE(ConvertEventRefToEventRecord(other, &rec));
    EventRecord zero{};
    EXPECT_EQ(std::memcmp(&rec, &zero, sizeof rec), 0);
    ReleaseEvent(other);
}

// Numbers 1 and 3 share one name, and a number without a family gives an empty name, not an error.
TEST(Fonts, FixedFamiliesByNumberAndName) {
    const struct {
        int16_t number;
        const char* name;
    } cases[] = {{0, "Lucida Grande"}, {1, "Geneva"},   {3, "Geneva"},   {4, "Monaco"},
                 {21, "Helvetica"},    {1025, "Arial"}, {1026, "%Menu"}, {5, ""}};
    for (const auto& c : cases) {
        Str255 name;
        GetFontName(c.number, name);
        // Names are Pascal strings: the first byte is the length and the text begins after it.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), c.name) << c.number;
    }
    // The capitals show that the lookup ignores case, since the family is listed as "Monaco".
    const unsigned char monaco[] = "\x06MONACO";
    const unsigned char unknown[] = "\x05Nopes";
    int16_t num = -5;
    GetFNum(monaco, &num);
    EXPECT_EQ(num, 4);
    // An unknown name gives 0, which is also the number of "Lucida Grande".
    // FMGetFontFamilyFromName is the call that tells the two apart.
    GetFNum(unknown, &num);
    EXPECT_EQ(num, 0);
    EXPECT_EQ(FMGetFontFamilyFromName(unknown), kInvalidFontFamily);
    std::vector<FMFontFamily> seen;
    FMFontFamilyIterator it;
    ASSERT_EQ(FMCreateFontFamilyIterator(nullptr, nullptr, 0, &it), noErr);
    FMFontFamily family;
    while (FMGetNextFontFamily(&it, &family) == noErr)
        seen.push_back(family);
    // A further call after the end reports completion again and does not start over.
    EXPECT_EQ(FMGetNextFontFamily(&it, &family), kFMIterationCompleted);
    FMDisposeFontFamilyIterator(&it);
    EXPECT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen.front(), 0);
    ATSFontFamilyRef ref = ATSFontFamilyFindFromQuickDrawName(monaco);
    ASSERT_NE(ref, kATSFontFamilyRefUnspecified);
    CFStringRef full = nullptr;
    ASSERT_EQ(ATSFontFamilyGetName(ref, 0, &full), noErr);
    char buf[32];
    CFStringGetCString(full, buf, sizeof buf, kCFStringEncodingMacRoman);
    EXPECT_STREQ(buf, "Monaco");
    CFRelease(full);
    EXPECT_EQ(ATSFontFamilyGetName(0, 0, &full), kFMInvalidFontFamilyErr);
    EXPECT_EQ(GetSysFont(), 0);
    EXPECT_EQ(GetAppFont(), 1);
    EXPECT_EQ(GetDefFontSize(), 12);
}

// Lets the serial-port calls look at a temporary folder that holds one directory for each made-up
// tty.
class SerialPorts : public ::testing::Test {
protected:
    // Runs before fTemp is destroyed, so the layer is not left pointing at a folder that is gone.
    void TearDown() override { kzplat::SetSerialDeviceFolder(nullptr); }
    // Nothing here creates the target of the link. The presence of "device" has to be enough to
    // make a tty count as a port.
    void AddTty(const std::string& name, bool withDevice) {
        fs::create_directories(dir_ / name);
        if (withDevice) fs::create_directory_symlink("../../devices/x", dir_ / name / "device");
    }
    // Goes the way a client does: master port, matching services, iterator, then one property of
    // each service. The matching dictionary is used up by IOServiceGetMatchingServices and needs
    // no release, while key, properties, services and iterator are released here.
    std::vector<std::string> Ports() {
        std::vector<std::string> names;
        mach_port_t master = 1;
        EXPECT_EQ(IOMasterPort(MACH_PORT_NULL, &master), KERN_SUCCESS);
        io_iterator_t it = 0;
        EXPECT_EQ(
            IOServiceGetMatchingServices(master, IOServiceMatching(kIOSerialBSDServiceValue), &it),
            KERN_SUCCESS);
        CFStringRef key = CFStringCreateWithCString(nullptr, kIOTTYDeviceKey, 0);
        while (io_object_t service = IOIteratorNext(it)) {
            CFTypeRef prop = IORegistryEntryCreateCFProperty(service, key, nullptr, 0);
            char buf[1024];
            if (prop && CFStringGetCString(static_cast<CFStringRef>(prop), buf, sizeof buf, 0))
                names.push_back(buf);
            if (prop) CFRelease(prop);
            EXPECT_EQ(IOObjectRelease(service), KERN_SUCCESS);
        }
        CFRelease(key);
        EXPECT_EQ(IOObjectRelease(it), KERN_SUCCESS);
        // The first release ended the iterator, so its old number must now be refused.
        EXPECT_EQ(IOObjectRelease(it), kIOReturnBadArgument);
        return names;
    }
    // Must stay ahead of dir_: members are initialised in the order of declaration, and dir_ takes
    // its path from this one.
    kztest::TempFolder fTemp{"kz-serial"};
    fs::path dir_ = fTemp.Path();
};

// The folders are made out of order, so the sorted result cannot come from the order of creation.
// tty0 has no link and is left out.
TEST_F(SerialPorts, DevicesWithADeviceLinkInNameOrder) {
    AddTty("ttyUSB1", true);
    AddTty("tty0", false);
    AddTty("ttyS0", true);
    AddTty("ttyUSB0", true);
    kzplat::SetSerialDeviceFolder(dir_.c_str());
    EXPECT_EQ(Ports(), (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyUSB1"}));
}

TEST_F(SerialPorts, NoneAndOtherClassesGiveEmptyIterators) {
    kzplat::SetSerialDeviceFolder((dir_ / "missing").c_str());
    EXPECT_TRUE(Ports().empty());
    // With one real match in the folder, the empty iterator below can only be due to the other
    // class name.
    AddTty("ttyS0", true);
    kzplat::SetSerialDeviceFolder(dir_.c_str());
    io_iterator_t it = 0;
    ASSERT_EQ(IOServiceGetMatchingServices(0, IOServiceMatching("IOUSBDevice"), &it), KERN_SUCCESS);
    EXPECT_EQ(IOIteratorNext(it), 0u);
    IOObjectRelease(it);
    EXPECT_EQ(IOServiceGetMatchingServices(0, nullptr, &it), kIOReturnBadArgument);
}

} // namespace

// A wheel-moved event carries its delta, axis and floating-point location; it has no event
// record of its own.
TEST(CarbonEvents, WheelMovedCarriesDeltaAxisAndLocation) {
    EventRef ev = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassMouse, kEventMouseWheelMoved, 0, 0, &ev), noErr);
    EXPECT_EQ(GetEventKind(ev), 10u);
    const int32_t delta = -3;
    const EventMouseWheelAxis axis = kEventMouseWheelAxisX;
    // The half in x would be lost if the location were kept in whole numbers.
    const HIPoint where{120.5, 64.0};
    ASSERT_EQ(SetEventParameter(ev, kEventParamMouseWheelDelta, typeSInt32, sizeof delta, &delta),
              noErr);
    ASSERT_EQ(
        SetEventParameter(ev, kEventParamMouseWheelAxis, typeMouseWheelAxis, sizeof axis, &axis),
        noErr);
    ASSERT_EQ(SetEventParameter(ev, kEventParamMouseLocation, typeHIPoint, sizeof where, &where),
              noErr);
    int32_t gotDelta = 0;
    // 9 is neither axis, so the check below fails if the call leaves the variable alone.
    EventMouseWheelAxis gotAxis = 9;
    HIPoint gotWhere{};
    EXPECT_EQ(GetEventParameter(ev, kEventParamMouseWheelDelta, typeSInt32, nullptr,
                                sizeof gotDelta, nullptr, &gotDelta),
              noErr);
    EXPECT_EQ(GetEventParameter(ev, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr,
                                sizeof gotAxis, nullptr, &gotAxis),
              noErr);
    EXPECT_EQ(GetEventParameter(ev, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof gotWhere,
                                nullptr, &gotWhere),
              noErr);
    EXPECT_EQ(gotDelta, -3);
    EXPECT_EQ(gotAxis, kEventMouseWheelAxisX);
    EXPECT_DOUBLE_EQ(gotWhere.x, 120.5);
    EXPECT_DOUBLE_EQ(gotWhere.y, 64.0);
    // The location is not a QuickDraw point.
    Point qd{};
    EXPECT_EQ(GetEventParameter(ev, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof qd,
                                nullptr, &qd),
              paramErr);
    EventRecord rec;
    EXPECT_FALSE(ConvertEventRefToEventRecord(ev, &rec));
    ReleaseEvent(ev);
}
