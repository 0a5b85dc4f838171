/*
 * Draws a slider from stacked frames, one chosen by the value's place in the range; paint draws
 * nothing until setFilmStrip has set the frame size and cleared isHorizontal.
 */
#include "FilmstripSlider.h"

FilmstripSlider::FilmstripSlider (const juce::String& name)
    : juce::Slider (name)
{
}

FilmstripSlider::~FilmstripSlider() = default;

void FilmstripSlider::setFilmStrip (juce::Image strip, int newNumFrames)
{
    jassert (newNumFrames >= 1);
    filmStrip = std::move (strip);

    if (filmStrip.isValid() && newNumFrames >= 1)
    {
        numFrames = newNumFrames;
        isHorizontal = false;
        frameWidth = filmStrip.getWidth();
        frameHeight = filmStrip.getHeight() / newNumFrames;
    }
    else
    {
        numFrames = 0;
    }

    repaint();
}

int FilmstripSlider::getFrameIndex() const
{
    const double minimum = getMinimum();
    const double maximum = getMaximum();
    // A range whose maximum is not above its minimum would divide by zero, so frame 0 is shown.
    if (numFrames < 1 || ! (maximum > minimum))
        return 0;

    const double proportion = (getValue() - minimum) / (maximum - minimum);
    // With 5 frames on 0..10, value 7 gives 0.7 × 4 = 2.8, truncated to frame 2; jlimit pins
    // out-of-range values to the end frames.
    const double frame = (numFrames - 1) * proportion;
    return static_cast<int> (juce::jlimit (0.0, static_cast<double> (numFrames - 1), frame));
}

void FilmstripSlider::paint (juce::Graphics& g)
{
    if (filmStrip.isNull() || numFrames < 1 || isHorizontal)
        return;

    int width = getWidth();
    int height = getHeight();
    if (getTextBoxPosition() == juce::Slider::TextBoxBelow)
    {
        width -= getTextBoxHeight();
        height -= getTextBoxHeight();
    }

    g.drawImage (filmStrip, 0, 0, width, height, 0, getFrameIndex() * frameHeight, frameWidth, frameHeight);
}

juce::String FilmstripSlider::getTextFromValue (double)
{
    return getTextValueSuffix();
}
