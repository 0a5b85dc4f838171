/*
 * Draws a button from a vertical film strip of three equal frames, choosing the frame from the
 * mouse-over and pressed flags. Clicks trigger on mouse-down.
 */
#include "ThreeStatePushButton.h"

ThreeStatePushButton::ThreeStatePushButton()
    : juce::Button ({})
{
    setTriggeredOnMouseDown (true);
}

ThreeStatePushButton::~ThreeStatePushButton() = default;

void ThreeStatePushButton::setFilmStrip (juce::Image strip)
{
    filmStrip = std::move (strip);

    if (filmStrip.isValid())
    {
        frameWidth = filmStrip.getWidth();
        // Example: a 90-pixel-high strip gives 30-pixel frames. Leftover rows of a height not
        // divisible by 3 are never drawn.
        frameHeight = filmStrip.getHeight() / 3;
    }

    repaint();
}

void ThreeStatePushButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Until a strip has been set, the button draws nothing.
    if (filmStrip.isNull())
        return;

    // Button::paint passes "highlighted" while under the mouse or pressed:
    // 0 idle, 1 mouse over, 2 pressed.
    const int frame = (shouldDrawButtonAsHighlighted ? 1 : 0) + (shouldDrawButtonAsDown ? 1 : 0);
    g.drawImage (filmStrip, 0, 0, frameWidth, frameHeight, 0, frame * frameHeight, frameWidth, frameHeight);
}
