#pragma once

#include "editor/views/PlaceholderView.h"

/** the preferences overlay (tooltips, panel colour, MIDI options); a placeholder until the view is built. */
class SettingsView : public PlaceholderView
{
public:
    explicit SettingsView (SharedInterface& shared) : PlaceholderView (shared) {}
};
