#pragma once

#include "platform/system/SystemFiles.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace vl
{
/** A hidden folder that work is staged in before it is moved into place (an extraction's
    ".unpacking", an import's ".importing"): made afresh under a free name, "stem", then
    "stem(2)", "stem(3)", ..., and locked for the object's lifetime, so that no cleaner takes
    it for a leftover (see Leftovers.h) while it is in use, and a crashed process's folder is
    taken for one. The folder stays locked when it is moved: it can be renamed into place while
    the object lives. The object never removes the folder itself. */
class StagingFolder
{
public:
    /** Makes the folder inside `parent`, skipping names for which `isTaken` is true. No
        folder (isValid false) when `parent` is not a folder that can be written. */
    StagingFolder (const juce::File& parent, const juce::String& stem,
                   const std::function<bool (const juce::String& name)>& isTaken = {});
    ~StagingFolder();

    StagingFolder (const StagingFolder&) = delete;
    StagingFolder& operator= (const StagingFolder&) = delete;

    bool isValid() const noexcept { return lock.isOpen(); }

    /** The folder as it was made; an empty File when none was. */
    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;
    system::OpenFile lock;
};
} // namespace vl
