/*
 * Reads, writes, deletes, renames and describes single resources for the language, handles string
 * lists, and turns colour icons into pictures. Most commands first work out from the call which
 * resource is meant and which parameters hold its data and file, then select the file, look the
 * resource up, and work on a copy of its bytes. Writing goes through WriteResourceBytes, which
 * acts on the current file, so the selection has to come before it and EndCommandResFile after it.
 * Picture values carry a trailer that resources do not have: reading adds it and writing takes it
 * off.
 */
#include "commands/ResourcesPictures.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "commands/BlobParameters.h"
#include "commands/ClipboardCommands.h"
#include "commands/CommandDialogs.h"
#include "commands/ResourceFiles.h"
#include "commands/TextCells.h"
#include "language/LanguageArrays.h"
#include "language/Operators.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "shell/helpers/StringHelpers.h"
#include "storage/StorageErrors.h"

namespace {

using K = ValueKind;
using Bytes = std::vector<uint8_t>;

constexpr ResType kPictureType = 0x50494354;   // 'PICT'
constexpr ResType kTextType = 0x54455854;      // 'TEXT'
constexpr ResType kStringType = 0x53545220;    // 'STR '
constexpr ResType kColorIconType = 0x6369636E; // 'cicn'

// Which resource a command names, and where its data and its file reference are.
struct ResourceAddress {
    // Empty when the call's type parameter gives no type; callers test it before any look-up.
    std::optional<ResType> type;
    int16_t id = 0;
    int16_t dataParameter = 0;
    int16_t refParameter = 0;
};

// The type for commands that take only an id; those named in no case work on 'STR ' resources.
ResType FixedTypeOf(int16_t command) {
    switch (command) {
    case kReadPictureResourceCommand:
    case kWritePictureResourceCommand:
        return kPictureType;
    case kReadTextResourceCommand:
    case kWriteTextResourceCommand:
        return kTextType;
    default:
        return kStringType;
    }
}

// 508, 509 and 513 to 516 take a type and an id; the others an id of their fixed type.
ResourceAddress AddressOf(const CommandCall* call) {
    ResourceAddress address;
    const int16_t command = call->commandNumber;
    // The range test relies on the commands from kResourceNameCommand to
    // kSetResourceAttributesCommand having consecutive numbers that all take a type.
    const bool typed =
        command == kReadResourceDataCommand || command == kWriteResourceDataCommand ||
        command == kDeleteResourceCommand ||
        (command >= kResourceNameCommand && command <= kSetResourceAttributesCommand);
    const int16_t idParameter = typed ? 2 : 1;
    address.type = typed ? FourCharParameter(call, 1) : FixedTypeOf(command);
    address.id = static_cast<int16_t>(NumberParameter(call, idParameter, 0));
    address.dataParameter = static_cast<int16_t>(idParameter + 1);
    // Commands that answer through their result, and the deletion, have no data parameter, so the
    // file reference moves up into its place. Writing typed data uses id 2, data 3 and file 4;
    // deleting uses id 2 and file 3; reading a text uses id 1 and file 2.
    const bool withData =
        command != kReadTextResourceCommand && command != kReadStringResourceCommand &&
        command != kResourceNameCommand && command != kResourceAttributesCommand &&
        command != kDeleteResourceCommand;
    // For commands without data this equals dataParameter, which those commands must then not read
    // as data.
    address.refParameter = static_cast<int16_t>(address.dataParameter + (withData ? 1 : 0));
    return address;
}

void AlertOS(int16_t item, OSErr err) {
    CommandDialogs().ErrorAlertOS(item, err);
}

// The resource's bytes, its state kept unpurgeable while they are copied.
bool CopyResource(Handle resource, Bytes* out) {
    const SignedByte state = HGetState(resource);
    HNoPurge(resource);
    const Size size = GetHandleSize(resource);
    bool copied = true;
    // The copy may run out of memory. Catching that here lets the resource's state be restored on
    // both paths, and callers see false instead of an exception.
    try {
        out->assign(reinterpret_cast<const uint8_t*>(*resource),
                    reinterpret_cast<const uint8_t*>(*resource) + size);
    } catch (const std::bad_alloc&) {
        copied = false;
    }
    HSetState(resource, state);
    return copied;
}

// A new block of the bytes with `extra` zeroed bytes after them; null when memory runs out.
Handle NewBlockOf(const Bytes& bytes, int32_t extra) {
    // Pictures ask for room for the trailer in `extra`; texts and BLOBs pass 0 and get a plain
    // copy.
    Handle block = NewHandle(static_cast<Size>(bytes.size()) + extra);
    if (!block) return nullptr;
    if (!bytes.empty()) std::memcpy(*block, bytes.data(), bytes.size());
    std::memset(*block + bytes.size(), 0, size_t(extra));
    return block;
}

// Stores the new block as the picture or BLOB of parameter n; OK 1 when it went in and no
// error was raised.
void StoreBlock(const CommandCall* call, int16_t n, Handle block, ValueKind kind) {
    // An error raised before the store must not be taken for a failure of the store, nor be hidden
    // by it: with one pending, OK stays 0.
    const bool errorBefore = gLanguageRuntimeError != 0;
    SetParamPictureOrBlob(ParametersOf(call), n, block, kind);
    if (!errorBefore && gLanguageRuntimeError == 0) SetCommandOK(1);
}

// The strings of a string list, walked inside its block: a count or a length that passes it
// ends the list at its last whole string.
std::vector<Bytes> StringsOfList(const Bytes& list) {
    std::vector<Bytes> strings;
    if (list.size() < 2) return strings;
    // The count is a signed big-endian word, so a value above 32767 turns negative and gives an
    // empty list.
    const int32_t count = int16_t(uint16_t(list[0] << 8 | list[1]));
    size_t at = 2;
    for (int32_t i = 0; i < count && at < list.size(); ++i) {
        const size_t length = list[at];
        // Each string is a length byte and its characters. For the bytes 0 2 1 65 3 66 the count
        // is 2: the first string is "A", the second would need 4 + 1 + 3 = 8 bytes of the 6 there
        // are, so one string is returned.
        if (at + 1 + length > list.size()) break;
        strings.emplace_back(list.begin() + long(at) + 1, list.begin() + long(at + 1 + length));
        at += 1 + length;
    }
    return strings;
}

// Writes the bytes as the resource of the current file (a new one with an empty name when the
// file has none): the Resource Manager's or the memory error, noErr when it was written.
OSErr WriteResourceBytes(ResType type, int16_t id, const Bytes& bytes) {
    const auto size = static_cast<Size>(bytes.size());
    // Only the current file is searched. A resource with the same type and id further down the
    // chain is left alone, and the current file gets its own.
    Handle resource = Get1Resource(type, id);
    OSErr err = noErr;
    if (resource) {
        const SignedByte state = HGetState(resource);
        // The block must be neither purged nor locked while it is resized; its earlier state comes
        // back before the error is looked at, so a failure leaves the flags as they were.
        HNoPurge(resource);
        HUnlock(resource);
        SetHandleSize(resource, size);
        err = MemError();
        HSetState(resource, state);
    } else {
        resource = NewHandle(size);
        if (!resource) return memFullErr;
        const uint8_t noName[1] = {0};
        AddResource(resource, type, id, noName);
        err = ResError();
        if (err != noErr) {
            // Until AddResource succeeds the handle belongs to this function and must be disposed
            // here. Afterwards the Resource Manager owns it, and it must not be disposed.
            DisposeHandle(resource);
            return err;
        }
    }
    // After a failed resize the block does not have the new size, and the copy below would run
    // past its end.
    if (err != noErr) return err;
    if (size > 0) std::memcpy(*resource, bytes.data(), bytes.size());
    // WriteResource writes only a resource marked as changed, so the mark has to come first. The
    // bytes then reach the file now and not when it is closed.
    ChangedResource(resource);
    err = ResError();
    if (err == noErr) {
        WriteResource(resource);
        err = ResError();
    }
    return err;
}

// The data 503, 505, 507 and 509 write; none when the parameter holds nothing to write.
std::optional<Bytes> DataToWrite(const CommandCall* call, int16_t n) {
    const int16_t command = call->commandNumber;
    if (command == kWritePictureResourceCommand || command == kWriteResourceDataCommand) {
        ValueCell cell{};
        const bool picture = command == kWritePictureResourceCommand;
        Handle h =
            GetParamPictureOrBlob(ParametersOf(call), n, picture ? K::kPicture : K::kBlob, &cell);
        if (!h) return std::nullopt;
        // The trailer belongs to the language's picture value, not to 'PICT' data, and is cut off
        // before writing.
        const Size size = GetHandleSize(h) - (picture ? kPictureValueTrailer : 0);
        // A picture with nothing before its trailer is not written, while an empty BLOB passes and
        // gives a resource of size 0.
        if (picture && size <= 0) return std::nullopt;
        return Bytes(reinterpret_cast<const uint8_t*>(*h),
                     reinterpret_cast<const uint8_t*>(*h) + size);
    }
    const ValueCell* cell = ValueParameter(call, n);
    if (!cell || !IsTextCell(*cell)) return std::nullopt;
    Bytes text = TextBytesOf(*cell);
    // A 'TEXT' resource is the bare characters, without a length and without a limit here.
    if (command == kWriteTextResourceCommand) return text;
    Str255 string;
    string[0] = static_cast<uint8_t>(std::min<size_t>(text.size(), kStringListItemMax));
    if (string[0] > 0) std::memcpy(string + 1, text.data(), string[0]);
    // The plain cut above may have split a two-byte character at the end; this can shorten the
    // string again, which is why the length byte is read afresh for the copy below.
    TruncatePStringSafely(string, kStringListItemMax);
    // The length byte is part of the data: "Hi" is written as 2, H, i.
    return Bytes(string, string + 1 + string[0]);
}

// Writes the bytes into the selected file; alert 112 on an error, OK 1 once written.
void WriteSelected(const CommandCall* call, int16_t refParameter, ResType type, int16_t id,
                   const Bytes& bytes) {
    // The selection makes the target file current, which WriteResourceBytes depends on. Without a
    // valid file reference that is the file RestoreCurrentResFile settles on.
    const CommandResFile selected = SelectCommandResFile(call, refParameter);
    const OSErr err = WriteResourceBytes(type, id, bytes);
    if (err != noErr)
        AlertOS(kWriteResourceAlert, err);
    else
        SetCommandOK(1);
    EndCommandResFile(selected);
}

void StoreString(const CommandCall* call, const Bytes& bytes) {
    if (call->result)
        StoreTextResult(*call->result, bytes.data(), static_cast<int32_t>(bytes.size()));
}

// The picture value of parameter 1: its handle, null without one.
Handle PictureParameter(const CommandCall* call) {
    ValueCell cell{};
    return GetParamPictureOrBlob(ParametersOf(call), 1, K::kPicture, &cell);
}

// The icon's mask, then its pixels, recorded into a picture of the pixel map's bounds in an
// offscreen world of its own: the mask clears its bits (bit-clear), the pixels are or-ed in,
// a 1-bit icon in the colours of its table's first two entries, a deeper one in black on white.
// The parts lie in the icon's own blocks, which the icon's reader checked against the resource.
PicHandle RecordIconPicture(CIconHandle icon) {
    CIcon head;
    // Only the fixed header is copied; the mask's bits follow it in the icon's block and the
    // pixels lie in a handle of their own.
    std::memcpy(&head, *icon, kCIconHeaderSize);
    const Rect bounds = head.iconPMap.bounds;
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr || !world) return nullptr;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    // The caller's port and device are noted before the switch to the offscreen world and put back
    // before that world is disposed, so that the current port never refers to a disposed one.
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    Handle pixels = head.iconData.get();
    const SignedByte iconState = HGetState(reinterpret_cast<Handle>(icon));
    const SignedByte pixelState = HGetState(pixels);
    // The base addresses set below are plain pointers into these two blocks. Both have to stay
    // locked until the drawing is over, because recording a picture allocates memory and could
    // move them.
    HLock(reinterpret_cast<Handle>(icon));
    HLock(pixels);
    BitMap mask = head.iconMask;
    mask.baseAddr = reinterpret_cast<Ptr>(*icon) + kCIconHeaderSize;
    PixMap map = head.iconPMap;
    map.baseAddr = *pixels;
    RGBColor back = {0xFFFF, 0xFFFF, 0xFFFF}, fore = {0, 0, 0};
    CTabHandle table = head.iconPMap.pmTable.get();
    // ctSize is the number of entries less one, so 1 means that both colours exist. Entry 0
    // becomes the background and entry 1 the foreground.
    if (map.pixelSize == 1 && table && (*table)->ctSize >= 1) {
        back = (*table)->ctTable[0].rgb;
        fore = (*table)->ctTable[1].rgb;
    }
    // Set before recording starts, so that the picture is clipped to the icon's frame and not to a
    // larger region.
    ClipRect(&bounds);
    PicHandle picture = OpenPicture(&bounds);
    if (picture) {
        // The colours are set after OpenPicture so that they are recorded along with the two
        // copies.
        RGBForeColor(&fore);
        RGBBackColor(&back);
        const BitMap* port = GetPortBitMapForCopyBits(world);
        // The order counts: the mask first clears the icon's shape in the destination, then the
        // pixels are added into the cleared area. The other way round the mask would wipe out the
        // pixels.
        CopyBits(&mask, port, &bounds, &bounds, srcBic, nullptr);
        CopyBits(reinterpret_cast<const BitMap*>(&map), port, &bounds, &bounds, srcOr, nullptr);
        ClosePicture();
    }
    HSetState(pixels, pixelState);
    HSetState(reinterpret_cast<Handle>(icon), iconState);
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    return picture;
}

} // namespace

