/*
 * Implements one browser column, which lists the children of a single library node and paints each
 * row with its icon, name, favourite star and selection. Presses arrive through a transparent
 * click target on every row and a mouse listener on the list. mouseDown records the press state
 * (pressRow, pressedPath, pressInStarZone, pressSelected), and mouseDrag, mouseUp and
 * mouseDoubleClick read it. Selections reach the browser's itemSelected through rowSelected,
 * either from the list's change report or directly when the row was already selected. Favourite
 * toggles and drops end in a rebuild or move that replaces the columns, so each is deferred or
 * done last.
 */
#include "presets/browser/vl_PresetManagerColumn.h"

#include "editor/look/FontRoles.h"
#include "presets/browser/BrowserDrop.h"
#include "presets/browser/BrowserIcons.h"
#include "presets/library/LibraryNodes.h"
#include "presets/browser/vl_PresetManager.h"

namespace
{
/** What every row carries over its painted face: it takes the row's presses away from the
    framework list (which would select on the press itself) so that the column decides. */
class RowClickTarget final : public juce::Component
{
public:
    // Takes clicks itself but none for children. The column hears them through the mouse listener
    // it puts on the list.
    RowClickTarget() { setInterceptsMouseClicks (true, false); }
};

// Draws ten rounded bars 4 px wide at x = -2, 8, ... 88 on a transparent 200 x 100 image. Each bar
// has a random height from 10 to 60 px and is centred on y = 50.
juce::Image makeSampleImage (juce::Colour barColour)
{
    juce::Image image (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (image);
    juce::Random random;
    g.setColour (barColour);

    for (int i = 0; i <= 90; i += 10)
    {
        const auto h = 10.0f + 50.0f * random.nextFloat();
        g.fillRoundedRectangle ((float) i - 2.0f, 50.0f - h * 0.5f, 4.0f, h, 2.0f);
    }

    return image;
}
} // namespace

vl_PresetManagerColumn::vl_PresetManagerColumn (vl_PresetManager* managerToUse, const juce::ValueTree& nodeToShow, int index)
    : manager (managerToUse), node (nodeToShow), columnIndex (index)
{
    folderIcon = vl::makeBrowserIcon (vl::BrowserIcon::folder);
    favoritesIcon = vl::makeBrowserIcon (vl::BrowserIcon::favorites);
    favoriteStarIcon = vl::makeBrowserIcon (vl::BrowserIcon::favoriteStar);
    starOutlineIcon = vl::makeBrowserIcon (vl::BrowserIcon::starOutline);
    // Drawn once here in the text colour at alpha 0x99, then placed at the right of every Sample
    // row.
    sampleImage = makeSampleImage (manager->textColour.withAlpha ((juce::uint8) 0x99));

    list.setModel (this);
    addAndMakeVisible (list);
    list.setMultipleSelectionEnabled (false);
    list.setColour (juce::ListBox::textColourId, manager->textColour);
    list.setColour (juce::ListBox::backgroundColourId, manager->backgroundColour.withAlpha (0.0f));
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId,
                                           manager->dimTextColour.withAlpha ((juce::uint8) 0x80));
    // The second argument covers nested children, so presses on the row click targets reach this
    // column's mouse methods.
    list.addMouseListener (this, true);
}

vl_PresetManagerColumn::~vl_PresetManagerColumn()
{
    // Detaches from the list before it is destroyed, so the list no longer calls back into this
    // column.
    list.removeMouseListener (this);
    list.setModel (nullptr);
}

//==============================================================================
juce::ValueTree vl_PresetManagerColumn::rowNode (int row) const
{
    // Any row outside the children, -1 included, gives an empty tree instead of reading past the
    // end.
    return juce::isPositiveAndBelow (row, node.getNumChildren()) ? node.getChild (row) : juce::ValueTree();
}

int vl_PresetManagerColumn::rowType (int row) const { return vl::nodeTypeOf (rowNode (row)); }

