/*
 * Loads a library with LoadLibraryW from the wide path and frees it with the object;
 * keepThisLibraryLoaded pins the module that holds this code.
 */
#include "platform/system/SharedLibrary.h"

#include <windows.h>

namespace vl::system
{
SharedLibrary::SharedLibrary (const juce::String& path)
    : handle (path.isEmpty() ? nullptr : ::LoadLibraryW (path.toWideCharPointer()))
{
}

SharedLibrary::~SharedLibrary()
{
    if (handle != nullptr)
        ::FreeLibrary (static_cast<HMODULE> (handle));
}

void* SharedLibrary::find (const char* name) const
{
    return handle != nullptr ? reinterpret_cast<void*> (::GetProcAddress (static_cast<HMODULE> (handle), name)) : nullptr;
}

void keepThisLibraryLoaded()
{
    // FROM_ADDRESS finds the module containing this function, and PIN keeps it loaded until the
    // process ends whatever FreeLibrary calls follow; a failure is ignored.
    HMODULE self = nullptr;
    ::GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                          reinterpret_cast<LPCWSTR> (&keepThisLibraryLoaded), &self);
}
} // namespace vl::system