void PictureFromIconCommand(CommandCall* call) {
    SetCommandOK(0);
    const auto id = static_cast<int16_t>(NumberParameter(call, 1, 0));
    const CommandResFile selected = SelectCommandResFile(call, 3);
    Handle resource = SelectedResource(selected, kColorIconType, id);
    Bytes bytes;
    const bool copied = resource && CopyResource(resource, &bytes);
    // The icon is built from the copied bytes, so the resource can go now. Further down the handle
    // is only compared with null, never read through.
    if (resource) ReleaseResource(resource);
    CIconHandle icon = nullptr;
    // An icon whose parts pass the resource draws nothing.
    OSErr err = copied ? KzCIconFromImage(bytes.data(), static_cast<Size>(bytes.size()), &icon)
                       : (resource ? OSErr(memFullErr) : OSErr(resNotFound));
    Handle picture = nullptr;
    if (err == noErr && icon) {
        picture = reinterpret_cast<Handle>(RecordIconPicture(icon));
        DisposeCIcon(icon);
        if (picture) {
            const Size size = GetHandleSize(picture);
            // A recorded picture has no trailer, so the block grows by one and the new bytes are
            // zeroed. If it cannot grow, the picture is disposed and the failure reported as lack
            // of memory.
            SetHandleSize(picture, size + kPictureValueTrailer);
            if (MemError() == noErr) {
                std::memset(*picture + size, 0, kPictureValueTrailer);
            } else {
                DisposeHandle(picture);
                picture = nullptr;
            }
        }
        if (!picture) err = memFullErr;
    }
    // Only lack of memory shows an alert. A missing icon, or one that cannot be built from its
    // data, just leaves OK at 0.
    if (picture)
        StoreBlock(call, 2, picture, K::kPicture);
    else if (err == memFullErr)
        AlertOS(kReadPictureResourceAlert, err);
    EndCommandResFile(selected);
    StoreCommandOK();
}

