/*
 * Draws the knob strip frame by frame. It also supplies the angle mapping that the background's
 * scale ticks reuse, so the pointer in frame k lines up with the printed scale. Each frame is
 * clipped to its square and painted by drawKnob. drawKnob sizes every part from bodyRadius of the
 * frame's rounded width.
 */
#include "KnobArtist.h"

#include "ArtworkStyle.h"

#include <cmath>

float KnobArtist::angleForFrame (int frame, int frameCount) noexcept
{
    // Frames are spread evenly over 270 degrees. With 97 frames, frame 48 gives position 0.5 and
    // an angle of 0 (twelve o'clock). A frameCount of 1 or less gives position 0, so the single
    // frame points at -135 degrees.
    const float position = frameCount > 1 ? static_cast<float> (frame) / static_cast<float> (frameCount - 1) : 0.0f;
    return juce::degreesToRadians (-135.0f + 270.0f * position);
}

juce::Image KnobArtist::drawStrip (int size, int frameCount)
{
    // The strip is ARGB, cleared to transparent, so only what drawKnob paints covers the panel.
    juce::Image strip (juce::Image::ARGB, size, size * frameCount, true);
    juce::Graphics g (strip);
    for (int frame = 0; frame < frameCount; ++frame)
    {
        const auto area = juce::Rectangle<int> (0, frame * size, size, size).toFloat();
        juce::Graphics::ScopedSaveState state (g);
        // Each frame is clipped to its square so the shadow rings cannot spill into a neighbouring
        // frame; the save state restores the clip afterwards.
        g.reduceClipRegion (area.toNearestInt());
        drawKnob (g, area, angleForFrame (frame, frameCount));
    }
    return strip;
}

void KnobArtist::drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float angle)
{
    // The rounded width feeds bodyRadius, the same integer size the background passes for its
    // scales, which keeps skirt and ticks in step. For size 64, r = 19.84.
    const int size = juce::roundToInt (area.getWidth());
    const auto centre = area.getCentre();
    const float r = bodyRadius (size);
    const float sizeF = area.getWidth();

    ArtworkStyle::drawRoundShadow (g, centre, r, 0.10f * sizeF, 0.6f);

    // Skirt: a dark ring whose knurled rim turns with the knob.
    const auto skirt = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (ArtworkStyle::knobSkirt.brighter (0.5f), centre.x, skirt.getY(),
                                             ArtworkStyle::knobSkirt, centre.x, skirt.getBottom(), false));
    g.fillEllipse (skirt);
    constexpr int notches = 28;
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    for (int i = 0; i < notches; ++i)
    {
        // Notch angles are offset by angle, so the knurling turns with the pointer from frame to
        // frame. Each notch spans from 0.91 r to half a pixel inside the rim.
        const float a = angle + juce::MathConstants<float>::twoPi * static_cast<float> (i) / notches;
        g.drawLine (juce::Line<float> (ArtworkStyle::polar (centre, r - 0.09f * r, a),
                                       ArtworkStyle::polar (centre, r - 0.5f, a)), 1.2f);
    }
    g.setColour (juce::Colours::black);
    g.drawEllipse (skirt.reduced (0.5f), 1.0f);

    // Cap: lit from above, a fixed light whatever the knob's angle.
    const float capRadius = 0.78f * r;
    const auto cap = juce::Rectangle<float> (2.0f * capRadius, 2.0f * capRadius).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (ArtworkStyle::knobBody.brighter (0.55f), centre.x, cap.getY(),
                                             ArtworkStyle::knobBody.darker (0.35f), centre.x, cap.getBottom(), false));
    g.fillEllipse (cap);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawEllipse (cap.reduced (0.6f), 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (cap.expanded (0.4f), 0.8f);
    // The gloss is a white-to-clear gradient over the cap's upper part: the ellipse is cut to
    // capRadius in height.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.10f), centre.x, cap.getY(),
                                             juce::Colours::white.withAlpha (0.0f), centre.x, centre.y, false));
    g.fillEllipse (cap.reduced (1.5f).withHeight (capRadius));

    // Pointer: a light bar from near the centre out over the skirt.
    const float thickness = juce::jmax (3.0f, 0.05f * sizeF);
    const juce::Line<float> pointer (ArtworkStyle::polar (centre, 0.22f * r, angle),
                                     ArtworkStyle::polar (centre, 0.93f * r, angle));
    juce::Path line;
    line.startNewSubPath (pointer.getStart());
    line.lineTo (pointer.getEnd());
    juce::Path shadowPath, light;
    // The same line is stroked 2 px wider and filled in translucent black first. This gives the
    // light bar a dark outline.
    juce::PathStrokeType (thickness + 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (shadowPath, line);
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (light, line);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillPath (shadowPath);
    g.setColour (ArtworkStyle::knobPointer);
    g.fillPath (light);
}
