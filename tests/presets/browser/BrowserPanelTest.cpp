/*
 * Checks the browser's layout, its command buttons, the download offer, its key table and its
 * fades, mostly without a window. vl::layoutBrowser is compared with fixed rectangles at two
 * sizes, and then a component opened at each size is checked to follow it. The key and fade tests
 * run the fade on a ManualAnimationClock, so each clock.advance decides when alpha and visibility
 * change.
 */
#include "tests/presets/browser/BrowserFixtures.h"

namespace
{
using namespace ombrex::test;

using Rect = juce::Rectangle<int>;

// Columns and buttons at the editor's default and smallest sizes; one unit is a hundredth of
// the width. Ties round as the framework's roundToInt does (to even).
TEST (BrowserLayout, ColumnsAndButtonsAtTwoSizes)
{
    struct Case
    {
        int width, height;
        float unit;
        Rect column0, column3, cancel, close, save, remove, copy, paste, import, exportButton, download;
    };
    // The unit is width / 100: 12 at 1200 and 6 at 600. Every rectangle is a multiple of it,
    // rounded. For example, the button height of 2.75 units gives 33 at unit 12 and 16.5, rounded
    // to 16, at unit 6. The close button's x of 9.25 units gives 111, and 55.5 rounded to 56.
    // Column 3 lies three 20.5-unit steps right of column 0: 228 + 738 = 966.
    const Case cases[] = {
        { 1200, 554, 12.0f, { 228, 12, 222, 530 }, { 966, 12, 222, 530 }, { 24, 24, 81, 33 }, { 111, 24, 81, 33 },
          { 24, 117, 168, 33 }, { 24, 156, 168, 33 }, { 24, 195, 81, 33 }, { 111, 195, 81, 33 }, { 24, 234, 168, 33 },
          { 24, 273, 168, 33 }, { 24, 312, 168, 33 } },
        { 600, 277, 6.0f, { 114, 6, 111, 265 }, { 483, 6, 111, 265 }, { 12, 12, 40, 16 }, { 56, 12, 40, 16 },
          { 12, 58, 84, 16 }, { 12, 78, 84, 16 }, { 12, 98, 40, 16 }, { 56, 98, 40, 16 }, { 12, 117, 84, 16 },
          { 12, 136, 84, 16 }, { 12, 156, 84, 16 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        // The third argument offers the download button. With false, button 6 lays out empty.
        const auto offered = vl::layoutBrowser (c.width, c.height, true);
        EXPECT_FLOAT_EQ (offered.unit, c.unit);
        EXPECT_EQ (offered.columns[0], c.column0);
        EXPECT_EQ (offered.columns[3], c.column3);

        // Pairs each expected rectangle with its button id, so the ids are the indices into
        // offered.buttons.
        const std::pair<int, Rect> buttons[] = { { 7, c.cancel }, { 8, c.close }, { 5, c.save }, { 4, c.remove },
                                                 { 0, c.copy }, { 1, c.paste }, { 2, c.import }, { 3, c.exportButton },
                                                 { 6, c.download } };
        for (const auto& [id, expected] : buttons)
            EXPECT_EQ (offered.buttons[(size_t) id], expected) << "button " << id;

        EXPECT_TRUE (vl::layoutBrowser (c.width, c.height, false).buttons[6].isEmpty());

        // The component follows the same layout; the download is not offered here.
        BrowserBench bench;
        bench.preset ("User/One.vlpreset");
        auto& browser = bench.open (c.width, c.height);
        EXPECT_FLOAT_EQ (browser.unit, c.unit);
        EXPECT_EQ (browser.getColumn (0)->getBounds(), c.column0);
        EXPECT_EQ (browser.getButton (5).getBounds(), c.save);
        // The bench's processor does not offer factory content by default, so the component lays
        // out button 6 empty.
        EXPECT_TRUE (browser.getButton (6).getBounds().isEmpty());
        // Rows are 2.5 units high, truncated: 30 at unit 12 and 15 at unit 6.
        EXPECT_EQ (browser.getColumn (0)->getList().getRowHeight(), (int) (2.5f * c.unit));
    }
}

TEST (BrowserPanel, ButtonsAreTransparentTargetsWithTheirIdsNamesAndTooltips)
{
    BrowserBench bench;
    auto& browser = bench.open();
    // Listed in id order. With nothing selected, ids 3 and 4 carry their folder labels.
    const char* names[] = { "Copy To Clipboard", "Paste From Clipboard", "Import Preset / Zip", "Export Folder As Zip",
                            "Delete Folder", "Save Preset", "Download Factory Content", "Cancel", "Close" };

    for (int id = 0; id < 9; ++id)
    {
        auto& button = browser.getButton (id);
        EXPECT_EQ (button.getComponentID(), juce::String (id));
        EXPECT_EQ (button.getName(), names[id]);
        EXPECT_EQ (button.getAlpha(), 0.0f);
        // Close (id 8) is the only button without a tooltip.
        EXPECT_EQ (button.getTooltip().isEmpty(), id == 8);
    }
}

TEST (BrowserPanel, TheDownloadButtonOnlyWhileOffered)
{
    BrowserBench bench;
    auto& browser = bench.open();
    bench.processor.factoryContentMissing = true;
    bench.processor.factoryContentUrl = juce::URL ("https://127.0.0.1:1/fact.zip");
    // The offer is read again only on resized(), so each change of the flags is followed by one.
    browser.resized();

    const auto bounds = browser.getButton (6).getBounds();
    ASSERT_EQ (bounds, Rect (24, 312, 168, 33));
    // A pixel 18 px into the button's left edge, at its centre row, shows the resting face
    // 0xff111111 while offered and the panel background 0xff171717 once not.
    EXPECT_TRUE (near (snapshotOf (browser).getPixelAt (bounds.getX() + 18, bounds.getCentreY()), juce::Colour (0xff111111),
                       1));

    bench.processor.factoryContentMissing = false;
    browser.resized();
    EXPECT_TRUE (browser.getButton (6).getBounds().isEmpty());
    EXPECT_TRUE (near (snapshotOf (browser).getPixelAt (bounds.getX() + 18, bounds.getCentreY()), juce::Colour (0xff171717),
                       1));
}

// What the panel does with each key; the snapshot is taken by showing the browser.
TEST (BrowserPanel, KeyTable)
{
    using juce::KeyPress;
    using juce::ModifierKeys;

    struct Case
    {
        KeyPress key;
        bool handled, fadesOut, restores;
    };
    // Only plain Escape and plain Return are handled, and either fades the browser out. Only
    // Escape puts back the processor state taken when the browser was shown. Adding a modifier
    // makes the key unhandled.
    const Case cases[] = {
        { KeyPress (KeyPress::escapeKey), true, true, true },
        { KeyPress (KeyPress::returnKey), true, true, false },
        { KeyPress (KeyPress::escapeKey, ModifierKeys::shiftModifier, 0), false, false, false },
        { KeyPress (KeyPress::escapeKey, ModifierKeys::altModifier, 0), false, false, false },
        { KeyPress (KeyPress::returnKey, ModifierKeys::ctrlModifier, 0), false, false, false },
        { KeyPress (KeyPress::spaceKey), false, false, false },
        { KeyPress ('a'), false, false, false },
    };

    // A single clock is shared by every case. Each 300 ms advance runs any started fade to its
    // end.
    vl::ManualAnimationClock clock;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        BrowserBench bench;
        bench.preset ("User/One.vlpreset", 0.25);
        auto& browser = bench.open();
        // Set before showBrowser, so these are the values Escape brings back. The later changes
        // are the ones Return keeps.
        bench.processor.value = 0.75;
        bench.processor.currentPresetName = "Before";
        browser.showBrowser (true);
        clock.advance (300.0);

        bench.processor.value = 0.125;
        bench.processor.currentPresetName = "Changed";

        EXPECT_EQ (browser.keyPressed (c.key), c.handled);
        clock.advance (300.0);
        EXPECT_EQ (browser.isVisible(), ! c.fadesOut);
        EXPECT_EQ (bench.processor.value, c.restores ? 0.75 : 0.125);
        EXPECT_EQ (bench.processor.currentPresetName, c.restores ? "Before" : "Changed");
    }
}

TEST (BrowserPanel, FadesInAndOutOverAQuarterSecond)
{
    vl::ManualAnimationClock clock;
    BrowserBench bench;
    auto& browser = bench.open();
    browser.setAlpha (0.0f);
    browser.setVisible (true);
    browser.showBrowser (true);

    // 125 ms is mid-fade, so alpha lies strictly between the ends. A further 130 ms (255 ms in
    // all) passes the quarter second and reaches full alpha.
    clock.advance (125.0);
    EXPECT_GT (browser.getAlpha(), 0.2f);
    EXPECT_LT (browser.getAlpha(), 0.8f);
    clock.advance (130.0);
    EXPECT_EQ (browser.getAlpha(), 1.0f);
    EXPECT_TRUE (browser.isVisible());

    browser.showBrowser (false);
    clock.advance (125.0);
    // While fading out the browser stays visible. It is hidden only once the fade has ended.
    EXPECT_TRUE (browser.isVisible());
    clock.advance (130.0);
    EXPECT_FALSE (browser.isVisible());
}
} // namespace