void DeleteResourceCommand(CommandCall* call) {
    SetCommandOK(0);
    const ResourceAddress address = AddressOf(call);
    // The id is read again in full width: cut to 16 bits, 65664 would become 128 and delete a
    // different resource. A missing id gives INT32_MIN, which fails the range test, so nothing is
    // deleted.
    const int32_t id = NumberParameter(call, 2, INT32_MIN);
    if (address.type && id >= INT16_MIN && id <= INT16_MAX) {
        const CommandResFile selected = SelectCommandResFile(call, address.refParameter);
        // The data is not needed for a removal, so it is not loaded. Loading is switched on again
        // straight after the look-up because the setting holds for the whole Resource Manager.
        SetResLoad(false);
        Handle resource = SelectedResource(selected, *address.type, static_cast<int16_t>(id));
        SetResLoad(true);
        if (resource) {
            RemoveResource(resource);
            const OSErr err = ResError();
            if (err != noErr) {
                // The removal failed, so the block is still a resource and must not be disposed.
                AlertOS(kRemoveResourceAlert, err);
            } else {
                // Removed, the block is no resource any more and is the command's.
                DisposeHandle(resource);
                SetCommandOK(1);
            }
        }
        EndCommandResFile(selected);
    }
    StoreCommandOK();
}

