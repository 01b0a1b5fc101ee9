// The system's open and save dialogs run over dialog settings.
#pragma once

#include <kzmac/AEDataModel.h>
#include <kzmac/Files.h>
#include <kzmac/Navigation.h>

#include <cstdint>

class VFile;
class VFileDialogFilter;
class VNavTranslator;
class VString;
template <typename T> class VListOf;

constexpr OSType kExtraButtonSignature = 0x78546278; // 'xTbx'
constexpr OSType kPopupFilterCreator = 0x6578746E;   // 'extn'
constexpr ResType kResTypeKind = 0x6B696E64;         // 'kind'
constexpr int16_t kApplicationKindId = 9000;
constexpr OSType kKindApplicationName = 0x61706E6D; // 'apnm'
constexpr int32_t kKindNameTagOffset = 10;
constexpr int32_t kKindNameOffset = 14;

// The custom area's least size with extra buttons, and the buttons' first rectangle.
constexpr int16_t kCustomAreaMinWidth = 236;
constexpr int16_t kCustomAreaMinHeight = 44;
constexpr Rect kExtraButtonStart{12, 12, 32, 112};
constexpr int16_t kExtraButtonMargin = 12;
// How long the save dialog's creation is retried while the kind string is missing.
constexpr uint32_t kPutDialogRetryTicks = 30;

enum : int32_t { kNavDialogOpen = 1, kNavDialogSave = 2 };

struct NavDialogState {
    VFileDialogFilter* settings = nullptr;
    VNavTranslator* translator = nullptr; // new, saving only
    AEDesc location{typeNull, nullptr};   // 'null', or 'fss ' with the location's spec
    Str255 defaultName = {0};
    OSType fileType = 0;
    OSType creator = 0;
    FSRef chosen{};                // the file opened, or the folder saved in
    VString* chosenName = nullptr; // new, saving only
    bool stationery = false;
    bool bundle = false;
    VListOf<VFile*>* list = nullptr; // opening only
};

// Answers whether the item filter callback is needed. The options' strings and array are
// the caller's: ReleaseNavDialogOptions gives them back.
bool FillNavDialogOptions(NavDialogState& state, NavDialogCreationOptions& options, int32_t kind);
void ReleaseNavDialogOptions(NavDialogCreationOptions& options);

// 0, -50 (no settings or no dialog), -128 (cancelled) or the system's error.
OSStatus NavRunGetFileDialog(NavDialogState& state);
OSStatus NavRunPutFileDialog(NavDialogState& state);

// New files (the caller's), or null.
VFile* AskFileToOpenWithNav(VFileDialogFilter* settings, VListOf<VFile*>* list);
VFile* AskFileToSaveWithNav(const VString& defaultName, VFileDialogFilter* settings);

void NavDialogEventHandler(NavEventCallbackMessage selector, NavCBRecPtr parms, void* state);
Boolean NavDialogObjectFilter(AEDesc* item, void* info, void* state, NavFilterModes mode);