// An invalid node shows zero rows.
int vl_PresetManagerColumn::getNumRows() { return node.isValid() ? node.getNumChildren() : 0; }

juce::String vl_PresetManagerColumn::getNodePath() const { return node[vl::libraryNodeProperty::path].toString(); }

juce::String vl_PresetManagerColumn::getSelectedRowName() const
{
    // With nothing selected the row is -1, and rowNode gives an empty tree for it.
    const auto row = list.getSelectedRow();
    const auto type = rowType (row);
    return type == vl::folderNodeType || type == vl::favoritesNodeType
               ? rowNode (row)[vl::libraryNodeProperty::name].toString()
               : juce::String();
}

bool vl_PresetManagerColumn::isInFavoriteZone (int row, float x, float visibleWidth) const
{
    const auto type = rowType (row);
    // The star zone is the last 3 units of the visible width. Example: unit 10 and width 200 give
    // x >= 170. Folder rows never have one.
    return (type == vl::presetNodeType || type == vl::sampleNodeType) && x >= visibleWidth - 3.0f * unit;
}

//==============================================================================
void vl_PresetManagerColumn::resized()
{
    // Rows are 2.5 units high, but at least 1 px while the unit is still 0.
    list.setRowHeight (std::max (1, (int) (2.5f * unit)));
    list.setBounds (getLocalBounds());
    const auto thickness = (int) (0.5f * unit);
    // Half a unit rounds to 0 below unit 2, and then the look-and-feel's default width is used.
    list.getViewport()->setScrollBarThickness (thickness > 0 ? thickness : getLookAndFeel().getDefaultScrollbarWidth());
}

void vl_PresetManagerColumn::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto child = rowNode (row);
    const auto type = vl::nodeTypeOf (child);

    // A row whose type is negative paints nothing.
    if (type < 0)
        return;

    const auto W = (float) width, H = (float) height, u = unit;
    const auto isPreset = type == vl::presetNodeType || type == vl::sampleNodeType;
    // Preset and Sample rows are selected in the accent colour, folders in the highlight colour.
    const auto selectionColour = isPreset ? manager->accentColour.withAlpha (0.5f)
                                          : manager->highlightColour.withAlpha ((juce::uint8) 0x80);
    g.setColour (selectionColour);

    // The fill is inset a quarter unit top and bottom, with corners of a quarter of the row
    // height.
    if (selected)
        g.fillRoundedRectangle (0.0f, 0.25f * u, W, std::max (H - 0.5f * u, 0.0f), H / 4.0f);

    // Outlines only the Folder row under a hovering drag, since only folders take a drop on their
    // row.
    if (dropHover && row == dropRow && type == vl::folderNodeType)
    {
        g.setColour (manager->highlightColour);
        g.drawRoundedRectangle (1.0f, 0.5f, std::max (W - 2.0f, 0.0f), std::max (H - 1.0f, 0.0f), H / 4.0f, 2.0f);
        g.setColour (selectionColour);
    }

    const auto iconOpacity = selected ? 1.0f : 0.75f;
    // Starts the icon area 1 unit from the left, and the sizes are clamped so a narrow row never
    // gives a negative rectangle.
    const juce::Rectangle<float> iconArea (u, 0.5f * u, std::max (W - u, 0.0f), std::max (H - u, 0.0f));
    const auto iconPlacement = juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid;

    if (type == vl::favoritesNodeType)
        favoritesIcon->drawWithin (g, iconArea, iconPlacement, iconOpacity);
    else if (type == vl::folderNodeType)
        folderIcon->drawWithin (g, iconArea, iconPlacement, iconOpacity);
    else if (type == vl::sampleNodeType)
        g.drawImageWithin (sampleImage, 0, 0, width, height,
                           juce::RectanglePlacement::xRight | juce::RectanglePlacement::yMid);

    const auto path = child[vl::libraryNodeProperty::path].toString();

    if (isPreset && path.isNotEmpty())
    {
        const juce::Rectangle<float> starArea (W - 2.0f * u, H * 0.5f - 0.75f * u, 1.5f * u, 1.5f * u);
        // Only an absolute path is asked about; any other path shows the outline star.
        const auto favourite = juce::File::isAbsolutePath (path) && manager->isFavorite (juce::File (path));
        const auto& star = favourite ? favoriteStarIcon : starOutlineIcon;
        star->drawWithin (g, starArea, juce::RectanglePlacement::centred,
                          favourite ? (selected ? 1.0f : 0.75f) : (selected ? 0.5f : 0.3f));
    }

    g.setColour (selected ? manager->textColour : manager->dimTextColour);
    const auto name = child[vl::libraryNodeProperty::name].toString();
    g.setFont (manager->rowNameFont (name, selected, 1.4f * u));
    // Folder names start at 3.25 units to clear the icon, preset names at 1 unit. The width of W -
    // 3 units keeps text out of the star zone.
    const auto x = isPreset ? u : 3.25f * u;
    g.drawText (name, juce::Rectangle<float> (x, 0.0f, W - 3.0f * u, H), juce::Justification::centredLeft, true);
}