void ReadResourceCommand(CommandCall* call) {
    SetCommandOK(0);
    const ResourceAddress address = AddressOf(call);
    const int16_t command = call->commandNumber;
    const CommandResFile selected = SelectCommandResFile(call, address.refParameter);
    Handle resource =
        address.type ? SelectedResource(selected, *address.type, address.id) : nullptr;
    Bytes bytes;
    const bool copied = resource && CopyResource(resource, &bytes);
    if (command == kReadPictureResourceCommand || command == kReadResourceDataCommand) {
        const bool picture = command == kReadPictureResourceCommand;
        Handle block = copied ? NewBlockOf(bytes, picture ? kPictureValueTrailer : 0) : nullptr;
        // The alert is for a resource that exists but could not be copied. When there is no such
        // resource, no alert appears, the parameter is left alone and OK stays 0.
        if (resource && !block)
            AlertOS(picture ? kReadPictureResourceAlert : kReadResourceDataAlert, memFullErr);
        else if (block)
            StoreBlock(call, address.dataParameter, block, picture ? K::kPicture : K::kBlob);
    } else if (command == kReadTextResourceCommand) {
        Handle text = copied ? NewBlockOf(bytes, 0) : nullptr;
        // Without a copy a null handle is passed on, and OK stays 0. The block is disposed here
        // after the store, unlike the picture and BLOB blocks, which are handed to StoreBlock.
        StoreTextInResultCell(ParametersOf(call), text);
        if (text) DisposeHandle(text);
        if (copied) SetCommandOK(1);
    } else {
        // The string's length byte, held to the bytes the resource has.
        Bytes string;
        // With a length byte of 5 in a resource of 4 bytes, the end is min(6, 4) = 4 and the
        // answer is the 3 characters present. An empty resource gives an empty string with OK 1.
        if (!bytes.empty())
            string.assign(bytes.begin() + 1,
                          bytes.begin() + long(std::min<size_t>(bytes[0] + 1u, bytes.size())));
        StoreString(call, string);
        if (copied) SetCommandOK(1);
    }
    EndCommandResFile(selected);
    StoreCommandOK();
}

