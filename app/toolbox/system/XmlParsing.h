// What every XML reader of the toolbox shares: the parser library's start, and the settings
// that keep a document from reaching outside itself.
#pragma once

#include <xercesc/dom/DOMConfiguration.hpp>

// Starts the parser library once for the process; false when it cannot start.
bool EnsureXmlParser();

// Namespaces on; external DTDs, schemas and entities resolve to nothing, so a document never
// makes the parser read another file or address.
void ConfigureClosedParser(xercesc::DOMConfiguration* config);
