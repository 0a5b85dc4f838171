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

    // One frame of the game; the timer calls it 30 times a second.
    void update() override;

    // Arrow keys and Space without modifiers play; every key counts as used.
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    // Every tick of the framework's 30 Hz timer: one frame, then a repaint
    // if the frame (or a key since the last tick) changed the picture. The
    // screen shows the same as with a repaint at every tick, for a fraction
    // of the window system's work.
    void timerCallback() override;

    // The picture enlarged to the view's size, kept until the picture or the
    // size changes: most frames change nothing, and a copy costs far less
    // than scaling the picture again.
    void rescalePicture();

    juce::Image scaledPicture;
    uint32_t scaledChangeCount = 0;    // lcdChangeCount when scaledPicture was made
    uint32_t repaintedChangeCount = 0; // lcdChangeCount at the last repaint request

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LCD_Simulator)
};