void WriteResourceCommand(CommandCall* call) {
    SetCommandOK(0);
    const ResourceAddress address = AddressOf(call);
    const std::optional<Bytes> data =
        address.type ? DataToWrite(call, address.dataParameter) : std::nullopt;
    // With no usable type or data nothing is selected or written: no alert appears and OK stays 0.
    if (data) WriteSelected(call, address.refParameter, *address.type, address.id, *data);
    StoreCommandOK();
}

void StringListItemCommand(CommandCall* call) {
    SetCommandOK(0);
    const bool languageWord = call->commandNumber == kLanguageWordCommand;
    const int16_t list =
        languageWord ? kLanguageWordList : static_cast<int16_t>(NumberParameter(call, 1, 0));
    // The language word command has a fixed list, so its item number is parameter 1 instead of 2.
    const int32_t item = NumberParameter(call, languageWord ? 1 : 2, 0);
    // The language's word list is read from the current chain as it stands.
    const CommandResFile selected =
        languageWord ? CommandResFile{CurResFile(), false} : SelectCommandResFile(call, 3);
    Handle resource = SelectedResource(selected, kStringListType, list);
    Bytes bytes;
    std::vector<Bytes> strings;
    if (resource && CopyResource(resource, &bytes)) strings = StringsOfList(bytes);
    // Holds the count the list states for itself, next to the strings that were really found in
    // it. An item has to lie within both; for a block of fewer than two bytes the count is 0.
    const int32_t count = bytes.size() >= 2 ? int16_t(uint16_t(bytes[0] << 8 | bytes[1])) : 0;
    // The test for 1 or more comes before the conversion to size_t, where a negative item would
    // become a huge index.
    if (item >= 1 && item <= count && size_t(item) <= strings.size()) {
        StoreString(call, strings[size_t(item) - 1]);
        SetCommandOK(1);
    } else {
        StoreString(call, {});
    }
    EndCommandResFile(selected);
    StoreCommandOK();
}