juce::Component* vl_PresetManagerColumn::refreshComponentForRow (int, bool, juce::Component* existing)
{
    // Reuses the row's existing target, so each row keeps one click target across refreshes.
    return existing != nullptr ? existing : new RowClickTarget();
}

void vl_PresetManagerColumn::paintOverChildren (juce::Graphics& g)
{
    // While a drag hovers, the whole column gets a faint outline drawn over the list.
    if (! dropHover)
        return;

    g.setColour (manager->highlightColour.withAlpha (0.4f));
    g.drawRoundedRectangle (1.0f, 1.0f, std::max ((float) getWidth() - 2.0f, 0.0f),
                            std::max ((float) getHeight() - 2.0f, 0.0f),
                            0.5f * unit, 2.0f);
}

//==============================================================================
void vl_PresetManagerColumn::selectedRowsChanged (int lastRowSelected)
{
    // An empty selection tells the browser that this column was cleared; otherwise the last
    // selected row is handled.
    if (list.getNumSelectedRows() == 0)
        manager->columnSelectionCleared (columnIndex);
    else
        rowSelected (lastRowSelected);
}

void vl_PresetManagerColumn::rowSelected (int row)
{
    const auto child = rowNode (row);

    // Rows outside the node are ignored.
    if (! child.isValid())
        return;

    manager->itemSelected (child, columnIndex);

    // Repaints the whole top-level window so every part showing the selection updates.
    if (auto* top = getTopLevelComponent())
        top->repaint();
}

void vl_PresetManagerColumn::selectRow (int row)
{
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    // A change of selection reports itself (selectedRowsChanged); an unchanged one is reported
    // here, so the row is handled exactly once.
    if (list.isRowSelected (row))
        rowSelected (row);
    else
        list.selectRow (row);
}

//==============================================================================
int vl_PresetManagerColumn::rowAtListPosition (juce::Point<int> position) const
{
    // A point left or right of the list hits no row.
    if (position.x < 0 || position.x >= list.getWidth())
        return -1;

    const auto* viewport = list.getViewport();
    // Converts to content coordinates by adding the scroll offset. Example: row height 25,
    // scrolled 50, viewport at 0 and y 30 give 80, which is row 3.
    const auto y = viewport->getViewPositionY() + position.y - viewport->getY();

    if (y < 0)
        return -1;

    // The max guards against a zero row height, and rows past the last child give -1.
    const auto row = y / std::max (1, list.getRowHeight());
    return row < node.getNumChildren() ? row : -1;
}

int vl_PresetManagerColumn::rowAtDragPosition (const SourceDetails& details) const
{
    // The drag position is in the column's coordinates and is converted to the list's.
    return rowAtListPosition (list.getLocalPoint (this, details.localPosition));
}

bool vl_PresetManagerColumn::isRowEvent (const juce::MouseEvent& e) const
{
    // Only presses on a row's click target inside this list count; the scrollbar and empty space
    // do not.
    return dynamic_cast<RowClickTarget*> (e.eventComponent) != nullptr && list.isParentOf (e.eventComponent);
}

