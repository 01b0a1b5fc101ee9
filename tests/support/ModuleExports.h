// The symbols a loadable module exports, as nm reads its dynamic table.
#pragma once

#include <string>
#include <vector>

namespace kztest {

// The names of the defined text, data and other code symbols, in nm's order; a run of nm that
// fails is a test failure and answers none.
std::vector<std::string> ExportedNames(const std::string& module);

} // namespace kztest
