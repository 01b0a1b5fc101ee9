// The host's callback dispatcher: the one function through which plug-ins and the framework
// ask the host for services.
#pragma once

#include <cstdint>

#include "KzPluginTypes.h"

// A record handed to the language services by address, that is not a live block of the
// memory manager large enough for it.
constexpr int16_t kErrBadRecordAddress = -50;
// The service of selector 595 could not give the tables.
constexpr int16_t kErrNoConverterTables = 1;

// A negative selector is served like its absolute value and marks the block's real as
// native; every answer, the error included, is left in the block.
void DispatchExternCall(int32_t selector, EngineBlock* block);
