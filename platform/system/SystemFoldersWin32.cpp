/*
 * Finds the Windows folders the plug-in needs through the shell's known-folder lookup: the data
 * folder (ProgramData, unless OMBREX_TEST_DATA_FOLDER holds an absolute path) and the MTS-ESP
 * library's path under the common Program Files folder.
 */
#include "platform/system/SystemFolders.h"

#include <cstdlib>

#include <windows.h>
#include <shlobj.h>

namespace vl::system
{
namespace
{
juce::File knownFolder (REFKNOWNFOLDERID which)
{
    wchar_t* path = nullptr;
    juce::File folder;

    if (SUCCEEDED (::SHGetKnownFolderPath (which, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr)
        folder = juce::File (juce::String (path));

    ::CoTaskMemFree (path);
    return folder;
}
} // namespace

juce::File dataFolder()
{
    if (const auto* test = ::_wgetenv (L"OMBREX_TEST_DATA_FOLDER"); test != nullptr && *test != 0)
        if (const juce::String path (test); juce::File::isAbsolutePath (path))
            return juce::File (path);

    return knownFolder (FOLDERID_ProgramData);
}

juce::String tuningMasterLibrary()
{
    const auto common = knownFolder (FOLDERID_ProgramFilesCommon);
    // A failed lookup gives the empty File, so return an empty path rather than one relative to
    // nowhere.
    if (common == juce::File())
        return {};

    return common.getChildFile ("MTS-ESP").getChildFile ("LIBMTS.dll").getFullPathName();
}
} // namespace vl::system
