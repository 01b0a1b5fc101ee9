// The external password module: an optional code fragment "PassCode.ppc" in the application's
// folder that answers the login and the group questions through one entry point, called with
// the address of a parameter block and answering a signed 16-bit result (0: success, yes).
//
// Parameter block (the module's integers are big-endian on every host; fields in order,
// 2-byte packing; the two addresses are pointer-sized, so the block is 20 bytes plus twice
// the growth of a pointer):
//   0  2  selector
//   2  2  first argument: a user id (selectors 3, 4, 7) or a menu position - 1 (selector 6);
//         selector 3 answers the user id here, -1 for none
//   4  2  group number (selector 4)
//   6  2  reserved, 0
//   8  4  module id (selector 1, written by the module; its low 16 bits are used)
//   12    address of an 88-byte length-prefixed name buffer the module fills (selector 6)
//   12+p  address of a big-endian 16-bit group number the module writes (selector 6)
//
// Binding: a structure once opened with a module holds the module's id in 'PWxx' 0 (2 bytes,
// big-endian) and refuses to open without that module (-9936). A 'PWxx' 0 of fewer than 2
// bytes binds the structure to no module that can be there.
//
// Code is loaded from the application's folder only, never from a database's folder.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "access/AccessServices.h"

// The structure's binding to an external password module: 'PWxx' 0 holds the module's id.
constexpr ResType kPasswordModuleBindingType = 0x50577878; // 'PWxx'

// The module's file, in the application's folder.
constexpr char kPasswordModuleFileName[] = "PassCode.ppc";

// Selectors.
constexpr int16_t kModuleOpen = 1;
constexpr int16_t kModuleClose = 2;
constexpr int16_t kModuleLogin = 3;
constexpr int16_t kModuleIsMemberOfGroup = 4;
constexpr int16_t kModuleGroupOfMenuPosition = 6;
constexpr int16_t kModuleHasAllRights = 7;

// The user id selector 3 answers when nobody logged in.
constexpr int16_t kModuleNoUser = -1;
// The name buffer of selector 6 and the longest name read from it.
constexpr int32_t kModuleGroupNameBuffer = 88;
constexpr int32_t kModuleGroupNameMax = kModuleGroupNameBuffer - 1;

#pragma pack(push, 2)
struct PasswordModuleBlock {
    uint8_t fSelector[2];
    uint8_t fArgument[2];
    uint8_t fGroup[2];
    uint8_t fReserved[2];
    uint8_t fModuleId[4];
    unsigned char* fGroupName; // pointer-sized: 4 bytes wider than the 32-bit block
    uint8_t* fGroupNumber;     // pointer-sized, as above
};
#pragma pack(pop)
static_assert(sizeof(PasswordModuleBlock) == 20 + 2 * (sizeof(void*) - 4),
              "PasswordModuleBlock size");

// The module's main entry point.
using PasswordModuleEntry = int16_t (*)(PasswordModuleBlock* block);

// Loads the module the structure may use and opens it (selector 1):
//   - the structure's binding is read from 'PWxx' 0 (unbound when missing or 0);
//   - "PassCode.ppc" is looked for in the application's folder and loaded as a code fragment
//     (its main entry point); a file that does not load counts as missing;
//   - a module that opens with an error gives that error; a module whose id differs from the
//     binding gives -9936; otherwise the module is in use (*module names it) and an unbound
//     structure is bound to it ('PWxx' 0 written, and the file's map);
//   - no module: -9936 when the structure is bound, else 0.
// The current pseudo resource file is kept; the pseudo resource error is cleared. *module is
// null unless the module is in use.
[[nodiscard]] OSErr LoadExternalPasswordModule(IExternalPasswordModule** module);
// When the module is in use: selector 2, then its connection is closed and it is no longer in
// use. Nothing otherwise.
void CloseExternalPasswordModule();
