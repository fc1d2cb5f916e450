/*
 * Builds preset-library ValueTree nodes and reads their type numbers back from their identifiers.
 */
#include "presets/library/LibraryNodes.h"

namespace vl
{
const juce::Identifier libraryNodeTypes[5] { "Root", "Folder", "Preset", "Sample", "Favorites" };

namespace libraryNodeProperty
{
const juce::Identifier name ("name");
const juce::Identifier path ("path");
const juce::Identifier index ("index");
} // namespace libraryNodeProperty

juce::ValueTree makeNode (const juce::String& name, const juce::String& path, int type, int index)
{
    jassert (juce::isPositiveAndBelow (type, 5));

    // The assertion only fires in debug builds; elsewhere an out-of-range type is clamped, so 7
    // gives "Favorites" and -1 gives "Root".
    juce::ValueTree node (libraryNodeTypes[juce::jlimit (0, 4, type)]);
    node.setProperty (libraryNodeProperty::name, name, nullptr);
    node.setProperty (libraryNodeProperty::path, path, nullptr);
    node.setProperty (libraryNodeProperty::index, index, nullptr);
    return node;
}

juce::ValueTree makeFavoritesNode()
{
    // No "index" property is set here, unlike nodes made by makeNode.
    juce::ValueTree node (libraryNodeTypes[favoritesNodeType]);
    node.setProperty (libraryNodeProperty::name, "Favorites", nullptr);
    node.setProperty (libraryNodeProperty::path, juce::String(), nullptr);
    return node;
}

int nodeTypeOf (const juce::ValueTree& node)
{
    // Scans the five type identifiers in order and returns the first one that matches.
    for (int type = 0; type < 5; ++type)
        if (node.hasType (libraryNodeTypes[type]))
            return type;

    return -1;
}
} // namespace vl
