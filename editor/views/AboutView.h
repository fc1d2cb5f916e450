#pragma once

#include "editor/game/WraithGame.h"
#include "editor/views/LinkOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SharedInterface;

/** The editor's About page, laid over the whole editor: the logo, the version with the
    product line and the credits, the system information for support requests, and three
    link buttons (the web site, the community invite, a support mail carrying the system
    information). Its left part holds the hidden game; while a game runs the page shows only
    the game and an EXIT button, switching faces on its 100 ms timer.

    A click on the page outside its children closes it (its parent removes it; the editor
    keeps the object), unless a game runs. Message thread only. */
class AboutView : public juce::Component,
                  public juce::Button::Listener,
                  public juce::Timer
{
public:
    /** Links open through `links`; tests hand in one that records them. */
    explicit AboutView (SharedInterface& shared, LinkOpener& links = systemLinkOpener());
    ~AboutView() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;

    WraithGame& getGame() noexcept { return game; }
    const juce::String& getSystemInfo() const noexcept { return systemInfo; }
    const juce::String& getAboutText() const noexcept { return aboutText; }
    const juce::String& getSupportReport() const noexcept { return supportReport; }

private:
    /** Fills a link button's rounded face in its state's colour and draws its icon on it. */
    void drawLinkButton (juce::Graphics& g, const juce::Button& button, const juce::Drawable* icon) const;

    SharedInterface& shared;
    LinkOpener& links;
    float unit = 9.0f;
    juce::Path logoOutline;
    juce::String systemInfo;
    juce::String aboutText;
    juce::String supportReport;
    WraithGame game;
    bool gameActive = false;
    juce::TextButton webButton, mailButton, discordButton, exitButton;
    std::unique_ptr<juce::Drawable> discordIcon, mailIcon, webIcon;

    JUCE_DECLARE_NON_COPYABLE (AboutView)
};
