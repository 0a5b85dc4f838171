/*
 * Builds one 800 x 430 preview by painting PanelArtist's background first and then each control's
 * picture over it at the place PanelLayout gives. Controls come as vertical strips of equal
 * frames, and drawFrame copies one frame out of a strip. The variant picks which frames are shown,
 * how full the meters are, and whether the about screen and its version line take the place of the
 * program name.
 */
#include "PreviewComposer.h"

#include "AboutArtist.h"
#include "ArtworkStyle.h"
#include "ControlArtist.h"
#include "KnobArtist.h"
#include "PanelArtist.h"
#include "PanelLayout.h"

namespace
{
// Copies the frame-th slice of frameHeight rows, at the strip's full width, to (x, y); for a
// 70-pixel knob, frame 12 starts at source row 840.
void drawFrame (juce::Graphics& g, const juce::Image& strip, int frameHeight, int frame, int x, int y)
{
    g.drawImage (strip, x, y, strip.getWidth(), frameHeight, 0, frame * frameHeight, strip.getWidth(), frameHeight);
}

// A control's frame at its place on the panel, as tall as that place.
void drawFrame (juce::Graphics& g, const juce::Image& strip, int frame, juce::Rectangle<int> place)
{
    drawFrame (g, strip, place.getHeight(), frame, place.getX(), place.getY());
}

// Stand-in for the editor's meter: 16 segments, 10 green, 4 yellow, 2 red.
void drawMeter (juce::Graphics& g, juce::Rectangle<int> area, float level)
{
    const juce::Colour colours[] = { juce::Colour (0xFF48A448), juce::Colour (0xFFFFFF48), juce::Colour (0xFFFF0000) };
    const juce::Colour ground (0xFF202020);
    g.setColour (ground);
    g.fillRect (area);
    const int segments = 16;
    // With the 96-pixel meter this gives 6-pixel segments; a height that 16 does not divide leaves
    // the remainder at the top, which is never lit.
    const int segmentHeight = area.getHeight() / segments;
    // Truncates, so 0.55 lights 8 segments; a negative level, such as 0.55 - 0.6 in variant 2,
    // gives 0 and leaves the meter dark.
    const int lit = static_cast<int> (level * segments);
    for (int i = 0; i < lit; ++i)
    {
        const auto r = juce::Rectangle<int> (area.getX(), area.getBottom() - (i + 1) * segmentHeight, area.getWidth(), segmentHeight);
        // Segments 0 to 9 are green, 10 to 13 yellow, 14 and 15 red; level 0.95 lights 15 of them,
        // ending on one red.
        g.setColour (colours[i < 10 ? 0 : (i < 14 ? 1 : 2)]);
        g.fillRect (r);
        g.setColour (ground);
        g.drawRect (r, 1);
    }
    g.setColour (ground.brighter (0.4f));
    g.drawRect (area, 1);
}
} // namespace

juce::Image PreviewComposer::compose (int variant)
{
    juce::Image image (juce::Image::RGB, PanelLayout::width, PanelLayout::height, true);
    juce::Graphics g (image);
    g.drawImageAt (PanelArtist::drawBackground(), 0, 0);

    // Both strips are drawn once and shared by all nineteen knobs; each spot's size picks which
    // one it uses.
    const auto small = KnobArtist::drawStrip (PanelLayout::smallKnob, PanelLayout::knobFrames);
    const auto big = KnobArtist::drawStrip (PanelLayout::bigKnob, PanelLayout::knobFrames);
    // index counts the knobs so that, with variant 1 adding 48, knob 5 lands on frame 108 % 97 =
    // 11.
    int index = 0;
    for (const auto& spot : PanelLayout::knobs)
    {
        // Spread the knobs over the whole travel: 0, 12, 24, ... 96, then again.
        const int frame = (index * 12 + variant * 48) % PanelLayout::knobFrames;
        const auto& strip = spot.size == PanelLayout::bigKnob ? big : small;
        drawFrame (g, strip, spot.size, frame, spot.x, spot.y);
        ++index;
    }

    // Variant 1 swaps the pressed frames of the next and file buttons and advances the routing
    // button, lamp and pad frames; variant 2 uses the same frames as variant 0.
    const bool down = variant == 1;
    drawFrame (g, ControlArtist::drawProgramButtonStrip ("<<"), 0, PanelLayout::prevButton);
    drawFrame (g, ControlArtist::drawProgramButtonStrip (">>"), down ? 1 : 0, PanelLayout::nextButton);
    drawFrame (g, ControlArtist::drawProgramButtonStrip ("WRITE"), 0, PanelLayout::writeButton);
    drawFrame (g, ControlArtist::drawProgramButtonStrip ("FILE"), down ? 0 : 1, PanelLayout::fileButton);

    drawFrame (g, ControlArtist::drawRoutingButtonStrip(), down ? 1 : 0, PanelLayout::routingButton);
    drawFrame (g, ControlArtist::drawRoutingLampStrip(), down ? 2 : 1, PanelLayout::routingLamps);
    drawFrame (g, ControlArtist::drawKickPadStrip(), down ? 2 : 1, PanelLayout::kickPad);

    const float levels[] = { 0.55f, 0.8f, 0.95f };
    for (int i = 0; i < 3; ++i)
        drawMeter (g, PanelLayout::meterBounds (PanelLayout::meters[i]), levels[i] - 0.3f * static_cast<float> (variant));

    // Returns before the program name is drawn, so that text does not land on top of the about
    // screen.
    if (variant == 2)
    {
        // The about screen over the panel, with its version line as the screen's label draws it.
        g.drawImageAt (AboutArtist::drawAboutScreen(), 0, 0);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (12.0f));
        g.drawText ("Version: 1.0.2 - build date: 7 Mar 2025 ", PanelLayout::versionStrip.reduced (5, 1),
                    juce::Justification::centred, true);
        return image;
    }

    // The program name as the editor's label shows it: bold 14, centred left with the label's default border.
    g.setColour (ArtworkStyle::displayText);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText ("Dark Plate Spring", PanelLayout::programDisplay.reduced (5, 1), juce::Justification::centredLeft, true);
    return image;
}
