/*
 * Paints the frame strips of the push controls into images. Each public function sizes an opaque
 * strip from a rectangle in PanelLayout and stacks the frames vertically. It then calls one
 * private drawer per frame with that frame's area and state. The drawers combine ArtworkStyle's
 * plate, recess and lettering helpers with colours chosen per state. A sunk cap and a one-pixel
 * drop of the label or glyph show the pressed look. The lamp and kick pad frames are clipped to
 * their own rectangle, so nothing they paint lands in the next frame.
 */
#include "ControlArtist.h"

#include "ArtworkStyle.h"
#include "PanelLayout.h"

#include <cmath>

juce::Image ControlArtist::drawProgramButtonStrip (const juce::String& label)
{
    const int programButtonWidth = PanelLayout::prevButton.getWidth();
    const int programButtonHeight = PanelLayout::prevButton.getHeight();
    // The image is opaque RGB, cleared on creation. Frame k occupies rows k * height up to (k + 1)
    // * height, and frame 1 is drawn in the down state.
    juce::Image strip (juce::Image::RGB, programButtonWidth, 2 * programButtonHeight, true);
    juce::Graphics g (strip);
    for (int frame = 0; frame < 2; ++frame)
        drawProgramButton (g, juce::Rectangle<int> (0, frame * programButtonHeight, programButtonWidth,
                                                    programButtonHeight).toFloat(), label, frame == 1);
    return strip;
}

juce::Image ControlArtist::drawRoutingButtonStrip()
{
    const int routingButtonWidth = PanelLayout::routingButton.getWidth();
    const int routingButtonHeight = PanelLayout::routingButton.getHeight();
    juce::Image strip (juce::Image::RGB, routingButtonWidth, 2 * routingButtonHeight, true);
    juce::Graphics g (strip);
    // Same layout as the program strip, sized from the routing button's place: frame 0 up, frame 1
    // down.
    for (int frame = 0; frame < 2; ++frame)
        drawRoutingButton (g, juce::Rectangle<int> (0, frame * routingButtonHeight, routingButtonWidth,
                                                    routingButtonHeight).toFloat(), frame == 1);
    return strip;
}

juce::Image ControlArtist::drawRoutingLampStrip()
{
    const int lampStripWidth = PanelLayout::routingLamps.getWidth();
    const int lampFrameHeight = PanelLayout::routingLamps.getHeight();
    // There is one frame per lamp, and each frame is as tall as the whole lamp column. Frame k
    // therefore shows every lamp, with only lamp k lit.
    juce::Image strip (juce::Image::RGB, lampStripWidth, PanelLayout::lampCount * lampFrameHeight, true);
    juce::Graphics g (strip);
    for (int frame = 0; frame < PanelLayout::lampCount; ++frame)
    {
        const auto area = juce::Rectangle<int> (0, frame * lampFrameHeight, lampStripWidth, lampFrameHeight).toFloat();
        // The save state restores the clip after each frame. The clip keeps the recess edges and
        // the lamp halos inside this frame's rectangle.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area.toNearestInt());
        g.setColour (ArtworkStyle::sectionBottom);
        g.fillRect (area);
        ArtworkStyle::drawRecess (g, area.reduced (1.0f, 0.5f), 5.0f, ArtworkStyle::recess);
        for (int row = 0; row < PanelLayout::lampCount; ++row)
            drawLamp (g, { area.getCentreX(), area.getY() + static_cast<float> (PanelLayout::lampCentreY (row)) },
                      row == frame);
    }
    return strip;
}

