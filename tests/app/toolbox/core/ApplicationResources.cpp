/*
 * Records the current resource file before the constructor body opens another, so the destructor
 * can restore it.
 */
#include "ApplicationResources.h"

#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

namespace kztest {

ApplicationResourcesInChain::ApplicationResourcesInChain() : fPrevious(CurResFile()) {
    fFile = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
    EXPECT_GT(fFile, 0) << "the application's resource file " << KZ_APP_RESOURCES;
}

ApplicationResourcesInChain::~ApplicationResourcesInChain() {
    // EXPECT_GT doesn't stop a failed open, so fFile may be invalid here.
    if (fFile > 0) CloseResFile(fFile);
    UseResFile(fPrevious);
}

} // namespace kztest
