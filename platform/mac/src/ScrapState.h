// Resets of the scrap, code loading and Navigation state. Internal to the stand-in layer.
#pragma once

namespace kzplat::scrap {
void Reset();
}
namespace kzplat::nav {
void Reset();
}
