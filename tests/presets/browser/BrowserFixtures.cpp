#include "tests/presets/browser/BrowserFixtures.h"

#include <thread>

namespace juce
{
// The framework's own step of its message loop (modal loops are off in this build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace ombrex::test
{
void runPostedMessages()
{
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

juce::MouseEvent mouseEventOn (juce::Component& target, juce::Point<float> position, juce::Point<float> downAt, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, downAt, now, clicks, position != downAt);
}

juce::Component& rowTarget (vl_PresetManagerColumn& column, int row)
{
    // The list hands out the component the column gave the row.
    auto* target = column.getList().getComponentForRowNumber (row);
    EXPECT_NE (target, nullptr) << "row " << row;
    return *target;
}

void clickRow (vl_PresetManagerColumn& column, int row, float x)
{
    auto& target = rowTarget (column, row);
    const juce::Point<float> at (x, 5.0f);
    column.mouseDown (mouseEventOn (target, at, at));
    column.mouseUp (mouseEventOn (target, at, at));
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    const auto close = [tolerance] (int x, int y) { return std::abs (x - y) <= tolerance; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue())
        && close (a.getAlpha(), b.getAlpha());
}

int rowNamed (vl_PresetManagerColumn& column, const juce::String& name)
{
    const auto& node = column.getNode();

    for (int i = 0; i < node.getNumChildren(); ++i)
        if (node.getChild (i)["name"].toString() == name)
            return i;

    return -1;
}

BrowserBench::BrowserBench() : folder (freshFolder ("browser")) {}

BrowserBench::~BrowserBench()
{
    browser.reset();
    runPostedMessages();
}

vl_PresetManager& BrowserBench::open (int width, int height)
{
    auto chooserFake = std::make_unique<FakeFileChooser>();
    auto clipboardFake = std::make_unique<FakeClipboard>();
    chooser = chooserFake.get();
    clipboard = clipboardFake.get();
    browser = std::make_unique<vl_PresetManager> (processor, folder, std::move (chooserFake), std::move (clipboardFake));
    browser->setBounds (0, 0, width, height);
    return *browser;
}

void BrowserBench::clickPath (const juce::StringArray& names)
{
    for (int k = 0; k < names.size(); ++k)
    {
        auto* column = browser->getColumn (k);
        ASSERT_NE (column, nullptr) << "column " << k;
        const auto row = rowNamed (*column, names[k]);
        ASSERT_GE (row, 0) << names[k].toStdString();
        clickRow (*column, row);
    }
}
} // namespace ombrex::test
