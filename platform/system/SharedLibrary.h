#pragma once

#include <juce_core/juce_core.h>

namespace vl::system
{
/** A shared library loaded at run time (dlopen, LoadLibraryW), its symbols resolved at once
    and kept to itself; unloaded with the object. */
class SharedLibrary
{
public:
    explicit SharedLibrary (const juce::String& path);
    ~SharedLibrary();

    SharedLibrary (const SharedLibrary&) = delete;
    SharedLibrary& operator= (const SharedLibrary&) = delete;

    bool isLoaded() const noexcept { return handle != nullptr; }

    /** The address of an exported function, or null. */
    void* find (const char* name) const;

private:
    void* handle = nullptr;
};

/** Keeps the library this code is in loaded until the process ends, whatever the host
    unloads: for a thread of ours that may still be running when the last instance goes. */
void keepThisLibraryLoaded();
} // namespace vl::system
