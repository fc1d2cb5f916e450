#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class vl_PresetManager;

/** One column of the preset browser: a list of the children of one library-tree node (the
    root, a folder or the favourites node). It paints the rows (icon, name, favourite star,
    selection), turns presses into selections and favourite toggles, drags rows onto folders of
    the library and passes Left, Right and Return on to the browser. What a selection does is
    the browser's itemSelected.

    Mouse presses on rows reach the column, not the list: every row carries a transparent
    click target, so the framework list never selects on its own. A press selects (and so loads)
    at most once: on the press when the row was not selected, on the release when it was; the
    second press of a double-click loads nothing (the first did) before the double-click
    closes the browser; a press in a row's star zone only toggles the favourite, and a press
    that became a drag selects nothing more. Deselecting every row (the Left key) tells the
    browser, which closes the columns after this one. Keys and programmatic selections reach itemSelected through the
    list's change report. Message thread only. */
class vl_PresetManagerColumn : public juce::Component,
                               public juce::ListBoxModel,
                               public juce::DragAndDropTarget
{
public:
    vl_PresetManagerColumn (vl_PresetManager* manager, const juce::ValueTree& node, int columnIndex);
    ~vl_PresetManagerColumn() override;

    // Component
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    // DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    /** The row under a drag position (in the column's coordinates), or -1. */
    int rowAtDragPosition (const SourceDetails& details) const;
    /** The row at a point in the list's coordinates, or -1. */
    int rowAtListPosition (juce::Point<int> position) const;

    juce::String getNodePath() const;
    const juce::ValueTree& getNode() const noexcept { return node; }
    juce::ListBox& getList() noexcept { return list; }

    /** Selects the row (scrolled into view, reported like any selection) and calls
        rowSelected; rows outside the node's children are ignored. */
    void selectRow (int row);

    /** The name of the selected row when it is a Folder or the Favorites row, else empty. */
    juce::String getSelectedRowName() const;

    /** The browser's itemSelected for the row, then the editor repainted. */
    void rowSelected (int row);

    /** Whether a point at x (relative to the row) of a list `visibleWidth` wide lies in the
        star zone of a Preset or Sample row: the last 3 units. */
    bool isInFavoriteZone (int row, float x, float visibleWidth) const;

    /** The layout unit, copied from the browser by its layout. */
    float unit = 0.0f;

    bool isDragStarted() const noexcept { return dragStarted; }
    bool isDropHovering() const noexcept { return dropHover; }
    int getDropRow() const noexcept { return dropRow; }

    /** Distance in pixels a press must move before it drags its row. */
    static constexpr int dragThreshold = 7;

private:
    juce::ValueTree rowNode (int row) const;
    int rowType (int row) const;
    bool isRowEvent (const juce::MouseEvent& e) const;
    void toggleFavoriteLater (const juce::String& path);
    void startRowDrag (const juce::MouseEvent& e);

    vl_PresetManager* manager;
    juce::ValueTree node;
    const int columnIndex;
    juce::ListBox list;
    bool dropHover = false;
    int dropRow = -1;
    bool dragStarted = false;
    int pressedRow = -1;
    juce::String pressedPath;
    std::unique_ptr<juce::Drawable> folderIcon, favoritesIcon, favoriteStarIcon, starOutlineIcon;
    juce::Image sampleImage;

    // The current press: its row (any row), and whether it fell in the star zone or already
    // selected its row.
    int pressRow = -1;
    bool pressInStarZone = false;
    bool pressSelected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vl_PresetManagerColumn)
};
