// The host's window, web, editor and standard-dialog services and the block helpers that both
// generations of the window functions share.
#pragma once

#include "LibraryState.h"

namespace kzpa::windows {

enum WindowService : int32_t {
    kOrderByDialog = 13,
    kQueryDialog = 14,
    kRedrawWindow = 46,
    kUpdateVariables = 65,
    kSetPluginWindowTitle = 66,
    kOpenPluginWindow = 67,
    kClosePluginWindow = 68,
    kCurrentPage = 80,
    kCurrentTEHandle = 81,
    kCurrentPort = 161,
    kSetWebListeners = 170,
    kSetWebFilters = 171,
    kStartWebServer = 172,
    kStopWebServer = 173,
    kWebServerInfo = 174,
    kSetWebPort = 175,
    kWebContext = 176,
    kWebTimeOut = 177,
    kInstallSpeller = 183,
    kSpellerProc = 184,
    kAbout = 220,
    kFormulaEditor = 248,
    kAlert = 249,
    kConfirm = 250,
    kConvertPicture = 254,
    kOpenURL = 264,
    kShowTip = 305,
    kGotoArea = 306,
    kUpdateEditMenu = 307,
    kNextWindowKind = 357,
    kNewWindow = 379,
    kCloseWindow = 380,
    kPictureEditor = 402,
    kRequest = 407,
    kSetWindowFocusable = 418,
    kIsWindowFocusable = 419,
    kFocusedWindow = 420,
    kSetWindowFocused = 421,
    kMethodEditor = 423,
    kSetPluginAreaClipMode = 597,
};

constexpr intptr_t kTipsTag = 0x54495053;      // 'TIPS'
constexpr intptr_t kPositionTag = 0x57484552;  // 'WHER'
constexpr intptr_t kPictureTag = 0x50494354;   // 'PICT'
constexpr intptr_t kQuickTimeTag = 0x5154494D; // 'QTIM'
constexpr intptr_t kGifTag = 0x47494620;       // 'GIF '
constexpr intptr_t kEmfTag = 0x454D4620;       // 'EMF '

// These services report nothing the plug-in could act on: the last error is 0 after them.
template <class Block> Block SendClearingError(WindowService service, Block block) {
    kzpa::Send(service, block);
    sErrorCode = eER_NoErr;
    return block;
}

template <class Block> Block WindowBlock(int32_t reference) {
    Block block = kzpa::NewBlockOf<Block>();
    kzpa::Older(block).fHandle = kzpa::AddressOfReference(reference);
    return block;
}

// A rectangle packed into two longs: the upper coordinate × 65536 plus the lower one taken as a
// signed 16-bit value.
inline intptr_t Packed(int16_t upper, int16_t lower) {
    return static_cast<intptr_t>(upper) * 65536 + lower;
}

inline intptr_t ReferenceOf(PA_Handle handle) {
    return reinterpret_cast<intptr_t>(handle);
}

} // namespace kzpa::windows
