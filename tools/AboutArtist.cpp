/*
 * Paints the about screen as a fresh transparent ARGB image at the panel's size on each call.
 * drawAboutScreen lays down a darkening veil, then a shadowed rounded card holding a coil drawn by
 * drawSpring, the lettering and two accent bars, then a closing hint near the bottom edge. Last
 * comes a small block piece that drawBlockIcon centres in the panel's hidden corner. The functions
 * are static and share no state, so drawing order alone decides what covers what.
 */
#include "AboutArtist.h"

#include "ArtworkStyle.h"
#include "PanelLayout.h"

#include <cmath>

juce::Image AboutArtist::drawAboutScreen()
{
    // The image starts fully transparent, and the veil's top colour has alpha 0.9, so a panel
    // composited underneath stays faintly visible.
    juce::Image image (juce::Image::ARGB, PanelLayout::width, PanelLayout::height, true);
    juce::Graphics g (image);
    const auto bounds = image.getBounds().toFloat();

    // Veil: the panel stays faintly visible behind.
    g.setGradientFill (juce::ColourGradient (ArtworkStyle::panelTop.darker (0.4f).withAlpha (0.9f), 0.0f, 0.0f,
                                             ArtworkStyle::shadow, 0.0f, bounds.getBottom() - 60.0f, false));
    // The gradient runs vertically and ends 60 px above the bottom, so the lowest 60 px are flat
    // shadow colour, a calm band for the version line.
    g.fillRect (bounds);

    // Card.
    const juce::Rectangle<float> card (110.0f, 40.0f, 580.0f, 298.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // Drawn before the card, this half-black copy is moved down 3 px and grown by 2 px on each
    // side, so it shows only as a rim and a lower shadow.
    g.fillRoundedRectangle (card.translated (0.0f, 3.0f).expanded (2.0f), 12.0f);
    g.setGradientFill (juce::ColourGradient (ArtworkStyle::sectionTop, 0.0f, card.getY(),
                                             ArtworkStyle::sectionBottom.darker (0.2f), 0.0f, card.getBottom(), false));
    g.fillRoundedRectangle (card, 12.0f);
    g.setColour (ArtworkStyle::sectionEdge);
    // Shrinking by half a pixel puts the 1 px stroke on whole pixels instead of blurring it across
    // two.
    g.drawRoundedRectangle (card.reduced (0.5f), 12.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    // The highlight is inset 12 px at each end, the corner radius, so it stays inside the rounded
    // corners.
    g.drawLine (card.getX() + 12.0f, card.getY() + 1.5f, card.getRight() - 12.0f, card.getY() + 1.5f, 1.0f);

    // The coil is 500 × 44 px, starting 40 px in from each card side and at y 68.
    drawSpring (g, { card.getX() + 40.0f, card.getY() + 28.0f, card.getWidth() - 80.0f, 44.0f });

    ArtworkStyle::drawLettering (g, "OSTRILON", { card.getX(), card.getY() + 84.0f, card.getWidth(), 62.0f }, 60.0f,
                                 true, ArtworkStyle::caption, juce::Justification::centred, 0.2f);
    g.setColour (ArtworkStyle::springAccent);
    // With the card's centre at x 400, the amber bar spans 338–398 and the teal one 402–462,
    // leaving a 4 px gap at the centre.
    g.fillRect (card.getCentreX() - 62.0f, card.getY() + 152.0f, 60.0f, 3.0f);
    g.setColour (ArtworkStyle::digitalAccent);
    g.fillRect (card.getCentreX() + 2.0f, card.getY() + 152.0f, 60.0f, 3.0f);
    ArtworkStyle::drawLettering (g, "SPRING + DIGITAL REVERB", { card.getX(), card.getY() + 166.0f, card.getWidth(), 20.0f },
                                 15.0f, false, ArtworkStyle::captionDim, juce::Justification::centred, 0.22f);

    ArtworkStyle::drawLettering (g, "DESIGNED AND BUILT BY", { card.getX(), card.getY() + 222.0f, card.getWidth(), 14.0f },
                                 ArtworkStyle::smallSize, false, ArtworkStyle::captionDim, juce::Justification::centred, 0.22f);
    ArtworkStyle::drawLettering (g, "WENDLOWE", { card.getX(), card.getY() + 240.0f, card.getWidth(), 32.0f }, 28.0f, true,
                                 ArtworkStyle::caption, juce::Justification::centred, 0.18f);

    // The version line is drawn over the band below the card by the screen itself; nothing else goes there.
    ArtworkStyle::drawLettering (g, "CLICK TO CLOSE", { 200.0f, 410.0f, 400.0f, 12.0f }, 9.0f, false,
                                 ArtworkStyle::tickMinor, juce::Justification::centred, 0.2f);

    // The icon is drawn last, so the veil and the card never cover it.
    drawBlockIcon (g, PanelLayout::hiddenCorner.toFloat());
    return image;
}

void AboutArtist::drawSpring (juce::Graphics& g, juce::Rectangle<float> area)
{
    // A coil spring seen from the side: amber turns, fading to teal where the digital tail takes over.
    constexpr int turns = 18;
    // The coil's peak-to-peak height is 0.84 of the area's height, 36.96 px for a 44 px area,
    // which leaves a margin above and below.
    const float amplitude = 0.42f * area.getHeight();
    juce::Path coil;
    // 24 segments per turn give 432 segments, or 433 points, enough to keep the curve smooth.
    constexpr int steps = turns * 24;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = static_cast<float> (i) / static_cast<float> (steps);
        const float x = area.getX() + t * area.getWidth();
        // The cosine starts at its peak, so the coil begins at the top edge, and because there are
        // 18 whole turns it also ends at the top.
        const float y = area.getCentreY() - amplitude * std::cos (juce::MathConstants<float>::twoPi * turns * t);
        if (i == 0)
            coil.startNewSubPath (x, y);
        else
            coil.lineTo (x, y);
    }
    g.setGradientFill (juce::ColourGradient (ArtworkStyle::springAccent, area.getX(), 0.0f,
                                             ArtworkStyle::digitalAccent, area.getRight(), 0.0f, false));
    g.strokePath (coil, juce::PathStrokeType (1.6f));
    g.setColour (ArtworkStyle::captionDim);
    // The end posts are 6 px wide and stand 4 px outside each end of the coil.
    g.fillRoundedRectangle (area.getX() - 10.0f, area.getY(), 6.0f, area.getHeight(), 2.0f);
    g.fillRoundedRectangle (area.getRight() + 4.0f, area.getY(), 6.0f, area.getHeight(), 2.0f);
}

void AboutArtist::drawBlockIcon (juce::Graphics& g, juce::Rectangle<float> corner)
{
    // A T-shaped piece of four bevelled cells, as the game draws them.
    const float cell = 6.0f;
    // The T piece is three cells wide and two tall (18 × 12 px) and is centred in the corner.
    const float left = corner.getX() + 0.5f * (corner.getWidth() - 3.0f * cell);
    const float top = corner.getY() + 0.5f * (corner.getHeight() - 2.0f * cell);
    // One cell sits over the middle of a row of three, which gives the T shape.
    const juce::Point<float> cells[] = { { left + cell, top }, { left, top + cell }, { left + cell, top + cell },
                                         { left + 2.0f * cell, top + cell } };
    for (const auto& c : cells)
    {
        g.setColour (ArtworkStyle::springAccent);
        g.fillRect (c.x, c.y, cell, cell);
        g.setColour (ArtworkStyle::lcdWhite.withAlpha (0.8f));
        // Light strips go along the top and left of each cell and dark strips along the bottom and
        // right. The dark strips are drawn second, so they win where the two meet.
        g.fillRect (c.x, c.y, cell, 1.0f);
        g.fillRect (c.x, c.y, 1.0f, cell);
        g.setColour (ArtworkStyle::springAccent.darker (0.8f));
        g.fillRect (c.x, c.y + cell - 1.0f, cell, 1.0f);
        g.fillRect (c.x + cell - 1.0f, c.y, 1.0f, cell);
    }
}
