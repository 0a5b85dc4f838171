/*
 * Draws a button from two stacked frames: setFilmStrip halves the strip's height and clears
 * isHorizontal, then paintButton copies the up or down frame, unscaled, to the top-left corner.
 */
#include "FilmstripButton.h"

FilmstripButton::FilmstripButton()
    : juce::Button ({})
{
}

FilmstripButton::~FilmstripButton() = default;

void FilmstripButton::setFilmStrip (juce::Image strip)
{
    filmStrip = std::move (strip);

    if (filmStrip.isValid())
    {
        numFrames = 2;
        isHorizontal = false;
        frameWidth = filmStrip.getWidth();
        // Truncates: a 41-pixel strip gives 20-pixel frames.
        frameHeight = filmStrip.getHeight() / 2;
    }
    else
    {
        numFrames = 0;
    }

    repaint();
}

void FilmstripButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    if (filmStrip.isNull() || numFrames < 2 || isHorizontal)
        return;

    const int frame = shouldDrawButtonAsDown ? 1 : 0;
    g.drawImage (filmStrip, 0, 0, frameWidth, frameHeight, 0, frame * frameHeight, frameWidth, frameHeight);
}
