#include "platform/clap/EditorEmbedding.h"
#include "platform/clap/WindowManagerAtoms.h"
#include "platform/clap/XErrorFilter.h"

// Windows has no X server: no atoms to make before the framework's first window, and no X
// errors to keep. The editor's Win32 embedding is not offered yet.
namespace vl::clap
{
const char* EditorEmbedding::windowApi() { return nullptr; }

WindowManagerAtoms::WindowManagerAtoms() = default;
WindowManagerAtoms::~WindowManagerAtoms() = default;

bool XErrorFilter::keepOwnErrors() { return false; }
int XErrorFilter::errorsKept() { return 0; }
} // namespace vl::clap