juce::Image ControlArtist::drawKickPadStrip()
{
    const auto pad = PanelLayout::kickPad;
    const int padWidth = pad.getWidth(), padHeight = pad.getHeight();
    juce::Image strip (juce::Image::RGB, padWidth, 3 * padHeight, true);
    juce::Graphics g (strip);
    for (int frame = 0; frame < 3; ++frame)
    {
        // Each frame is clipped to its rectangle and then translated, so the pad's rectangle in
        // panel coordinates lands on the frame: panel point (pad.x, pad.y) maps to (0, frame *
        // padHeight). fillPanel then paints exactly the gradient and grain the background has at
        // that spot, so the opaque pad image blends into the panel.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, frame * padHeight, padWidth, padHeight);
        // The pad's corner of the panel, continuing the background's ground.
        {
            // This inner save state drops the translation again before drawPad, which draws in
            // strip coordinates.
            juce::Graphics::ScopedSaveState ground (g);
            g.addTransform (juce::AffineTransform::translation (static_cast<float> (-pad.getX()),
                                                                static_cast<float> (frame * padHeight - pad.getY())));
            ArtworkStyle::fillPanel (g, pad, PanelLayout::height);
        }
        // The frame index doubles as the state drawPad reads: 0 idle, 1 hover, 2 pressed.
        drawPad (g, juce::Rectangle<int> (0, frame * padHeight, padWidth, padHeight).toFloat(), frame);
    }
    return strip;
}

void ControlArtist::drawProgramButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label,
                                       bool down)
{
    // The recess colour fills the whole frame first, so the 1.5 px margin round the cap reads as
    // the slot the button sits in.
    g.setColour (ArtworkStyle::recess);
    g.fillRect (area);
    auto cap = area.reduced (1.5f, 1.5f);
    if (down)
    {
        // When down, the cap's gradient runs dark to light, the reverse of a raised plate, with a
        // shadow line under its top edge. The label drops one pixel and turns to the spring
        // accent.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF1C1F23), 0.0f, cap.getY(),
                                                 juce::Colour (0xFF2A2E34), 0.0f, cap.getBottom(), false));
        g.fillRoundedRectangle (cap, 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawLine (cap.getX() + 2.0f, cap.getY() + 1.0f, cap.getRight() - 2.0f, cap.getY() + 1.0f, 1.5f);
        ArtworkStyle::drawLettering (g, label, cap.translated (0.0f, 1.0f), ArtworkStyle::buttonSize, true,
                                     ArtworkStyle::springAccent);
    }
    else
    {
        ArtworkStyle::drawPlate (g, cap, 3.0f, juce::Colour (0xFF4C525B), juce::Colour (0xFF31353B));
        ArtworkStyle::drawLettering (g, label, cap, ArtworkStyle::buttonSize, true, ArtworkStyle::caption);
    }
}

void ControlArtist::drawRoutingButton (juce::Graphics& g, juce::Rectangle<float> area, bool down)
{
    g.setColour (ArtworkStyle::sectionBottom);
    g.fillRect (area);
    // The recess is inset half a pixel over the section colour. The cap is inset 3.5 px, so a ring
    // of recess shows round it.
    ArtworkStyle::drawRecess (g, area.reduced (0.5f), 5.0f, ArtworkStyle::recess);
    auto cap = area.reduced (3.5f, 3.5f);
    const juce::Colour glyphColour = down ? ArtworkStyle::springAccent : ArtworkStyle::caption;
    if (down)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF1E2126), 0.0f, cap.getY(),
                                                 juce::Colour (0xFF2C3036), 0.0f, cap.getBottom(), false));
        g.fillRoundedRectangle (cap, 4.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawLine (cap.getX() + 3.0f, cap.getY() + 1.5f, cap.getRight() - 3.0f, cap.getY() + 1.5f, 2.0f);
        // Moving the cap one pixel down shifts the ring arrow and the grip lines with it, the same
        // pressed cue as the program button's label.
        cap.translate (0.0f, 1.0f);
    }
    else
    {
        ArtworkStyle::drawPlate (g, cap, 4.0f, juce::Colour (0xFF4E545D), juce::Colour (0xFF2E3238));
    }

    // A ring arrow: the button steps to the next routing and wraps round.
    const auto centre = cap.getCentre();
    const float radius = 8.5f;
    juce::Path ring;
    // The arc runs clockwise from 40 to 320 degrees, measured from twelve o'clock. This leaves an
    // 80 degree gap at the top, where the arrow head sits.
    ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::degreesToRadians (40.0f),
                        juce::degreesToRadians (320.0f), true);
    g.setColour (glyphColour);
    g.strokePath (ring, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // Arrow head on the arc's end, pointing along its clockwise travel.
    const float end = juce::degreesToRadians (320.0f);
    const auto base = ArtworkStyle::polar (centre, radius, end);
    // along is the derivative of polar at end, which is the clockwise tangent; across is the
    // outward radial. The tip lies 4.5 px ahead of the arc's end and the base 1 px behind it,
    // spanning 8 px across the stroke.
    const juce::Point<float> along (std::cos (end), std::sin (end));
    const juce::Point<float> across (std::sin (end), -std::cos (end));
    const auto tip = base + along * 4.5f;
    juce::Path head;
    head.addTriangle (tip, base - along * 1.0f + across * 4.0f, base - along * 1.0f - across * 4.0f);
    g.fillPath (head);

    // Grip lines above and below the arrow.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // Each set has three 16 px lines, 4 px apart. The upper set lies 10, 14 and 18 px below the
    // cap's top; the lower set lies 19, 15 and 11 px above its bottom.
    for (int i = 0; i < 3; ++i)
    {
        const float dy = 4.0f * static_cast<float> (i);
        g.fillRect (cap.getCentreX() - 8.0f, cap.getY() + 10.0f + dy, 16.0f, 1.0f);
        g.fillRect (cap.getCentreX() - 8.0f, cap.getBottom() - 19.0f + dy, 16.0f, 1.0f);
    }
}

