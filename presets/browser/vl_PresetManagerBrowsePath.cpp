// The browse path (which folders are open) and the reveal of the current preset.
#include "presets/browser/vl_PresetManager.h"

// Builds the list from each column in order, under the column lock. A column adds its selected
// row's name only when that row is a Folder or the Favorites row. A selected preset, or no
// selection at all, gives an empty name and adds nothing. Example: root column on "Bass" and
// second column on a preset gives {"Bass"}.
juce::StringArray vl_PresetManager::getBrowsePath() const
{
    juce::StringArray browsePath;
    const juce::ScopedLock lock (columnLock);

    for (const auto* column : columns)
        if (const auto name = column->getSelectedRowName(); name.isNotEmpty())
            browsePath.add (name);

    return browsePath;
}

void vl_PresetManager::restoreBrowsePath (const juce::StringArray& browsePath)
{
    // Walks down from the library root one name per column. Selecting a row lets the browser open
    // the next column, and the walk then descends into that child. When names repeat among the
    // children, the first matching Folder or Favorites child wins.
    auto node = library.libraryRoot;

    // Selections open and close columns, so the count is read again at every step.
    for (int a = 0; a < browsePath.size() && a < getNumColumns(); ++a)
    {
        auto* column = getColumn (a);

        for (int row = 0; row < node.getNumChildren(); ++row)
        {
            const auto child = node.getChild (row);
            const auto type = vl::nodeTypeOf (child);

            if ((type == vl::folderNodeType || type == vl::favoritesNodeType)
                && child[vl::libraryNodeProperty::name].toString() == browsePath[a])
            {
                column->selectRow (row);
                node = child;
                break;
            }
        }
    }
}

void vl_PresetManager::revealCurrentPreset()
{
    const auto file = getCurrentPresetFile();

    // An empty path or a file that no longer exists reveals nothing and changes no selection.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    revealRows (file);

    // A row that was selected already reports no change: the selection follows what is shown.
    followColumnSelection();
}

void vl_PresetManager::revealRows (const juce::File& file)
{
    // The flag stays true for the whole reveal and is restored on every return, the early ones
    // included.
    const juce::ScopedValueSetter<bool> revealingNow (revealing, true);
    // Splits the path below the presets folder into one part per level. Example:
    // presetsFolder/Bass/Deep.preset gives {"Bass", "Deep.preset"}. Each part is matched against
    // the last component of a child's path property.
    const auto parts = juce::StringArray::fromTokens (file.getRelativePathFrom (presetsFolder),
                                                      juce::File::getSeparatorString(), "");
    auto node = library.libraryRoot;

    for (int a = 0; a < parts.size() && a < getNumColumns(); ++a)
    {
        auto row = -1;

        for (int i = 0; i < node.getNumChildren() && row < 0; ++i)
        {
            const auto path = node.getChild (i)[vl::libraryNodeProperty::path].toString();

            if (path.isNotEmpty() && path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false) == parts[a])
                row = i;
        }

        // A part with no matching child stops the reveal at the level reached so far.
        if (row < 0)
            return;

        const auto child = node.getChild (row);
        getColumn (a)->getList().selectRow (row);   // reported as a change, unless already selected

        // The last part is the preset itself, so no deeper column is needed.
        if (a == parts.size() - 1)
            return;

        node = child;

        // When selecting did not create column a + 1, itemSelected is called directly. Without it
        // the loop condition would end the reveal here.
        if (getNumColumns() <= a + 1)
            itemSelected (child, a);
    }
}

void vl_PresetManager::selectFirstRow (int columnIndex)
{
    // A column index with no column is ignored.
    if (auto* column = getColumn (columnIndex))
        column->getList().selectRow (0);
}

void vl_PresetManager::focusColumn (int columnIndex)
{
    if (auto* column = getColumn (columnIndex))
        column->getList().grabKeyboardFocus();
}
