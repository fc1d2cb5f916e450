#include "platform/clap/EditorEmbedding.h"

namespace vl::clap
{
const char* EditorEmbedding::windowApi() { return CLAP_WINDOW_API_X11; }

uintptr_t EditorEmbedding::nativeHandleOf (const clap_window_t& window) { return window.x11; }

// The X11 peers flush their own repaints.
std::unique_ptr<EditorEmbedding::RepaintPump> EditorEmbedding::makeRepaintPump() { return nullptr; }
} // namespace vl::clap
