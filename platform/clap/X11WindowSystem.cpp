#include "platform/clap/EditorEmbedding.h"

#include "platform/clap/abi/GuiExtension.h"

namespace vl::clap
{
const char* EditorEmbedding::windowApi() { return CLAP_WINDOW_API_X11; }
} // namespace vl::clap
