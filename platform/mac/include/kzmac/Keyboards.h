// Keyboard layouts and Unicode key translation over 'uchr' data.
#pragma once

#include <kzmac/CFString.h>
#include <kzmac/MacTypes.h>

extern "C" {

typedef struct OpaqueKeyboardLayoutRef* KeyboardLayoutRef;
typedef uint32_t KeyboardLayoutPropertyTag;
typedef uint32_t KeyboardLayoutKind;
typedef uint32_t OptionBits;
typedef unsigned long UniCharCount;
// 'uchr' data, big-endian as stored in resources.
typedef struct UCKeyboardLayout UCKeyboardLayout;

enum : KeyboardLayoutPropertyTag {
    kKLKCHRData = 0,
    kKLuchrData = 1,
    kKLIdentifier = 2,
    kKLIcon = 3,
    kKLLocalizedName = 4,
    kKLName = 5,
    kKLGroupIdentifier = 6,
    kKLKind = 7,
    kKLLanguageCode = 9,
};

enum : KeyboardLayoutKind {
    kKLKCHRuchrKind = 0,
    kKLKCHRKind = 1,
    kKLuchrKind = 2,
};

enum : uint16_t {
    kUCKeyActionDown = 0,
    kUCKeyActionUp = 1,
    kUCKeyActionAutoKey = 2,
    kUCKeyActionDisplay = 3,
};

enum : OptionBits {
    kUCKeyTranslateNoDeadKeysMask = 1,
};

// Layout of the 'uchr' data.
enum : uint16_t {
    kUCKeyLayoutHeaderFormat = 0x1002,
    kUCKeyLayoutFeatureInfoFormat = 0x2001,
    kUCKeyModifiersToTableNumFormat = 0x3001,
    kUCKeyToCharTableIndexFormat = 0x4001,
    kUCKeyStateRecordsIndexFormat = 0x5001,
    kUCKeyStateTerminatorsFormat = 0x6001,
    kUCKeySequenceDataIndexFormat = 0x7001,
    kUCKeyStateEntryTerminalFormat = 0x0001,
    kUCKeyStateEntryRangeFormat = 0x0002,
    kUCKeyOutputStateIndexMask = 0x4000,
    kUCKeyOutputSequenceIndexMask = 0x8000,
    kUCKeyOutputTestForIndexMask = 0xC000,
    kUCKeyOutputGetIndexMask = 0x3FFF,
};

enum : OSStatus {
    kUCOutputBufferTooSmall = -25340,
};

// The keyboard type the hardware reports.
enum : uint8_t { kKbdTypeDefault = 40 };

// The layouts are "U.S." (identifier 0) and "French" (1); any other answers paramErr.
OSStatus KLGetCurrentKeyboardLayout(KeyboardLayoutRef* oKeyboardLayout);
OSStatus KLSetCurrentKeyboardLayout(KeyboardLayoutRef iKeyboardLayout);
OSStatus KLGetKeyboardLayoutWithIdentifier(int32_t iIdentifier, KeyboardLayoutRef* oKeyboardLayout);
OSStatus KLGetKeyboardLayoutWithName(CFStringRef iName, KeyboardLayoutRef* oKeyboardLayout);
// kKLuchrData: the data; kKLKCHRData: null (the layouts have no 'KCHR');
// kKLName, kKLLocalizedName, kKLLanguageCode: a CFStringRef the layout keeps;
// kKLIdentifier, kKLGroupIdentifier, kKLKind: the number itself in the pointer (intptr_t).
OSStatus KLGetKeyboardLayoutProperty(KeyboardLayoutRef iKeyboardLayout,
                                     KeyboardLayoutPropertyTag iPropertyTag, const void** oValue);

// A dead key answers no characters and leaves a non-zero state in *deadKeyState; the next
// key composes with it. Only the layouts' own data is accepted (paramErr otherwise).
OSStatus UCKeyTranslate(const UCKeyboardLayout* keyLayoutPtr, uint16_t virtualKeyCode,
                        uint16_t keyAction, uint32_t modifierKeyState, uint32_t keyboardType,
                        OptionBits keyTranslateOptions, uint32_t* deadKeyState,
                        UniCharCount maxStringLength, UniCharCount* actualStringLength,
                        UniChar unicodeString[]);

uint8_t LMGetKbdType(void);

} // extern "C"
