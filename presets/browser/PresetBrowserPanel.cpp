/*
 * Supplies the default file system: one real PresetFileSystem shared by every call.
 */
#include "presets/browser/PresetBrowserPanel.h"

namespace vl
{
PresetFileSystem& PresetBrowserPanel::getFileSystem()
{
    static PresetFileSystem realFileSystem;
    return realFileSystem;
}
} // namespace vl
