/*
 * Loads a library with dlopen and closes it with the object; keepThisLibraryLoaded pins the
 * library that holds this code.
 */
#include "platform/system/SharedLibrary.h"

#include <dlfcn.h>

namespace vl::system
{
SharedLibrary::SharedLibrary (const juce::String& path)
    : handle (path.isEmpty() ? nullptr : ::dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL))
{
}

SharedLibrary::~SharedLibrary()
{
    if (handle != nullptr)
        ::dlclose (handle);
}

void* SharedLibrary::find (const char* name) const
{
    return handle != nullptr ? ::dlsym (handle, name) : nullptr;
}

void keepThisLibraryLoaded()
{
    Dl_info info {};

    // dladdr names the file holding this function; RTLD_NOLOAD reopens it only if it is already
    // loaded, and RTLD_NODELETE keeps it mapped past any dlclose.
    if (::dladdr (reinterpret_cast<const void*> (&keepThisLibraryLoaded), &info) != 0 && info.dli_fname != nullptr)
        ::dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace vl::system
