/*
 * Drives the preset browser's columns through a BrowserBench that writes preset files under
 * bench.folder and opens the browser over them. dropDestination decides from the presets folder, a
 * source and a target whether a drag moves anything. The column tests then feed drag, mouse and
 * key events to vl_PresetManagerColumn and check moves, loads, host notifications, the open browse
 * path and painted pixels. Several actions replace the columns, so a column pointer is fetched
 * again after any of them.
 */
#include "presets/browser/BrowserDrop.h"
#include "tests/presets/browser/BrowserFixtures.h"

namespace
{
using namespace ombrex::test;

/** A library with factory and user presets, a pack with a subfolder, a lower-case twin of the
    pack and a name that exists twice. */
void writeTree (BrowserBench& bench)
{
    // Clash exists in both User and Pack so that a move can meet a name that is already taken.
    // Loose lies in the root itself and shows as a preset row of the first column.
    bench.preset ("Factory/BASS/Low.vlpreset");
    bench.preset ("User/Mine.vlpreset");
    bench.preset ("User/Clash.vlpreset");
    bench.preset ("User/Drums/Kick.vlpreset");
    bench.preset ("Pack/A.vlpreset");
    bench.preset ("Pack/Clash.vlpreset");
    bench.preset ("Pack/Sub/B.vlpreset");
    bench.preset ("pack/C.vlpreset");
    bench.preset ("Loose.vlpreset");
}

// Which drops move anything, by the rule the columns apply before asking for the move.
TEST (BrowserDrop, DropTable)
{
    BrowserBench bench;
    writeTree (bench);
    // A folder outside bench.folder, for the cases that cross its boundary.
    const auto outside = freshFolder ("outside");
    writePreset (outside, "Stray.vlpreset", "Stray");
    const auto f = [&] (const char* path) { return bench.file (path); };

    struct Case { juce::File source, target; bool moves; const char* why; };
    // A drop moves only when dropDestination returns a non-empty file. The top-level Factory and
    // User folders never move, while folders inside them may.
    const Case cases[] = {
        { f ("User/Mine.vlpreset"), f ("Pack"), true, "a preset into another folder" },
        { f ("User/Mine.vlpreset"), bench.folder, true, "into the presets folder itself" },
        { f ("User/Mine.vlpreset"), f ("User"), false, "onto its own folder" },
        { f ("Pack/A.vlpreset"), f ("pack"), true, "parents compare as files, not ignoring case" },
        { f ("Pack/Sub"), f ("User"), true, "a folder into another" },
        { f ("Pack"), f ("Pack"), false, "a folder onto itself" },
        { f ("Pack"), f ("Pack/Sub"), false, "a folder into its child" },
        { f ("Pack"), bench.folder, false, "a top-level folder onto the root it lies in" },
        { f ("Factory"), f ("User"), false, "the top-level Factory folder" },
        { f ("User"), f ("Pack"), false, "the top-level User folder" },
        { f ("Factory/BASS"), f ("Pack"), true, "a folder inside Factory" },
        { outside.getChildFile ("Stray.vlpreset"), f ("User"), false, "a source outside the presets folder" },
        { f ("User/Mine.vlpreset"), outside, false, "a target outside the presets folder" },
        { f ("User/Gone.vlpreset"), f ("Pack"), false, "a source that does not exist" },
        { f ("User/Mine.vlpreset"), f ("User/Mine.vlpreset"), false, "a target that is no folder" },
        { f ("User/../User/Mine.vlpreset"), f ("Pack"), true, "the same file written another way" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vl::dropDestination (bench.folder, c.source, c.target) != juce::File(), c.moves) << c.why;
}

// Builds drag details positioned 20 pixels in and halfway down the given row. For example, with a
// row height of 30, row 2 gives y = 2 * 30 + 15 = 75.
juce::DragAndDropTarget::SourceDetails dragOf (const juce::String& path, juce::Component* source,
                                               vl_PresetManagerColumn& over, int row)
{
    const auto rowHeight = over.getList().getRowHeight();
    return { path, source, { 20, row * rowHeight + rowHeight / 2 } };
}

// Drops as the columns receive them: onto folder rows, the column's own folder, root rows,
// from a component that is not one of the browser's columns, and with a name that exists.
TEST (BrowserDrop, DropsThroughTheColumns)
{
    BrowserBench bench;
    writeTree (bench);
    auto& browser = bench.open();
    // Opening User makes a second column whose rows can be dropped onto.
    bench.clickPath ({ "User" });
    ASSERT_EQ (browser.getNumColumns(), 2);

    auto* root = browser.getColumn (0);
    auto* user = browser.getColumn (1);
    const auto mine = bench.file ("User/Mine.vlpreset").getFullPathName();
    juce::Component foreign;

    struct Case
    {
        const char* what;
        int column;
        const char* row;
        juce::String source;
        bool foreignSource;
        const char* expectMoved;
    };
    // Every case must leave both User files where they were and keep the same column objects.
    const Case cases[] = {
        { "onto its own column", 1, "Clash", mine, false, nullptr },
        { "onto a preset row of the root", 0, "Loose", mine, false, nullptr },
        { "from another component", 0, "Pack", mine, true, nullptr },
        { "with a name that exists there", 0, "Pack", bench.file ("User/Clash.vlpreset").getFullPathName(), false, nullptr },
        { "an empty description", 0, "Pack", {}, false, nullptr },
        { "a relative description", 0, "Pack", "User/Mine.vlpreset", false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* column = c.column == 0 ? root : user;
        const auto row = rowNamed (*column, c.row);
        ASSERT_GE (row, 0);
        // The source component is the User column unless the case marks it as foreign.
        column->itemDropped (dragOf (c.source, c.foreignSource ? &foreign : static_cast<juce::Component*> (user), *column,
                                     row));
        EXPECT_TRUE (bench.file ("User/Mine.vlpreset").existsAsFile());
        EXPECT_TRUE (bench.file ("User/Clash.vlpreset").existsAsFile());
        EXPECT_EQ (browser.getColumn (1), user) << "the columns were not recreated";
    }

    // The same check at drag time: a foreign component is refused and a browser column is
    // accepted.
    EXPECT_FALSE (root->isInterestedInDragSource (dragOf (mine, &foreign, *root, 0)));
    EXPECT_TRUE (root->isInterestedInDragSource (dragOf (mine, user, *root, 0)));

    // A drop on a folder row moves; the dropping column is gone afterwards and the folders
    // that were open are open again.
    const auto notifications = bench.processor.hostNotifications;
    root->itemDropped (dragOf (mine, user, *root, rowNamed (*root, "Pack")));
    EXPECT_TRUE (bench.file ("Pack/Mine.vlpreset").existsAsFile());
    EXPECT_FALSE (bench.file ("User/Mine.vlpreset").exists());
    EXPECT_EQ (bench.processor.hostNotifications, notifications + 1);
    ASSERT_EQ (browser.getNumColumns(), 2);
    EXPECT_EQ (browser.getBrowsePath(), juce::StringArray ({ "User" }));
    // The User column shown after the move no longer lists Mine.
    EXPECT_EQ (rowNamed (*browser.getColumn (1), "Mine"), -1);

    // A drop on a preset row of a folder column moves into that column's folder.
    auto* userAgain = browser.getColumn (1);
    // The row is a preset, so the target is the column's own folder, User, and A moves there from
    // Pack.
    userAgain->itemDropped (dragOf (bench.file ("Pack/A.vlpreset").getFullPathName(), userAgain, *userAgain,
                                    rowNamed (*userAgain, "Clash")));
    EXPECT_TRUE (bench.file ("User/A.vlpreset").existsAsFile());
}

TEST (BrowserDrop, DragHoverHighlightsTheFolderRow)
{
    BrowserBench bench;
    writeTree (bench);
    auto& browser = bench.open();
    auto* root = browser.getColumn (0);
    const auto pack = rowNamed (*root, "Pack");
    const auto details = dragOf (bench.file ("User/Mine.vlpreset").getFullPathName(), root, *root, pack);

    // Entering sets hovering and records the row under the pointer, moving tracks a new row, and
    // exiting clears both, with -1 meaning no row.
    root->itemDragEnter (details);
    EXPECT_TRUE (root->isDropHovering());
    EXPECT_EQ (root->getDropRow(), pack);
    // The description is empty here, and only the position decides the row.
    root->itemDragMove (dragOf ({}, root, *root, pack + 1));
    EXPECT_EQ (root->getDropRow(), pack + 1);
    root->itemDragExit (details);
    EXPECT_FALSE (root->isDropHovering());
    EXPECT_EQ (root->getDropRow(), -1);
}

TEST (BrowserColumns, ADragStartsPastSevenPixelsOncePerPress)
{
    BrowserBench bench;
    writeTree (bench);
    auto& browser = bench.open();
    auto* root = browser.getColumn (0);
    auto& target = rowTarget (*root, rowNamed (*root, "Pack"));
    const juce::Point<float> down (20.0f, 10.0f);

    root->mouseDown (mouseAt (target, down));
    // 7 pixels from the press is not yet a drag; 8 is past the threshold.
    root->mouseDrag (mouseAt (target, down + juce::Point<float> (7.0f, 0.0f), down));
    EXPECT_FALSE (root->isDragStarted());
    root->mouseDrag (mouseAt (target, down + juce::Point<float> (8.0f, 0.0f), down));
    EXPECT_TRUE (root->isDragStarted());

    // The release after a drag selects nothing; the next press starts afresh.
    root->mouseUp (mouseAt (target, down + juce::Point<float> (40.0f, 0.0f), down));
    EXPECT_EQ (browser.getNumColumns(), 2) << "the press selected the folder, the drag added nothing";
    // A new press clears the drag state left by the last one.
    root->mouseDown (mouseAt (target, down));
    EXPECT_FALSE (root->isDragStarted());

    // The Favorites row cannot be dragged.
    ASSERT_TRUE (browser.toggleFavorite (bench.file ("Pack/A.vlpreset")));
    // Rebuilding gives the root a Favorites row at the top, so the column is fetched again.
    browser.rebuildLibrary();
    root = browser.getColumn (0);
    ASSERT_EQ (rowNamed (*root, "Favorites"), 0);
    auto& favourites = rowTarget (*root, 0);
    root->mouseDown (mouseAt (favourites, down));
    // 30 pixels is well past the threshold, yet the Favorites row starts no drag.
    root->mouseDrag (mouseAt (favourites, down + juce::Point<float> (30.0f, 0.0f), down));
    EXPECT_FALSE (root->isDragStarted());
}

// JUCE 7's list selects on the press; the column makes a press load once, and never from the
// star zone.
TEST (BrowserColumns, OneLoadPerPressAndTheStarZoneNeverLoads)
{
    BrowserBench bench;
    writeTree (bench);
    auto& browser = bench.open();
    bench.clickPath ({ "User" });
    auto* user = browser.getColumn (1);
    const auto mineRow = rowNamed (*user, "Mine");
    const auto mine = bench.file ("User/Mine.vlpreset");

    // One click on a preset loads it once, makes it the current file and notifies the host once.
    clickRow (*user, mineRow);
    EXPECT_EQ (bench.processor.loads, 1);
    EXPECT_EQ (bench.processor.currentPresetName, "Mine");
    EXPECT_EQ (browser.getCurrentPresetFile(), mine);
    EXPECT_EQ (bench.processor.hostNotifications, 1);

    clickRow (*user, mineRow);   // the selected row again: loaded again, once
    EXPECT_EQ (bench.processor.loads, 2);

    // The star zone begins 3 units before the end of the visible width. For example, with a unit
    // of 10 and a width of 200, x = 170 is inside the zone and 169 is not.
    const auto visible = (float) user->getList().getViewport()->getMaximumVisibleWidth();
    const auto u = browser.unit;
    const auto clashRow = rowNamed (*user, "Clash");

    // Just left of the zone: a plain click.
    clickRow (*user, clashRow, visible - 3.0f * u - 1.0f);
    EXPECT_EQ (bench.processor.loads, 3);
    EXPECT_FALSE (browser.isFavorite (bench.file ("User/Clash.vlpreset")));

    // In the zone: nothing selected or loaded; the favourite toggles once the click is done.
    clickRow (*user, mineRow, visible - 3.0f * u);
    EXPECT_EQ (bench.processor.loads, 3);
    EXPECT_FALSE (browser.isFavorite (mine));
    // The toggle arrives through a posted message, so it takes effect only once pending messages
    // run.
    dispatchPendingMessages();
    EXPECT_TRUE (browser.isFavorite (mine));
    EXPECT_EQ (bench.processor.loads, 3);

    // The rebuild gave the root a Favorites row and reopened User.
    EXPECT_EQ (browser.getBrowsePath(), juce::StringArray ({ "User" }));
    // Favorites is row 0 once any favourite exists.
    EXPECT_EQ (rowNamed (*browser.getColumn (0), "Favorites"), 0);

    // The same x on a folder row selects the folder.
    auto* root = browser.getColumn (0);
    // On a folder row the same x is an ordinary click and selects Pack, which replaces User in the
    // path.
    clickRow (*root, rowNamed (*root, "Pack"), visible - 3.0f * u);
    EXPECT_EQ (browser.getBrowsePath(), juce::StringArray ({ "Pack" }));
}

TEST (BrowserColumns, DoubleClickClosesOnPresetsOnly)
{
    // The browser's show and hide animations move only when the test advances this clock, 300 at a
    // time.
    vl::ManualAnimationClock clock;
    BrowserBench bench;
    writeTree (bench);
    auto& browser = bench.open();
    browser.setVisible (true);
    browser.showBrowser (true);
    clock.advance (300.0);

    const auto doubleClick = [&] (vl_PresetManagerColumn& column, int row)
    {
        auto& target = rowTarget (column, row);
        const juce::Point<float> at (20.0f, 5.0f);
        column.mouseDown (mouseAt (target, at));
        column.mouseUp (mouseAt (target, at));
        // The second press carries a click count of 2, as a real double click would.
        column.mouseDown (mouseAt (target, at, at, 2));
        column.mouseDoubleClick (mouseAt (target, at, at, 2));
        column.mouseUp (mouseAt (target, at, at, 2));
        clock.advance (300.0);
    };

    doubleClick (*browser.getColumn (0), rowNamed (*browser.getColumn (0), "User"));
    // A double click on a folder leaves the browser open. On a preset it loads once and closes the
    // browser.
    EXPECT_TRUE (browser.isVisible());

    auto* user = browser.getColumn (1);
    doubleClick (*user, rowNamed (*user, "Mine"));
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (bench.processor.loads, 1);
}

TEST (BrowserColumns, AFolderInTheLastColumnLoadsNothing)
{
    BrowserBench bench;
    bench.preset ("Deep/L2/L3/L4/L5/Far.vlpreset");
    bench.preset ("Deep/L2/L3/Near.vlpreset");
    auto& browser = bench.open();
    bench.clickPath ({ "Deep", "L2", "L3" });
    ASSERT_EQ (browser.getNumColumns(), 4);

    auto* last = browser.getColumn (3);
    // Selecting a folder in the last column opens no fifth column and loads nothing; only the
    // selection and the buttons change.
    clickRow (*last, rowNamed (*last, "L4"));
    EXPECT_EQ (browser.getNumColumns(), 4);
    EXPECT_EQ (bench.processor.loads, 0);
    EXPECT_EQ (bench.processor.hostNotifications, 0);
    // The current preset is still the initial one, so nothing loaded.
    EXPECT_EQ (bench.processor.currentPresetName, "- Init -");
    EXPECT_EQ (browser.getSelectedPath(), bench.file ("Deep/L2/L3/L4").getFullPathName());
    // The labels of buttons 3 and 4 follow what is selected: a folder here, a preset below.
    EXPECT_EQ (browser.getButton (4).getName(), "Delete Folder");

    clickRow (*last, rowNamed (*last, "Near"));
    EXPECT_EQ (bench.processor.loads, 1);
    EXPECT_EQ (browser.getButton (3).getName(), "Export Single Preset");
    EXPECT_EQ (browser.getButton (4).getName(), "Delete Preset");
}

TEST (BrowserColumns, KeysMoveBetweenColumns)
{
    BrowserBench bench;
    writeTree (bench);
    auto& browser = bench.open();
    bench.clickPath ({ "User" });

    auto* root = browser.getColumn (0);
    auto* user = browser.getColumn (1);
    const juce::KeyPress left (juce::KeyPress::leftKey), right (juce::KeyPress::rightKey);

    // Left in the first column and right in the last have nowhere to go and are not consumed. A
    // shifted arrow is not handled either.
    EXPECT_FALSE (root->keyPressed (left));
    EXPECT_FALSE (user->keyPressed (right)) << "no column after the last";
    EXPECT_FALSE (user->keyPressed (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0)));

    // Right goes into the next column by selecting its first row.
    EXPECT_TRUE (root->keyPressed (right));   // selects the first row of User
    EXPECT_EQ (browser.getColumn (1)->getList().getSelectedRow(), 0);

    // Fetched again, since the selection may have replaced the column.
    user = browser.getColumn (1);
    // Left leaves User with no selected row.
    EXPECT_TRUE (user->keyPressed (left));
    EXPECT_EQ (user->getList().getNumSelectedRows(), 0);
}

TEST (BrowserColumns, RowsPaintTheirIconsStarsAndSelection)
{
    BrowserBench bench;
    writeTree (bench);
    auto& browser = bench.open();
    ASSERT_TRUE (browser.toggleFavorite (bench.file ("User/Mine.vlpreset")));
    browser.rebuildLibrary();
    bench.clickPath ({ "User", "Mine" });

    const auto image = snapshotOf (browser, "browser-columns");

    auto* user = browser.getColumn (1);
    const auto rowHeight = user->getList().getRowHeight();
    // The vertical centre of the Mine row, in browser coordinates.
    const auto rowY = user->getY() + rowNamed (*user, "Mine") * rowHeight + rowHeight / 2;

    // The selected preset row is filled in the accent colour at half alpha over the background.
    const auto fill = image.getPixelAt (user->getX() + 150, rowY);
    // The selected fill is the halfway mix of the background 0xff171717 and the accent 0xff0094d8,
    // allowing a difference of 4 per channel.
    EXPECT_TRUE (near (fill, juce::Colour (0xff171717).interpolatedWith (juce::Colour (0xff0094d8), 0.5f), 4))
        << fill.toString();

    // Its star is the filled gold one.
    const auto starCentre = juce::Point<int> (user->getX() + user->getWidth() - (int) (1.25f * browser.unit), rowY);
    int gold = 0;
    // Counts gold pixels in a 9 by 9 square around the star, meaning strong red and green with
    // little blue. More than 20 of the 81 means a filled star.
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
        {
            const auto p = image.getPixelAt (starCentre.x + dx, starCentre.y + dy);
            gold += p.getRed() > 200 && p.getGreen() > 150 && p.getBlue() < 100 ? 1 : 0;
        }
    EXPECT_GT (gold, 20);
}
} // namespace

namespace
{
using namespace ombrex::test;

// The rows draw a name in the preset display's pixel font when their own typeface lacks one of
// its characters (it would draw empty boxes), as the display draws every name.
TEST (BrowserColumns, NamesTheRowTypefaceLacksDrawInThePresetDisplaysFont)
{
    BrowserBench bench;
    const auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    const juce::String names[] = { utf8 (u8"夜の音色"), utf8 (u8"ピアノ"), utf8 (u8"Pad 夜"), utf8 (u8"古琴"),
                                   "Warm Pad", utf8 (u8"Über Bass") };

    for (const auto& name : names)
        bench.preset ("User/" + name + ".vlpreset");

    auto& browser = bench.open();

    struct Case { juce::String name; bool pixelFont; };
    // A name with any character the row typeface lacks uses DotGothic16, even when DotGothic16
    // lacks one too. Latin names and the empty name keep the row's own typeface, bold when
    // selected.
    const Case cases[] = {
        { names[0], true }, { names[1], true }, { names[2], true }, { names[3], true },
        { utf8 (u8"温暖的长夜"), true },   // the pixel font lacks a character too: boxes, as on the display
        { names[4], false }, { names[5], false }, { "", false },
    };

    for (const auto& c : cases)
        for (const auto selected : { false, true })
        {
            SCOPED_TRACE (c.name.toUTF8().getAddress());
            const auto font = browser.rowNameFont (c.name, selected, 16.8f);
            const auto own = selected ? browser.boldTypeface : browser.regularTypeface;
            // The requested height is kept whichever typeface is chosen.
            EXPECT_EQ (font.getHeight(), 16.8f);

            if (c.pixelFont)
                EXPECT_EQ (font.getTypefacePtr()->getName(), "DotGothic16");
            else
                EXPECT_EQ (font.getTypefacePtr(), own);
        }

    // A picture of the names in the columns, the first one selected.
    bench.clickPath ({ "User", names[0] });
    const auto image = snapshotOf (browser);
    // The image is also saved to the screenshot folder.
    savePicture (image, juce::File (OMBREX_SCREENSHOT_DIR), "browser-japanese-names");

    // Every row shows ink where its name is drawn.
    auto* user = browser.getColumn (1);
    const auto rowHeight = user->getList().getRowHeight();

    for (const auto& name : names)
    {
        const auto y = user->getY() + rowNamed (*user, name) * rowHeight;
        int ink = 0;
        // Counts bright pixels in each row, 4 pixels in from its top and bottom and from x 12 to
        // 120 of the column. More than 30 means some text was drawn.
        for (int yy = y + 4; yy < y + rowHeight - 4; ++yy)
            for (int x = user->getX() + 12; x < user->getX() + 120; ++x)
                ink += image.getPixelAt (x, yy).getBrightness() > 0.5f ? 1 : 0;
        EXPECT_GT (ink, 30) << name;
    }
}

TEST (BrowserColumns, RowHeightAndScrollBarFollowTheUnit)
{
    BrowserBench bench;
    bench.preset ("User/One.vlpreset");
    auto& browser = bench.open();
    auto* column = browser.getColumn (0);

    struct Case { float unit; int rowHeight; int scrollBar; };
    // Row height is 2.5 units and the scroll bar is half a unit, so 12 gives 30 and 6, and 6 gives
    // 15 and 3. At 0.3 the row height is 1 and the scroll bar takes the look-and-feel default.
    const Case cases[] = { { 12.0f, 30, 6 }, { 6.0f, 15, 3 },
                           { 0.3f, 1, column->getLookAndFeel().getDefaultScrollbarWidth() } };

    for (const auto& c : cases)
    {
        // The test calls resized itself after changing unit, so the list picks up the new sizes.
        column->unit = c.unit;
        column->resized();
        EXPECT_EQ (column->getList().getRowHeight(), c.rowHeight) << c.unit;
        EXPECT_EQ (column->getList().getViewport()->getScrollBarThickness(), c.scrollBar) << c.unit;
    }
}
} // namespace
