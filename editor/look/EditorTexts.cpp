/*
 * Turns the tables of EditorTexts.h into Strings and gathers them into one flat list of drawn
 * texts, each paired with its font role and a short word on where it is used. `text` is the single
 * UTF-8 conversion every entry passes through, and `panelButtonWithId` is a linear lookup by
 * component id over the button table. `allDrawnTexts` walks the panel, its controls, the pop-up
 * list, then the Settings, Extras and About views and the preset browser, in that order.
 */
#include "editor/look/EditorTexts.h"

#include "editor/look/Palette.h"

#include <cstring>

namespace editorText
{
// Decodes as UTF-8, which the non-ASCII entries need, such as the accidentals and the Japanese
// titles.
juce::String text (const char* utf8) { return juce::String::fromUTF8 (utf8); }

const PanelButton& panelButtonWithId (const char* id) noexcept
{
    // Compares with strcmp, so `id` must be a non-null, NUL-terminated string; the first match is
    // returned.
    for (const auto& button : panelButtons)
        if (std::strcmp (button.id, id) == 0)
            return button;

    // An unknown id gets the ABOUT entry rather than an error, so a miss cannot be told from a
    // real ABOUT lookup by the result alone.
    return panelButtons.front();
}

std::vector<DrawnText> allDrawnTexts()
{
    std::vector<DrawnText> all;
    // Every entry of the list passes through here except the colour names; for example "GATE
    // +\nTRIG" becomes two entries, "GATE +" and "TRIG", with the same role and use.
    const auto add = [&all] (FontRole role, const char* utf8, const char* use)
    {
        // Null entries are skipped; the three hidden buttons (FAVORITE, UNDO, REDO) have no cap.
        if (utf8 == nullptr)
            return;

        // A label with a line break is drawn as its two lines.
        for (const auto& line : juce::StringArray::fromLines (text (utf8)))
            all.push_back ({ role, line, use });
    };

    // Each section adds two entries, its English title and its Ono-Sendai title, in two different
    // roles.
    for (const auto& title : sectionTitles)
    {
        add (titleRole, title.title, "section title");
        add (onoSendaiTitleRole, title.onoSendaiTitle, "Ono-Sendai section title");
    }
    add (titleRole, panelTitle, "panel title");
    add (onoSendaiTitleRole, onoSendaiPanelTitle, "Ono-Sendai panel title");

    for (const auto& caption : upperCaptions)
        add (captionRole, caption.text, "upper caption");
    for (const auto& caption : middleCaptions)
        add (captionRole, caption.text, "middle caption");

    add (accidentalRole, flatSign.text, "tune scale");
    add (accidentalRole, sharpSign.text, "tune scale");
    for (const auto& word : portamentoScale)
        add (scaleWordRole, word.text, "portamento scale");
    add (scaleWordRole, minimumWord, "knob scale");
    add (scaleWordRole, maximumWord, "knob scale");
    add (lampWordRole, midiLampWord.text, "lamp");
    add (lampWordRole, mtsLampWord.text, "lamp");
    add (presetDisplayRole, upKeyWord, "preset display key");
    add (presetDisplayRole, downKeyWord, "preset display key");

    for (const auto& fader : panelFaders)
        add (tooltipRole, fader.tooltip, "fader tooltip");
    for (const auto& panelSwitch : panelSwitches)
    {
        // numRows bounds the read of `rows`, which points into a plain array; onOffRows is shared
        // by two switches, so ON and OFF are listed twice.
        for (int i = 0; i < panelSwitch.numRows; ++i)
            add (switchLabelRole, panelSwitch.rows[i].label, "switch label");
        add (tooltipRole, panelSwitch.tooltip, "switch tooltip");
    }
    for (const auto& knob : panelKnobs)
        add (tooltipRole, knob.tooltip, "knob tooltip");
    for (const auto& button : panelButtons)
    {
        add (capRole, button.cap, "button cap");
        add (tooltipRole, button.tooltip, "button tooltip");
    }

    // Colour names bypass `add`: they are lower-cased, not split, and pushed once for the pop-up's
    // display role and once for its open list's role.
    for (int i = 0; i < numPanelColours; ++i)
    {
        const auto name = text (panelColourName (i)).toLowerCase();
        all.push_back ({ popUpRole, name, "pop-up choice" });
        all.push_back ({ popUpListRole, name, "pop-up list entry" });
    }

    // These Settings, Extras and About names are listed by hand, so a new text in those namespaces
    // is only covered once it is also added to one of these lists.
    for (const auto* heading : { settings::preferencesHeading, settings::midiHeading })
        add (settings::headingRole, heading, "settings heading");
    for (const auto* label : { settings::showTooltips, settings::panelColor, settings::mpeMode, settings::pitchBendOverride,
                               settings::pbRange, settings::pressureSmoother, settings::attack, settings::release,
                               settings::semitonesSuffix, settings::millisecondsSuffix, settings::save, settings::close })
        add (settings::labelRole, label, "settings label");
    for (const auto* tip : { settings::tooltipsTip, settings::panelColourTip, settings::mpeTip, settings::pbOverrideTip,
                             settings::pbRangeTip, settings::atSmoothTip, settings::attackTip, settings::releaseTip,
                             settings::saveTip, settings::closeTip })
        add (tooltipRole, tip, "settings tooltip");

    for (const auto* heading : { extras::voiceHeading, extras::outputHeading, extras::aftertouchHeading })
        add (extras::headingRole, heading, "extras heading");
    for (const auto* label : { extras::mono, extras::poly, extras::voiceMode, extras::close })
        add (extras::labelRole, label, "extras label");
    for (const auto& knob : extras::knobs)
    {
        add (extras::labelRole, knob.caption, "extras caption");
        add (tooltipRole, knob.tooltip, "extras tooltip");
    }
    add (tooltipRole, extras::closeTip, "extras tooltip");
    add (tooltipRole, extras::polyTip, "extras tooltip");

    // The version text is the prefix with the version string appended; the temporary String lives
    // until the end of the full expression, so the raw pointer stays valid while `add` reads it.
    add (about::textRole, (juce::String (about::versionPrefix) + OMBREX_VERSION_STRING).toRawUTF8(), "about text");
    add (about::textRole, panelTitle, "about text");
    for (const auto* credit : about::credits)
        add (about::textRole, credit, "about credit");
    for (const auto* label : { about::pluginTypeLabel, about::hostNameLabel, about::operatingSystemLabel, about::deviceLabel,
                               about::cpuLabel })
        add (about::textRole, label, "system information");
    for (const auto* name : about::wrapperTypeNames)
        add (about::textRole, name, "system information");
#if JUCE_WINDOWS
    for (const auto* name : about::windowsVersions)
        add (about::textRole, name, "system information");
#else
    add (about::textRole, about::linuxSystem, "system information");
#endif
    for (const auto* value : { about::unknownHost, about::unknownSystem, about::deviceDescription })
        add (about::textRole, value, "system information");
    add (about::buttonRole, about::exit, "about button");
    for (const auto* tip : { about::webTip, about::communityTip, about::mailTip })
        add (tooltipRole, tip, "about tooltip");
    for (const auto* gameText : { about::gameTitle, about::gameSignalLost, about::gameStart, about::gameHelp,
                                  about::gameSector, about::gameDigits })
        add (about::gameRole, gameText, "game text");

    // Ids 0 and 1 are skipped because their faces are icons; the rest are indexed by id, so labels
    // 2 through 8 are added in id order.
    for (int id = 0; id < (int) browser::buttonLabels.size(); ++id)
        if (id != browser::copyButton && id != browser::pasteButton)
            add (browser::labelRole, browser::buttonLabels[(size_t) id], "browser button");
    // The labels that buttons 3 and 4 take while a preset is selected are not in buttonLabels, so
    // they are added separately.
    add (browser::labelRole, browser::exportPresetLabel, "browser button");
    add (browser::labelRole, browser::deletePresetLabel, "browser button");
    // All eight tooltips are added; Close, id 8, has none because buttonTooltips stops at id 7.
    for (const auto* tip : browser::buttonTooltips)
        add (tooltipRole, tip, "browser tooltip");

    return all;
}
} // namespace editorText
