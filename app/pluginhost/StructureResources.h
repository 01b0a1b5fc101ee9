// The host's resource services on the open structure, for the framework's design resource file:
// the handlers of the resource requests 311, 312, 313, 317, 318, 319, 324 and 325 run directly
// (the error cleared first), taking also the entries that plug-in requests skip. Any other
// selector answers -1.
#pragma once

#include <cstdint>

#include "KzPluginTypes.h"

void ServeStructureResourceRequest(int32_t selector, EngineBlock& block);
