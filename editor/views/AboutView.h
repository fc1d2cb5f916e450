#pragma once

#include "editor/views/PlaceholderView.h"

/** the About page (product, credits, support report, links and the hidden game); a placeholder until the view is built. */
class AboutView : public PlaceholderView
{
public:
    explicit AboutView (SharedInterface& shared) : PlaceholderView (shared) {}
};
