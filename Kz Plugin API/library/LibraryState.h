// The library's own state and the routines every PA_ family builds on: the call to the host, the
// handle checks and the conversions of strings, texts, data and pictures between the plug-in's
// forms and the host's. Internal to the library: a plug-in includes KzPluginAPI.h only.
//
// Each plug-in module links its own copy of the library, built with hidden visibility, so each
// module has its own state; nothing here is shared between modules.
#pragma once

#include "KzPluginAPI.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The module's one exported symbol: the hand-shake, the phase messages and every command and
// area call; each is passed on to PluginMain. The newer generation (KZ_PLUGIN_API_NEWER) takes
// a callback that serves the Unicode block, has no string settings of its own and never asks the
// host for its version.
#ifdef KZ_PLUGIN_API_NEWER
extern "C" void KazenPackex(int32_t selector, void* parameters, intptr_t* data, intptr_t* result);
typedef UnicodeEngineProcPtr HostCallbackPtr;
#else
extern "C" void KazenPack(int32_t selector, void* parameters, intptr_t* data, intptr_t* result);
typedef CallKzProcPtr HostCallbackPtr;
#endif

// The host callback, taken from the hand-shake block.
extern HostCallbackPtr gCallKz;

namespace kzpa {

// The hand-shake messages, and where their block holds the host callback (pointer-sized) and
// the API level the plug-in answers: the older block has the callback at 12 and the level right
// after it; the newer one lays that out first, then its own callback (24 and 20 on a 64-bit
// build, 20 and 16 on a 32-bit one).
constexpr int32_t kClientInit = -1;
constexpr int32_t kServerInit = -200;
#ifdef KZ_PLUGIN_API_NEWER
constexpr size_t kHandShakeLevelOffset = 12 + sizeof(void*);
constexpr size_t kHandShakeCallbackOffset = kHandShakeLevelOffset + sizeof(int32_t);
constexpr auto* kEntryPoint = &KazenPackex;
#else
constexpr size_t kHandShakeCallbackOffset = 12;
constexpr size_t kHandShakeLevelOffset = kHandShakeCallbackOffset + sizeof(void*);
constexpr auto* kEntryPoint = &KazenPack;
#endif
constexpr size_t kHandShakeSize =
    std::max(kHandShakeCallbackOffset + sizeof(void*), kHandShakeLevelOffset + sizeof(int32_t));

// Takes the callback from a hand-shake block and writes the API level into it.
void TakeHandShakeWords(void* handShake);

} // namespace kzpa
#ifndef KZ_PLUGIN_API_NEWER
// 1 when the host's version word is 0x800 or lower: pointer blocks are then 38 bytes, not 42.
extern uint8_t gUseOldStylePointers;
extern PA_CharSet sUserCharSet;
extern PA_StringKind sUserStringKind;
// 1: texts handed to the plug-in end with a zero byte, counted in their length.
extern uint8_t sReturnNullTerminatedText;
#endif
// The last error (PA_GetLastError).
extern int16_t sErrorCode;
// kVirtualStructureMode when table and field numbers are virtual, else 0.
extern int16_t sVirtualStructureMode;
// The automatic relation flags copied into record calls.
extern uint8_t sManyToOne;
extern uint8_t sOneToMany;
// The tag of the code addresses the plug-in passes to the host.
extern uint32_t sBinaryFormat;
// The bit masks of boolean-array elements, and their complements.
extern const uint8_t tabTrue[8];
extern const uint8_t tabFalse[8];

constexpr int16_t kVirtualStructureMode = 911;
// The longest text a Mac-set text handle receives from the plug-in.
constexpr int32_t kMaxTextLength = 32000;

namespace kzpa {

// Calls PluginMain with the selector and a plug-in block over the entry point's arguments.
void RunPluginMain(int32_t selector, void* parameters, intptr_t* data, intptr_t* result);

// A cleared engine block, as every call starts from.
EngineBlock NewBlock();
// Sends service `service` (a positive number) with native reals; without a callback (before the
// hand-shake) the block comes back unserved, with fError -1. The newer generation sends the
// block as the older fields of a Unicode block whose Unicode area is cleared.
void Send(int32_t service, EngineBlock& block);
// The same with the selector as given: a positive one for services whose reals are extended.
void CallHost(int32_t selector, EngineBlock& block);
// Send, then the last error from fError.
void SendKeepError(int32_t service, EngineBlock& block);
// Calls the entry point with `message` (-1 or -200) and a hand-shake block carrying `callback`,
// as a host does: for programs that link the library themselves, in place of a host (tests,
// benchmarks). Answers the API level the entry point wrote.
int32_t HandShakeWith(HostCallbackPtr callback, int32_t message = -1);
// The characters of the names a plug-in passes: the user's strings in the older generation,
// zero-terminated UTF-16 in the newer one.
#ifdef KZ_PLUGIN_API_NEWER
typedef PA_Unichar NameChar;
#else
typedef char NameChar;
#endif

// Sends `service` with `name` where the generation sends names: converted into fName in the
// older one, copied into fUName (at most 255 units and a zero unit) in the newer one.
void SendNamed(int32_t service, EngineBlock& block, const NameChar* name);
// The size of a pointer block with this host.
int32_t PointerBlockSize();

// The handle's size by the memory manager the plug-in shares with the host; -1 for a null,
// freed or forged handle. Bounds checks use this, never a host call.
int32_t LiveHandleSize(PA_Handle handle);

// The address a 32-bit window or plug-in window reference stands for: the host's windows lie
// in its arena below 4 GiB, so the reference widens without its sign.
PA_Handle AddressOfReference(int32_t reference);

// The older fields of a block of either generation, for the helpers that serve both.
inline EngineBlock& Older(EngineBlock& block) {
    return block;
}
inline const EngineBlock& Older(const EngineBlock& block) {
    return block;
}

} // namespace kzpa

