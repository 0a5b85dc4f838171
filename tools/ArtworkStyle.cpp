/*
 * Provides the shared drawing helpers. It loads the font files once and narrows lettering to fit
 * its box. It also paints plates, recesses, the grained panel ground and soft round shadows from
 * fixed alpha layers. Every helper is static and sets its own colour or gradient on the Graphics
 * it is given, so a caller must set its colour again after any call. Other artists rely on two
 * rules kept here: the ground's gradient and grain follow absolute panel coordinates, and polar
 * angles run clockwise from twelve o'clock.
 */
#include "ArtworkStyle.h"

#include <cmath>
#include <iostream>

namespace
{
// Reads a font file from the system font folder into memory. If the read fails, it logs to stderr
// and returns nullptr, which font() takes as the cue to use the framework's sans serif instead.
juce::Typeface::Ptr loadTypeface (const char* fileName)
{
    const juce::File file (juce::String ("/usr/share/fonts/truetype/dejavu/") + fileName);
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
    {
        std::cerr << "artwork: font " << file.getFullPathName() << " missing, using the default sans serif\n";
        return nullptr;
    }
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}
} // namespace

juce::Font ArtworkStyle::font (float height, bool bold)
{
    // These are function statics, so each file is read once, on the first call. The typeface or
    // nullptr is then kept for the program's life, which means an unreadable file is reported only
    // once.
    static const juce::Typeface::Ptr regular = loadTypeface ("DejaVuSans.ttf");
    static const juce::Typeface::Ptr heavy = loadTypeface ("DejaVuSans-Bold.ttf");

    const auto& face = bold ? heavy : regular;
    if (face == nullptr)
        return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
    return juce::Font (face).withHeight (height);
}

void ArtworkStyle::drawLettering (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                  float height, bool bold, juce::Colour colour,
                                  juce::Justification justification, float tracking)
{
    auto f = font (height, bold).withExtraKerningFactor (tracking);
    // Narrow the letters rather than let a long name touch its neighbour.
    const float natural = f.getStringWidthFloat (text);
    // Tracking is applied before measuring, so natural already includes the extra spacing. Text
    // wider than the area is squeezed to fit exactly: 120 px of text in a 100 px area gets a
    // horizontal scale of 100 / 120 ≈ 0.83. Text that fits keeps its natural width.
    if (natural > area.getWidth())
        f.setHorizontalScale (area.getWidth() / natural);
    g.setFont (f);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

void ArtworkStyle::drawPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner,
                              juce::Colour top, juce::Colour bottom)
{
    // The drop shadow is the same shape one pixel lower. It is painted first, so the gradient body
    // covers all of it but its bottom edge.
    g.setColour (shadow.withAlpha (0.6f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f), corner);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    // The highlight runs between the corner arcs, half a pixel down so the 1 px line falls on a
    // whole pixel row. The outline is inset half a pixel for the same reason, which keeps the
    // stroke inside area.
    g.drawLine (area.getX() + corner, area.getY() + 0.5f, area.getRight() - corner, area.getY() + 0.5f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

void ArtworkStyle::drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill)
{
    // This gives the lit lower edge: a faint white copy one pixel lower, which the shadow fill
    // that follows mostly covers.
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f), corner);
    g.setColour (shadow);
    g.fillRoundedRectangle (area, corner);
    g.setColour (fill);
    // The fill is trimmed 1.5 px at the top and 0.5 px at the sides. This leaves the shadow colour
    // showing as the recess's upper and side walls.
    g.fillRoundedRectangle (area.withTrimmedTop (1.5f).reduced (0.5f, 0.0f), corner);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawLine (area.getX() + corner, area.getY() + 2.0f, area.getRight() - corner, area.getY() + 2.0f, 1.0f);
}

void ArtworkStyle::fillPanel (juce::Graphics& g, juce::Rectangle<int> area, int panelHeight)
{
    // The gradient spans 0 to panelHeight in the Graphics' coordinates, not in area's. A piece of
    // the panel painted on its own therefore matches the full background, provided the caller
    // translates it to its panel position first.
    g.setGradientFill (juce::ColourGradient (panelTop, 0.0f, 0.0f, panelBottom, 0.0f, (float) panelHeight, false));
    g.fillRect (area);
    // Brushed grain: a fixed integer hash of the row, so every run draws the same lines.
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // The shift keeps the top 8 bits of the 32-bit product, so hash ranges over 0..255 and
        // alpha over 0.012..0.030. The low bit picks a light or a dark line. For y = 0 the hash is
        // 0, giving a black line at alpha 0.012.
        const unsigned hash = (static_cast<unsigned> (y) * 2654435761u) >> 24;
        const float alpha = 0.012f + 0.018f * static_cast<float> (hash) / 255.0f;
        g.setColour ((hash & 1u) != 0 ? juce::Colours::white.withAlpha (alpha) : juce::Colours::black.withAlpha (alpha));
        g.fillRect (area.getX(), y, area.getWidth(), 1);
    }
}

void ArtworkStyle::drawRoundShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float spread,
                                    float strength)
{
    constexpr int rings = 8;
    // Rings are painted from the widest (radius + spread) to the narrowest (radius + spread / 8),
    // each at strength / 8. Overlaps build up towards the centre: with strength 0.6, each ring
    // adds 0.075 alpha. Every ring is shifted down by 0.35 * spread, so the shadow falls below the
    // circle.
    for (int i = rings; i > 0; --i)
    {
        const float r = radius + spread * static_cast<float> (i) / static_cast<float> (rings);
        g.setColour (juce::Colours::black.withAlpha (strength / static_cast<float> (rings)));
        g.fillEllipse (centre.x - r, centre.y - r + spread * 0.35f, 2.0f * r, 2.0f * r);
    }
}

juce::Point<float> ArtworkStyle::polar (juce::Point<float> centre, float radius, float angle)
{
    // The turn is clockwise on screen because y grows downward. Angle 0 gives the top point (cx,
    // cy - r), and angle π/2 gives the right point (cx + r, cy).
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}