void ReadStringListCommand(CommandCall* call) {
    SetCommandOK(0);
    const auto list = static_cast<int16_t>(NumberParameter(call, 1, 0));
    const CommandResFile selected = SelectCommandResFile(call, 3);
    Handle resource = SelectedResource(selected, kStringListType, list);
    Bytes bytes;
    if (resource && CopyResource(resource, &bytes)) {
        const std::vector<Bytes> strings = StringsOfList(bytes);
        // Cleared so that the resize result read two lines below belongs to this command.
        gLastError = noErr;
        ResizeTextArrayResult(ParametersOf(call), 2, 0);
        bool filled = gLastError == noErr;
        for (const Bytes& s : strings) {
            if (!filled) break;
            Str255 text;
            // Fits in the length byte because StringsOfList took each string's length from a
            // single byte.
            text[0] = static_cast<uint8_t>(s.size());
            if (!s.empty()) std::memcpy(text + 1, s.data(), s.size());
            filled = AppendTextArrayResult(text);
        }
        if (!filled && gLastError == memFullErr) AlertOS(kResourceArrayAlert, memFullErr);
        // OK tells that the list was found and copied; it is 1 even when the array could not take
        // all the strings.
        SetCommandOK(1);
    }
    EndCommandResFile(selected);
    StoreCommandOK();
}

void WriteStringListCommand(CommandCall* call) {
    SetCommandOK(0);
    // The array is read from SecondParameterCell only after GetParamVariable has accepted
    // parameter 1. Anything but a text or string array writes nothing and leaves OK at 0.
    if (GetParamVariable(ParametersOf(call), 1)) {
        const ValueCell& array = SecondParameterCell();
        if (array.fType == K::kArrayText || array.fType == K::kArrayString) {
            // Elements past the limit are not written. An empty array still writes a list, made of
            // the two count bytes alone.
            const int32_t count = std::clamp<int32_t>(GetArraySize(array), 0, kStringListMax);
            // The count goes in big-endian, as StringsOfList reads it: 300 would be the bytes 1
            // and 44.
            Bytes list = {uint8_t(count >> 8), uint8_t(count)};
            for (int32_t i = 1; i <= count; ++i) {
                // At most 255 bytes, never cutting a two-byte character.
                Str255 text = {0};
                GetTextArrayElement(array, i, text, kStringListItemMax);
                // The length byte is copied together with the characters, so an empty element
                // takes up one zero byte and keeps its position.
                list.insert(list.end(), text, text + 1 + text[0]);
            }
            WriteSelected(call, 3, kStringListType,
                          static_cast<int16_t>(NumberParameter(call, 2, 0)), list);
        }
    }
    StoreCommandOK();
}

void ResourceInfoCommand(CommandCall* call) {
    SetCommandOK(0);
    const ResourceAddress address = AddressOf(call);
    const bool name = call->commandNumber == kResourceNameCommand;
    const CommandResFile selected = SelectCommandResFile(call, address.refParameter);
    Handle resource =
        address.type ? SelectedResource(selected, *address.type, address.id) : nullptr;
    Str255 text = {0};
    int32_t attributes = 0;
    if (resource) {
        short id = 0;
        ResType type = 0;
        // Both answers are gathered by one look-up and the command number picks between them
        // below. Without a resource they stay an empty name or 0, and OK stays 0.
        GetResInfo(resource, &id, &type, text);
        attributes = GetResAttrs(resource);
        SetCommandOK(1);
    }
    if (name)
        StoreString(call, Bytes(text + 1, text + 1 + text[0]));
    else if (call->result)
        StoreLongResult(*call->result, attributes);
    EndCommandResFile(selected);
    StoreCommandOK();
}

