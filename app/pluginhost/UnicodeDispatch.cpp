// The newer generation's callback. Its own services come first; every older selector is served
// by the older handler on the older block inside the newer one, its names and strings carried
// between the Unicode area (UTF-16) and the older fields (the Mac set) through the one converter.
#include <algorithm>
#include <cstring>

#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/UnicodeSelectorHandlers.h"

namespace {

constexpr int32_t kUnitsMax = 255;

// The older selectors whose fString carries a zero-terminated name (dialog variables and
// objects, dialog titles, area and process names); every other one carries a length-byte string.
constexpr int16_t kZeroTerminatedStrings[] = {
    67,  94,  158, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215,
    216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234,
    236, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 249, 250, 251, 252, 253, 258, 259, 260,
    261, 262, 263, 308, 309, 327, 328, 329, 330, 331, 332, 333, 336, 337, 338, 339, 340, 341, 358,
    359, 360, 361, 363, 379, 381, 385, 393, 394, 395, 396, 397, 398, 399, 405, 406, 407, 409, 416,
    425, 428, 447, 448, 449, 515, 516, 517, 528, 529, 587, 588, 589, 590, 594};
// The older selectors whose fName carries a zero-terminated name (the forms of the request and
// plug-in dialogs).
constexpr int16_t kZeroTerminatedNames[] = {201, 407};

template <size_t N> bool Lists(const int16_t (&list)[N], int64_t magnitude) {
    return std::find(std::begin(list), std::end(list), magnitude) != std::end(list);
}

int32_t UnitCount(const PA_Unichar* units) {
    int32_t n = 0;
    while (n < kUnitsMax && units[n] != 0)
        ++n;
    return n;
}

// A zero-terminated UTF-16 text into an older string field of `size` bytes: a length byte and
// at most size - 1 characters, or at most size - 1 characters and a zero byte.
void UnitsToField(const PA_Unichar* units, uint8_t* field, size_t size, bool zeroTerminated) {
    uint8_t bytes[256];
    const int32_t room = static_cast<int32_t>(std::min<size_t>(size - 1, sizeof bytes));
    const int32_t n = std::max(UnicodeToMac(units, UnitCount(units), bytes, room), 0);
    if (zeroTerminated) {
        std::memcpy(field, bytes, static_cast<size_t>(n));
        field[n] = 0;
    } else {
        field[0] = static_cast<uint8_t>(n);
        std::memcpy(field + 1, bytes, static_cast<size_t>(n));
    }
}

// An older string field into 256 code units: at most 255 and a zero unit.
void FieldToUnits(const uint8_t* field, size_t size, bool zeroTerminated, PA_Unichar* units) {
    const size_t length = zeroTerminated ? strnlen(reinterpret_cast<const char*>(field), size - 1)
                                         : std::min<size_t>(field[0], size - 1);
    const uint8_t* chars = zeroTerminated ? field : field + 1;
    const int32_t n =
        std::max(MacToUnicode(chars, static_cast<int32_t>(length), units, kUnitsMax), 0);
    units[n] = 0;
}

// The older selectors whose variables cross in the newer form (kinds 33 and 34).
using OlderHandler = void (*)(EngineBlock&);
OlderHandler NewerFormHandler(int64_t magnitude) {
    switch (magnitude) {
    case 19:
        return [](EngineBlock& b) { GetVariableByNameOp(b, VariableForm::kNewer); };
    case 20:
        return [](EngineBlock& b) { SetVariableByNameOp(b, VariableForm::kNewer); };
    case 125:
        return [](EngineBlock& b) { GetInterprocessVariableOp(b, VariableForm::kNewer); };
    case 126:
        return [](EngineBlock& b) { SetInterprocessVariableOp(b, VariableForm::kNewer); };
    case 118:
        return [](EngineBlock& b) { ExecuteMethodByIdOp(b, VariableForm::kNewer); };
    case 585:
        return [](EngineBlock& b) { GetPointerValueOp(b, VariableForm::kNewer); };
    case 586:
        return [](EngineBlock& b) { SetPointerValueOp(b, VariableForm::kNewer); };
    default:
        return nullptr;
    }
}

// The older handler on the older block, the names and strings converted both ways.
void RunOlderHandler(int32_t selector, UnicodeEngineBlock& block) {
    EngineBlock& older = block.fBlock;
    const int64_t magnitude = selector < 0 ? -int64_t{selector} : int64_t{selector};
    const bool zeroName = Lists(kZeroTerminatedNames, magnitude);
    const bool zeroString = Lists(kZeroTerminatedStrings, magnitude);
    // The newer library leaves a field's Unicode place empty where the older one sent no
    // string: the older field then keeps what the caller put there.
    if (block.fUName[0] != 0) UnitsToField(block.fUName, older.fName, sizeof older.fName, zeroName);
    if (block.fUString[0] != 0)
        UnitsToField(block.fUString, older.fString, sizeof older.fString, zeroString);

    uint8_t nameSent[sizeof older.fName];
    uint8_t stringSent[sizeof older.fString];
    std::memcpy(nameSent, older.fName, sizeof nameSent);
    std::memcpy(stringSent, older.fString, sizeof stringSent);

    DispatchExternCallServedBy(selector, &older, NewerFormHandler(magnitude));

    // Only an answer goes back: a field the handler left alone keeps the caller's own units,
    // which a round trip through the Mac set could lose.
    if (std::memcmp(nameSent, older.fName, sizeof nameSent) != 0)
        FieldToUnits(older.fName, sizeof older.fName, zeroName, block.fUName);
    if (std::memcmp(stringSent, older.fString, sizeof stringSent) != 0)
        FieldToUnits(older.fString, sizeof older.fString, zeroString, block.fUString);
}

} // namespace

void DispatchUnicodeExternCall(int32_t selector, UnicodeEngineBlock* block) {
    if (!block) return;
    if (ServeUnicodeSelector(selector, *block)) return;
    if (ServeNewerHostSelector(selector, *block)) return;
    CarryToOlderHandler(selector, *block, RunOlderHandler);
}
