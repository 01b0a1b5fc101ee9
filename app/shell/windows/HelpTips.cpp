#include "shell/windows/HelpTips.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/WindowTable.h"

WindowRef gHelpTipWindow = nullptr;
VObject* gDesignTipsManager = nullptr;

namespace {

// The tip table of a structure: 18-byte entries, a length-byte text of 15 characters at most
// (16 bytes with its length) and the 16-bit tip id, big-endian.
constexpr ResType kTipTableType = 0x4C694865; // 'LiHe'
constexpr int16_t kTipTableId = 0;
constexpr int32_t kTipEntrySize = 18;
constexpr int32_t kTipEntryTextSize = 16;
constexpr ResType kTipTextType = 0x48454B7A; // 'HEKz'

// The tip state.
// The tip shown: its text and the rectangle it belongs to.
struct TipState {
    Str255 tipText = {0};
    Rect tipHotRect{0, 0, 0, 0};
};
TipState gTipState;

// The tips of the design windows; this program has none to show.
class DesignTipsManager final : public VObject {};

void CopyClipped(const uint8_t* text, int32_t length, Str255 out) {
    const int32_t n = std::clamp<int32_t>(length, 0, 255);
    out[0] = uint8_t(n);
    if (n > 0) std::memcpy(out + 1, text, size_t(n));
}

// Item `item` of string list `list` from the current resource chain.
bool StringListItem(int16_t list, int16_t item, Str255 out) {
    out[0] = 0;
    if (list == 0 || item <= 0) return false;
    GetIndString(out, list, item);
    return out[0] != 0;
}

// The open structure's tip: a string reference of its tip table, else its 'HEKz' text.
bool StructureTip(int16_t id, Str255 out) {
    out[0] = 0;
    CPseudoResFile* file = GetPseudoStructureFile();
    if (!file) return false;
    if (Handle table = file->Get1Resource(kTipTableType, kTipTableId, true); table && *table) {
        const int32_t count = GetHandleSize(table) / kTipEntrySize;
        for (int32_t i = 0; i < count; ++i) {
            const auto* entry = reinterpret_cast<const uint8_t*>(*table) + i * kTipEntrySize;
            const int16_t entryId =
                int16_t(entry[kTipEntryTextSize] << 8 | entry[kTipEntryTextSize + 1]);
            if (entryId != id) continue;
            const int32_t length = std::min<int32_t>(entry[0], kTipEntryTextSize - 1);
            if (length > 1 && entry[1] == ':') {
                CopyClipped(entry + 1, length, out);
                return true;
            }
            break;
        }
    }
    Handle text = file->Get1Resource(kTipTextType, id, true);
    if (!text || !*text || GetHandleSize(text) < 1) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*text);
    const int32_t length = std::min<int32_t>(bytes[0], GetHandleSize(text) - 1);
    CopyClipped(bytes + 1, length, out);
    return out[0] != 0;
}

} // namespace

void CreateDesignTipsManager() {
    if (!gDesignTipsManager) gDesignTipsManager = new DesignTipsManager;
}

bool GetTipTextForObject(int16_t id, int16_t list, int16_t item, Str255 out, int32_t maxLength) {
    if (!out) return false;
    out[0] = 0;
    if (id != 0) {
        const taskuser* process = gCurrentProcessRecord;
        if (process && process->applicationResourcesMode)
            StringListItem(list, item, out);
        else
            StructureTip(id, out);
    }
    if (out[0] == 0 && list != 0 && item != 0) StringListItem(list, item, out);
    const int32_t room = std::clamp<int32_t>(maxLength - 1, 0, 255);
    if (out[0] > room) out[0] = uint8_t(room);
    return out[0] != 0;
}

void ShowHelpTip(ConstStr255Param text, const Rect& hotRect, int16_t, int16_t) {
    // No tip while one is shown or while the application is in the background.
    if (!text || gHelpTipWindow || gApplicationInBackground) return;
    CopyClipped(text + 1, text[0], gTipState.tipText);
    gTipState.tipHotRect = hotRect;
    // A rectangle that came out in reverse order is put right.
    if (gTipState.tipHotRect.left > gTipState.tipHotRect.right)
        std::swap(gTipState.tipHotRect.left, gTipState.tipHotRect.right);
}

const uint8_t* GetHelpTipText() {
    return gTipState.tipText;
}

Rect GetHelpTipHotRect() {
    return gTipState.tipHotRect;
}

void TrackHelpTip(const EventRecord&) {}

void HideHelpTip() {
    if (gHelpTipWindow) HideAndDisposeWindow(gHelpTipWindow);
    gHelpTipWindow = nullptr;
    gTipState.tipText[0] = 0;
    gTipState.tipHotRect = Rect{0, 0, 0, 0};
}

namespace {

// The decimal digits of a part of a string reference; every '-' flips the sign, other
// characters are skipped; cut to 16 bits.
int16_t ReferencePart(const uint8_t* text, int32_t from, int32_t to) {
    int32_t value = 0;
    bool negative = false;
    for (int32_t i = from; i <= to; ++i) {
        if (text[i] == '-') negative = !negative;
        if (text[i] >= '0' && text[i] <= '9') value = (value * 10 + (text[i] - '0')) & 0xFFFF;
    }
    return int16_t(negative ? -value : value);
}

} // namespace

bool FindDesignTipReference(int16_t tip, int16_t* list, int16_t* item) {
    int16_t foundList = 0, foundItem = 0;
    Str255 text = {0};
    bool found = false;
    if (gDesignTipsManager && tip != 0 && StructureTip(tip, text) && text[0] > 1 &&
        text[1] == ':') {
        int32_t comma = 0;
        for (int32_t i = 2; i <= text[0] && comma == 0; ++i)
            if (text[i] == ',') comma = i;
        if (comma != 0) {
            foundList = ReferencePart(text, 2, comma - 1);
            foundItem = ReferencePart(text, comma + 1, text[0]);
            found = true;
        }
    }
    if (list) *list = foundList;
    if (item) *item = foundItem;
    return found;
}

void DeleteDesignTipsManager() {
    delete gDesignTipsManager;
    gDesignTipsManager = nullptr;
}
