// The user and local domains of the special folders moved into a test's own folder, so that the
// preferences, application data and documents that the code under test finds or writes there
// stay inside the test's temporary folder and nothing of the machine's own folders is read.
#pragma once

#include <string>

namespace kztest {

// root/home becomes the user domain's root and root/local the local one; both are made.
void UsePrivateDomains(const std::string& root);
// Both domains back at their defaults ($HOME, KZ_LOCAL_DOMAIN).
void UseDefaultDomains();

} // namespace kztest
