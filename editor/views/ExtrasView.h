#pragma once

#include "editor/views/PlaceholderView.h"

/** the overlay of the extra sound parameters; a placeholder until the view is built. */
class ExtrasView : public PlaceholderView
{
public:
    explicit ExtrasView (SharedInterface& shared) : PlaceholderView (shared) {}
};