void ControlArtist::drawLamp (juce::Graphics& g, juce::Point<float> centre, bool lit)
{
    const float radius = 7.0f;
    // The bezel is 2.5 px wider than the lens all round, dark at the top and lighter at the
    // bottom, so it reads as a hole.
    const auto bezel = juce::Rectangle<float> (2.0f * (radius + 2.5f), 2.0f * (radius + 2.5f)).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF050607), centre.x, bezel.getY(),
                                             juce::Colour (0xFF4A5059), centre.x, bezel.getBottom(), false));
    g.fillEllipse (bezel);

    const auto lens = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    if (lit)
    {
        // The halo is five discs from radius 13 down to 8.2, each at alpha 0.07, so the glow
        // thickens towards the lens.
        for (int i = 5; i > 0; --i)
        {
            const float r = radius + 1.2f * static_cast<float> (i);
            g.setColour (ArtworkStyle::lampLit.withAlpha (0.07f));
            g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
        }
        // This is a radial gradient (the last argument is true), centred one pixel above the
        // centre and reaching to (cx + r, cy + r), about 9.9 px away for r = 7. The lens edge at 7
        // px reaches only about 0.71 of that distance, short of the darkest stop. At 0.45 the
        // gradient passes through the plain lamp colour.
        juce::ColourGradient glow (juce::Colour (0xFFFFF6DA), centre.x, centre.y - 1.0f,
                                   ArtworkStyle::lampLit.darker (0.25f), centre.x + radius, centre.y + radius, true);
        glow.addColour (0.45, ArtworkStyle::lampLit);
        g.setGradientFill (glow);
        g.fillEllipse (lens);
    }
    else
    {
        juce::ColourGradient dark (ArtworkStyle::lampUnlit.brighter (0.15f), centre.x, centre.y - radius,
                                   ArtworkStyle::lampUnlit.darker (0.6f), centre.x, centre.y + radius, false);
        g.setGradientFill (dark);
        g.fillEllipse (lens);
    }
    // A small specular spot sits near the top of the lens and is brighter when the lamp is lit.
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.55f : 0.14f));
    g.fillEllipse (centre.x - 3.5f, centre.y - radius + 1.5f, 5.0f, 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (lens, 0.8f);
}

