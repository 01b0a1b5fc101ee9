// Resets of the scrap, the drags, code loading and Navigation state. Internal to the stand-in
// layer.
#pragma once

namespace kzplat::scrap {
void Reset();
}
namespace kzplat::drag {
void Reset();
}
namespace kzplat::nav {
void Reset();
}
