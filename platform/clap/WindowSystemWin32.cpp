#include "platform/clap/WindowManagerAtoms.h"
#include "platform/clap/XErrorFilter.h"

// Windows has no X server: no atoms to make before the framework's first window, and no X
// errors to keep.
namespace vl::clap
{
WindowManagerAtoms::WindowManagerAtoms() = default;
WindowManagerAtoms::~WindowManagerAtoms() = default;

bool XErrorFilter::keepOwnErrors() { return false; }
int XErrorFilter::errorsKept() { return 0; }
} // namespace vl::clap
