// Loads and stores of stored fields for the application's libraries: integers of every width
// in both byte orders and the host's, IEEE and 10-byte extended reals, bounds-checked readers
// and writers for untrusted bytes, and appenders. The definitions are the platform layer's
// (<kzmac/StoredFields.h>): it is the lowest layer and reads stored layouts itself, so the one
// set lives there and every layer above includes it through this header.
#pragma once

#include <kzmac/StoredFields.h>
