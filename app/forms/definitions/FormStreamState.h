// What the form objects read and write their own chunks with, below the form definition stream
// (FormStream.h) that makes them: the stream's constants, the form's properties, the
// object-name counters, the 'FONT' and 'DRAW' chunks written when the state changes, the
// chunks' text fields and the reading state every object chunk is read in.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "forms/definitions/FormChunks.h"

class LayoutObject;
class LayoutObjectOwner;
class GroupObject;
class FormReadSink;
class VString;

constexpr int16_t kStreamVersion = 3;
// An object that could not be made or converted.
constexpr int32_t kObjectNotMade = -36;
constexpr int32_t kNameCounterCount = 21;
constexpr int32_t kNameCountersSize = kNameCounterCount * 4;
constexpr int32_t kLayerNameLength = 31;
constexpr int32_t kFormLayerCount = 10;
constexpr int32_t kExtrasBlockSize = 326;
// The layer names: a format with one integer.
constexpr int16_t kLayerNameList = 374;
constexpr int16_t kLayerNameItem = 88;
// 'FONT' of a new form.
constexpr int16_t kDefaultFormFont = 3;
constexpr int16_t kDefaultFormFontSize = 9;
// The sizes of a form whose 'FLAG' ends after field 2.
constexpr int16_t kRuntimeDefaultMinimum = -5;
constexpr int16_t kUnboundedSize = 0x7FFF;

struct FormProperties {
    FormEventMask eventMask = {{0, 0}};
    int16_t minimumWidth = 0, maximumWidth = 0, minimumHeight = 0, maximumHeight = 0;
    int16_t horizontalSize = 0, verticalSize = 0;
    uint8_t customEntryOrder = 0;
    uint8_t sizeOption = 0;
    uint8_t fixedWidth = 0;
    uint8_t fixedHeight = 0;
    uint8_t automaticSize = 0;
    Str31 sizeReferenceName = {0};
    Str31 formObjectName = {0};
    int32_t look = 0;
    int32_t formStamp = 0;
    int16_t editorValueB = 0, editorValueA = 0;
    int16_t editorValueC[4] = {0, 0, -1, -1};
    int16_t inheritedTable = 0;
    Str31 inheritedFormName = {0};
    Str31 layerNames[kFormLayerCount] = {};
    uint8_t currentLayer = 0;
    uint8_t layerFlag2[kFormLayerCount] = {};
    uint8_t layerFlag1[kFormLayerCount] = {};
    uint8_t optionByte = 0;

    // Every layer flag 1, current layer 0, the layer names from their format.
    FormProperties();
};

// The process-wide object-name counters (for writers given none) and the default variable
// name's running number.
int32_t* ProcessNameCounters();
int32_t NextDefaultVariableNumber();
// Between tests: counters 0, the running number and the name text read again.
void ResetLayoutObjectNames();
// The text the default variable names begin with (read once).
void DefaultVariableNameBase(uint8_t* out);
void RegisterLayoutObjectNamesState();

// 'FONT' when forced or when the state differs (style sheet, face or justification, or with no
// style sheet the font or size); it becomes current. The line height comes from the style
// sheet, or stays the current one without.
int32_t WriteFontChunk(bool force, int16_t font, int16_t size, int16_t face, int16_t justification,
                       int16_t styleSheet, FormWriter* writer);
// 'DRAW' when forced or when any state byte differs; it becomes current.
int32_t WriteDrawChunk(bool force, const DrawState& state, FormWriter* writer);

// A text field: int32 length L, then for L > 0 L + 1 UTF-16 units (the characters and a 0).
// Strings are Mac characters here, converted from and to UTF-16.
int32_t WriteChunkUniString(IffContext* writer, const VString& string);
// The string is emptied, then set from the L characters; a length the chunk cannot hold gives
// -8 before anything is allocated or read.
int32_t ReadChunkUniString(IffContext* reader, VString* string);

struct FormReadState {
    // Runtime readers default a 'FLAG' that ends after field 2 to -5 / 0x7FFF, design ones to
    // 0 / 0x7FFF.
    bool runtime = false;
    bool swapped = false;
    int16_t version = 0;
    DrawState draw;
    FontState font;
    Handle pendingExtras = nullptr; // owned
    FormProperties properties;
    int32_t nameCounters[kNameCounterCount] = {};
    bool havePages = false;
    LayoutObject* lastObject = nullptr;  // while the sink keeps objects
    GroupObject* lastGroup = nullptr;    // of the current level, for its FORM 'OBJG'
    GroupObject* currentGroup = nullptr; // whose members are being read
    // The FORM groups open around the chunk being read.
    int32_t groupDepth = 0;
    // The number of tables of the database, -1 when the reader does not know it.
    int32_t tableCount = -1;
    LayoutObjectOwner* owner = nullptr;
    FormReadSink* sink = nullptr;

    FormReadState() = default;
    FormReadState(const FormReadState&) = delete;
    FormReadState& operator=(const FormReadState&) = delete;
    ~FormReadState();
    // Hands the pending extras block over (none when there is none).
    Handle TakePendingExtras();
};