#ifdef KZ_PLUGIN_API_NEWER
namespace kzpa {

// The newest texts travel in the Unicode area: a cleared block, and its sending as Send does.
UnicodeEngineBlock NewUnicodeBlock();
void Send(int32_t service, UnicodeEngineBlock& block);
void SendKeepError(int32_t service, UnicodeEngineBlock& block);
inline EngineBlock& Older(UnicodeEngineBlock& block) {
    return block.fBlock;
}
inline const EngineBlock& Older(const UnicodeEngineBlock& block) {
    return block.fBlock;
}
// A zero-terminated text into fUName or fUString: at most 255 code units and a zero unit; a
// null text leaves the field empty.
void PutUnichars(const PA_Unichar* text, PA_Unichar (&field)[256]);
// fUName or fUString into a buffer of 256 code units: up to the zero unit or 255 units,
// always terminated; nothing for a null buffer.
void TakeUnichars(const PA_Unichar (&field)[256], PA_Unichar* dest);
// The records the host reads in place keep their names in its Mac set. A UTF-16 text (up to
// its zero unit, at most 255 units) as a length-byte Mac string of at most `most` characters
// in dest's most + 1 bytes, and a length-byte Mac string (at most `most` characters) as UTF-16
// in `room` code units, always terminated (nothing for room < 1); both through the host's
// conversion (675), whose error they leave as the last error. What the host cannot convert
// arrives empty.
void ToMacName(const PA_Unichar* text, uint8_t most, uint8_t* dest);
void FromMacName(const uint8_t* name, uint8_t most, PA_Unichar* dest, int32_t room);

} // namespace kzpa
#else
// String conversions, through service 424 with the user's settings.
// Host length-byte Mac string → the user's kind and set (dest holds at least 256 bytes).
void ToUserString(const uint8_t* source, char* dest);
// The user's kind and set → a length-byte Mac string (dest holds 256 bytes).
void FromUserString(const char* source, uint8_t* dest);
// The user's kind and set → a zero-terminated Mac string (names of dialog variables).
void ToDialVarName(const char* source, char* dest);

#endif

// Sends `service`; the bytes of the handle the host answers in fHandle go into buffer (nothing for
// a null buffer) and the handle is freed; the last error is the host's. Answers the byte count, 0
// without a handle.
namespace kzpa {
int32_t SendAndTakeData(int32_t service, EngineBlock& block, void* buffer);
} // namespace kzpa

// Data (service 424's text form); these never change the last error.
int32_t ToUserData(PA_Handle handle, void* dest);
PA_Handle FromUserData(const void* data, int32_t len);

#ifndef KZ_PLUGIN_API_NEWER
// Texts in the user's character set, through the same service.
int32_t ToUserText(PA_Handle handle, char* dest);
PA_Handle FromUserText(const char* text, int32_t* len);

// Pictures: the picture's bytes followed by the 6-byte PA_PictureInfo trailer.
void GetPictureInfo(PA_Handle handle, PA_PictureInfo* info);
int32_t ToUserPicture(PA_Handle handle, void* dest, PA_PictureInfo* info);
PA_Handle FromUserPicture(const void* picture, int32_t len, PA_PictureInfo info);
PA_Handle FromUserPictureHandle(PA_Handle handle, PA_PictureInfo info);
#endif

// Removes the interprocess prefix of a length-byte Mac name in place; answers how many
// characters went.
uint8_t StripInterprocessVariableName(uint8_t* name);

namespace kzpa {

// A cleared block of the kind the caller sends.
template <class Block> Block NewBlockOf();
template <> inline EngineBlock NewBlockOf<EngineBlock>() {
    return NewBlock();
}
#ifdef KZ_PLUGIN_API_NEWER
template <> inline UnicodeEngineBlock NewBlockOf<UnicodeEngineBlock>() {
    return NewUnicodeBlock();
}
#endif

} // namespace kzpa
