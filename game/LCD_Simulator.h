#pragma once

// The game's view: owns the simulated LCD picture while it exists, shows it
// enlarged with sharp pixels, runs the game's frame step 30 times a second
// and turns key presses into game actions. Opens on the splash picture.
//
// Message thread only (constructor, destructor, timer ticks, paint, keys).
// Works on the globals Tetris and LCD, so only one view may exist at a time;
// EasterEggWindow makes sure of that.

#include <juce_gui_extra/juce_gui_extra.h>

class LCD_Simulator : public juce::AnimatedAppComponent,
                      public juce::KeyListener
{
public:
    LCD_Simulator();
    ~LCD_Simulator() override;

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override {}

    // One frame of the game; the framework's timer calls it, then repaints.
    void update() override;

    // Arrow keys and Space without modifiers play; every key counts as used.
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LCD_Simulator)
};
