#pragma once
// Puts the pictures together the way the editor shows them (background,
// knobs at assorted positions, buttons, lamps, pad, meters, program name),
// so the panel can be judged as a whole. Developer aid; not embedded.

#include <juce_graphics/juce_graphics.h>

class PreviewComposer
{
public:
    // variant 0 and 1 show the controls in different states, 2 the about screen over the panel.
    static juce::Image compose (int variant);
};