void ChangeResourceInfoCommand(CommandCall* call) {
    SetCommandOK(0);
    const ResourceAddress address = AddressOf(call);
    const CommandResFile selected = SelectCommandResFile(call, address.refParameter);
    Handle resource =
        address.type ? SelectedResource(selected, *address.type, address.id) : nullptr;
    if (resource) {
        if (call->commandNumber == kRenameResourceCommand) {
            Str255 name = {0};
            if (const ValueCell* cell = ValueParameter(call, address.dataParameter)) {
                const Bytes text = TextBytesOf(*cell);
                // The length byte can hold no more than 255, so longer names are cut. A missing
                // parameter leaves the name empty, and the resource is renamed to that.
                name[0] = static_cast<uint8_t>(std::min<size_t>(text.size(), 255));
                if (name[0] > 0) std::memcpy(name + 1, text.data(), name[0]);
            }
            // SetResInfo sets the id along with the name, so the id the resource was found by is
            // passed again to keep it.
            SetResInfo(resource, address.id, name);
        } else {
            SetResAttrs(resource,
                        static_cast<int16_t>(NumberParameter(call, address.dataParameter, 0)));
        }
        OSErr err = ResError();
        // Each step runs only if the one before it succeeded. The new name or attributes exist in
        // memory only until the resource is marked as changed and written, and the first error is
        // the one shown.
        if (err == noErr) {
            ChangedResource(resource);
            err = ResError();
        }
        if (err == noErr) {
            WriteResource(resource);
            err = ResError();
        }
        if (err != noErr)
            AlertOS(kWriteResourceAlert, err);
        else
            SetCommandOK(1);
    }
    EndCommandResFile(selected);
    StoreCommandOK();
}

void PictureSizeCommand(CommandCall* call) {
    Handle picture = PictureParameter(call);
    // The size is that of the whole value, its trailer included; without a picture the answer is
    // 0.
    if (call->result)
        StoreLongResult(*call->result, picture ? static_cast<int32_t>(GetHandleSize(picture)) : 0);
}

void PicturePropertiesCommand(CommandCall* call) {
    Handle picture = PictureParameter(call);
    int32_t values[5] = {0, 0, 0, 0, 0};
    const Size size = picture ? GetHandleSize(picture) : 0;
    // The frame follows the size word (both big-endian, as the picture's data is), the trailer
    // (in the host's order) ends the value: both read inside the block only.
    if (size >= kPictureValueMinimum) {
        const auto* data = reinterpret_cast<const uint8_t*>(*picture);
        // Numbers 0 to 3 are top, left, bottom and right, two bytes each from offset 2. A frame of
        // 10, 20, 110, 220 gives the width 220 - 20 = 200 and the height 110 - 10 = 100. The
        // differences are taken as int, so they cannot overflow 16 bits.
        auto frame = [data](int n) {
            return int16_t(uint16_t(data[2 + 2 * n] << 8 | data[3 + 2 * n]));
        };
        PictureTrailer trailer;
        // Copied out instead of read in place, because a picture's length need not leave the
        // trailer aligned.
        std::memcpy(&trailer, *picture + size - kPictureValueTrailer, sizeof trailer);
        values[0] = frame(3) - frame(1);
        values[1] = frame(2) - frame(0);
        values[2] = trailer.fVertical;
        values[3] = trailer.fHorizontal;
        values[4] = trailer.fMode;
    }
    const CommandParameters parameters = ParametersOf(call);
    // Parameters 2 to 6 receive values 0 to 4: width, height, vertical, horizontal and mode. Those
    // the call leaves out are skipped, and the others keep their positions.
    for (int16_t n = 2; n <= 6; ++n)
        if (HasParameter(call, n)) SetParamLong(parameters, n, values[n - 2]);
}
