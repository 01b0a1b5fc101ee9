// Index page access: what the address tables ask of it. Only the disposal of a page stands yet.
#pragma once

#include <kzmac/MacTypes.h>

// Frees the cache block of an index page.
void DisposeIndexPage(Handle page);