void vl_PresetManagerColumn::mouseDown (const juce::MouseEvent& e)
{
    // Every press starts from cleared state, even one off the rows, so its drag and release do
    // nothing.
    dragStarted = false;
    pressedPath = {};
    pressedRow = -1;
    pressRow = -1;
    pressInStarZone = false;
    pressSelected = false;

    if (! isRowEvent (e))
        return;

    const auto row = rowAtListPosition (e.getEventRelativeTo (&list).getPosition());

    if (row < 0)
        return;

    const auto type = rowType (row);
    const auto path = rowNode (row)[vl::libraryNodeProperty::path].toString();
    pressRow = row;

    // Only rows with a path, other than the Favorites or root node, can be dragged. pressRow still
    // records any row.
    if (type != vl::favoritesNodeType && type != vl::rootNodeType && path.isNotEmpty())
    {
        pressedRow = row;
        pressedPath = path;
    }

    // The star only toggles, on the release: the press neither selects nor loads.
    if (path.isNotEmpty() && isInFavoriteZone (row, e.position.x, (float) list.getViewport()->getMaximumVisibleWidth()))
    {
        // e.position is relative to the row's click target, and the visible width excludes a
        // vertical scrollbar.
        pressInStarZone = true;
        return;
    }

    if (! list.isRowSelected (row))
    {
        // Marks the press as already reported, so the release does not select the row again.
        pressSelected = true;
        list.selectRow (row);   // reported through selectedRowsChanged
    }
}

void vl_PresetManagerColumn::mouseUp (const juce::MouseEvent& e)
{
    // pressRow is cleared on every release, so a later release without a new press does nothing.
    const auto row = pressRow;
    pressRow = -1;

    if (! isRowEvent (e) || row < 0 || dragStarted)
        return;

    // A star press toggles the favourite. Otherwise a single click on a row that was already
    // selected is handled again here.
    if (pressInStarZone)
        toggleFavoriteLater (rowNode (row)[vl::libraryNodeProperty::path].toString());
    else if (! pressSelected && e.getNumberOfClicks() < 2)
        rowSelected (row);   // a click on the selected row loads it again; a double-click's first click did
}

void vl_PresetManagerColumn::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isRowEvent (e) || pressInStarZone)
        return;

    const auto row = rowAtListPosition (e.getEventRelativeTo (&list).getPosition());
    const auto type = rowType (row);

    // The first click loaded the preset; this press loads nothing more.
    pressRow = -1;

    // Only Preset and Sample rows close the browser; a double-clicked folder stays open.
    if (type == vl::presetNodeType || type == vl::sampleNodeType)
        manager->showBrowser (false);
}

void vl_PresetManagerColumn::toggleFavoriteLater (const juce::String& path)
{
    // Paths that are not absolute are ignored.
    if (! juce::File::isAbsolutePath (path))
        return;

    // The rebuild replaces every column, this one included: nothing of it is touched later.
    const auto browsePath = manager->getBrowsePath();
    // The safe pointer turns null if the browser is deleted before the call runs.
    juce::Component::SafePointer<vl_PresetManager> safeManager (manager);

    // Runs after this mouse callback returns, because the rebuild replaces this column. The browse
    // path is captured by value beforehand.
    juce::MessageManager::callAsync ([safeManager, path, browsePath]
    {
        if (auto* browser = safeManager.getComponent())
        {
            browser->toggleFavorite (juce::File (path));
            browser->rebuildLibrary (browsePath);
        }
    });
}

void vl_PresetManagerColumn::mouseDrag (const juce::MouseEvent& e)
{
    // Each press starts at most one drag: it must move more than 7 px and be on a draggable row.
    if (! dragStarted && pressedPath.isNotEmpty() && e.getDistanceFromDragStart() > dragThreshold)
        startRowDrag (e);
}

