#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vl
{
/** The nodes of the preset library tree: a juce::ValueTree per shown folder and preset file,
    typed by one of five identifiers and carrying "name", "path" and "index". */

/** Node type numbers, the indexes of libraryNodeTypes. */
enum LibraryNodeType
{
    rootNodeType = 0,       ///< the presets folder itself
    folderNodeType = 1,     ///< a folder below it
    presetNodeType = 2,     ///< a preset file
    sampleNodeType = 3,     ///< a preset file whose document marks it as a sample preset
    favoritesNodeType = 4   ///< the favourites node
};

/** "Root", "Folder", "Preset", "Sample", "Favorites", by type number. */
extern const juce::Identifier libraryNodeTypes[5];

namespace libraryNodeProperty
{
extern const juce::Identifier name;    ///< shown name
extern const juce::Identifier path;    ///< full path; empty for the root and the favourites node
extern const juce::Identifier index;   ///< position in the flat preset list, -1 for none
} // namespace libraryNodeProperty

/** A node of the given type number (0-4) with "name", "path" and "index" set, in that order. */
juce::ValueTree makeNode (const juce::String& name, const juce::String& path, int type, int index);

/** The favourites node: "name" "Favorites", an empty "path" and no "index". */
juce::ValueTree makeFavoritesNode();

/** The type number of a node, or -1 for a tree that is not a library node. */
int nodeTypeOf (const juce::ValueTree& node);
} // namespace vl
