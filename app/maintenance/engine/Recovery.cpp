/*
 * Defines the recovery entry point with an empty body: a call changes nothing.
 */
#include "maintenance/engine/Recovery.h"

void RecoverDataByScan(DataFileContext&, Handle) {}