void ControlArtist::drawPad (juce::Graphics& g, juce::Rectangle<float> area, int state)
{
    // Any state other than 1 or 2 draws the idle pad.
    const bool hover = state == 1;
    const bool pressed = state == 2;
    // The pad is inset 12 px on each side, then grown 2 px upward; a negative trim extends the
    // top.
    auto pad = area.reduced (12.0f, 12.0f).withTrimmedTop (-2.0f);
    const float corner = 14.0f;

    // Seat: the pad sits in a recessed well.
    ArtworkStyle::drawRecess (g, pad.expanded (5.0f), corner + 4.0f, ArtworkStyle::recess);

    // Unpressed, a shadow 3 px below gives the pad height. Pressed, the pad itself drops 2 px and
    // casts no shadow, so everything drawn after this moves with it.
    if (! pressed)
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (pad.translated (0.0f, 3.0f), corner);
    }
    else
    {
        pad.translate (0.0f, 2.0f);
    }

    const juce::Colour top = pressed ? juce::Colour (0xFF2A2318) : (hover ? juce::Colour (0xFF4A505A) : juce::Colour (0xFF40454E));
    const juce::Colour bottom = pressed ? juce::Colour (0xFF3A2C16) : (hover ? juce::Colour (0xFF31353C) : juce::Colour (0xFF2B2F35));
    g.setGradientFill (juce::ColourGradient (top, 0.0f, pad.getY(), bottom, 0.0f, pad.getBottom(), false));
    g.fillRoundedRectangle (pad, corner);

    if (pressed)
    {
        // The struck pad glows from its centre.
        juce::ColourGradient glow (ArtworkStyle::springAccent.withAlpha (0.55f), pad.getCentreX(), pad.getCentreY(),
                                   ArtworkStyle::springAccent.withAlpha (0.0f), pad.getCentreX() + 0.55f * pad.getWidth(),
                                   pad.getCentreY(), true);
        g.setGradientFill (glow);
        g.fillRoundedRectangle (pad, corner);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawLine (pad.getX() + corner, pad.getY() + 1.5f, pad.getRight() - corner, pad.getY() + 1.5f, 3.0f);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha (hover ? 0.25f : 0.14f));
        g.drawLine (pad.getX() + corner, pad.getY() + 1.0f, pad.getRight() - corner, pad.getY() + 1.0f, 1.0f);
    }

    // Rim: amber when the pointer is over the pad or it is struck.
    if (hover || pressed)
    {
        g.setColour (ArtworkStyle::springAccent.withAlpha (pressed ? 1.0f : 0.85f));
        g.drawRoundedRectangle (pad.reduced (1.0f), corner - 1.0f, 2.0f);
    }
    else
    {
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawRoundedRectangle (pad.reduced (0.5f), corner, 1.0f);
    }

    // Fine texture: rows of small dimples, like a rubber drum pad.
    g.setColour (juce::Colours::black.withAlpha (0.16f));
    // A dimple falls every 8 px, starting 10 px below the pad's top and 12 px in from its left.
    // The rows stop before the last 8 px and the columns before the last 10 px. The loop bounds
    // follow the pressed offset.
    for (float y = pad.getY() + 10.0f; y < pad.getBottom() - 8.0f; y += 8.0f)
        for (float x = pad.getX() + 12.0f; x < pad.getRight() - 10.0f; x += 8.0f)
            g.fillEllipse (x, y, 2.0f, 2.0f);

    const juce::Colour text = pressed ? ArtworkStyle::springAccent.brighter (0.3f)
                                      : (hover ? juce::Colours::white : ArtworkStyle::caption);
    // KICK fills the pad less 14 px at the top and 26 px at the bottom. The lower line sits in a
    // 24 px band ending 12 px above the pad's bottom. drawLettering narrows either text if it is
    // too wide.
    ArtworkStyle::drawLettering (g, "KICK", pad.withTrimmedBottom (26.0f).withTrimmedTop (14.0f), 34.0f, true,
                                 text, juce::Justification::centred, 0.22f);
    ArtworkStyle::drawLettering (g, "HIT THE SPRINGS", pad.withTrimmedTop (pad.getHeight() - 36.0f).withTrimmedBottom (12.0f),
                                 ArtworkStyle::smallSize, true,
                                 pressed ? ArtworkStyle::springAccent : ArtworkStyle::captionDim,
                                 juce::Justification::centred, 0.2f);
}