void vl_PresetManagerColumn::startRowDrag (const juce::MouseEvent& e)
{
    dragStarted = true;

    // The drag image is in physical pixels, with its width capped at 200. Example: scale 2 and
    // width 250 give 400 px by twice the row height.
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (this);
    const auto width = std::min (getWidth(), 200);
    const auto height = list.getRowHeight();
    juce::Image image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) width * scale)),
                       std::max (1, juce::roundToInt ((float) height * scale)), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.beginTransparencyLayer (0.7f);

        // The pressed row may have gone since the press; then the image stays transparent.
        if (pressedRow < getNumRows())
            paintListBoxItem (pressedRow, g, width, height, true);

        g.endTransparencyLayer();
    }

    // Only the browser's own columns take the drop: no other window is offered it.
    manager->startDragging (pressedPath, this, juce::ScaledImage (image, scale), false, nullptr, &e.source);
}

//==============================================================================
bool vl_PresetManagerColumn::isInterestedInDragSource (const SourceDetails& details)
{
    const auto* source = dynamic_cast<vl_PresetManagerColumn*> (details.sourceComponent.get());
    // Only columns of the same browser take the drag.
    return source != nullptr && source->manager == manager;
}

void vl_PresetManagerColumn::itemDragEnter (const SourceDetails& details)
{
    dropHover = true;
    // Records the row under the drag, so paint can outline it if it is a folder.
    dropRow = rowAtDragPosition (details);
    list.repaint();
    repaint();
}

void vl_PresetManagerColumn::itemDragMove (const SourceDetails& details)
{
    const auto row = rowAtDragPosition (details);

    // Repaints only when the drag crosses into another row.
    if (row != dropRow)
    {
        dropRow = row;
        list.repaint();
    }
}

void vl_PresetManagerColumn::itemDragExit (const SourceDetails&)
{
    dropHover = false;
    dropRow = -1;
    list.repaint();
    repaint();
}

void vl_PresetManagerColumn::itemDropped (const SourceDetails& details)
{
    dropHover = false;
    const auto row = rowAtDragPosition (details);
    // The description is the path passed to startDragging.
    const auto sourcePath = details.description.toString();
    dropRow = -1;
    list.repaint();
    repaint();

    // Checked again at the drop, and a source path that is not absolute moves nothing.
    if (! isInterestedInDragSource (details) || ! juce::File::isAbsolutePath (sourcePath))
        return;

    // Dropping on a Folder row targets that folder. Any other row, -1 or a folder missing on disk
    // falls back to this column's own node. Example: a drop on a preset row in the column of
    // folder X targets X.
    auto targetPath = rowType (row) == vl::folderNodeType ? rowNode (row)[vl::libraryNodeProperty::path].toString()
                                                          : juce::String();

    if (! (juce::File::isAbsolutePath (targetPath) && juce::File (targetPath).isDirectory()))
        targetPath = getNodePath();

    if (! juce::File::isAbsolutePath (targetPath))
        return;

    const auto destination = vl::dropDestination (manager->presetsFolder, juce::File (sourcePath), juce::File (targetPath));

    // An empty File from dropDestination means there is nothing to move.
    if (destination == juce::File())
        return;

    // The move recreates every column, this one included: it is the last thing done here.
    manager->movePresetToFolder (juce::File (sourcePath), destination);
}

//==============================================================================
bool vl_PresetManagerColumn::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Any modifier leaves the key to default handling.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::leftKey)
    {
        if (columnIndex == 0)
            return false;

        // Deselecting reports an empty selection, so the browser closes the columns after this one
        // before focus moves left.
        list.deselectAllRows();
        manager->focusColumn (columnIndex - 1);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::rightKey)
    {
        auto* next = manager->getColumn (columnIndex + 1);

        if (next == nullptr)
            return false;

        // Right moves focus to the next column and selects its first row, which reports like any
        // selection.
        next->getList().grabKeyboardFocus();
        manager->selectFirstRow (columnIndex + 1);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        // Return closes the browser.
        manager->showBrowser (false);
        return true;
    }

    return false;
}
