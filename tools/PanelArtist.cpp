/*
 * Paints the opaque panel background. It covers the ground, the header marks and the section
 * frames. It adds the scales and captions under every knob, the seats of the meters and controls,
 * and the routing diagram. drawBackground calls the helpers in a fixed order, so later parts lie
 * over the section frames. Positions come from PanelLayout and radii from KnobArtist. This is how
 * the scales line up with the knob strip, which is drawn separately and shows them through its
 * transparent corners.
 */
#include "PanelArtist.h"

#include "ArtworkStyle.h"
#include "KnobArtist.h"

namespace
{
// A labelled block of the routing diagram: S (spring) or D (digital).
void drawBlock (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& letter, juce::Colour accent)
{
    // A dark box with an accent outline and letter. Tracking 0 keeps the single letter centred.
    g.setColour (ArtworkStyle::recess);
    g.fillRoundedRectangle (box, 2.5f);
    g.setColour (accent);
    g.drawRoundedRectangle (box.reduced (0.5f), 2.5f, 1.2f);
    ArtworkStyle::drawLettering (g, letter, box, 11.0f, true, accent, juce::Justification::centred, 0.0f);
}

void drawWire (juce::Graphics& g, juce::Path wire)
{
    g.setColour (ArtworkStyle::captionDim);
    // Butt caps end a wire exactly at its end point, with no overshoot into boxes or arrow heads.
    g.strokePath (wire, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void drawArrowHead (juce::Graphics& g, juce::Point<float> tip)
{
    juce::Path head;
    // The head always points right: tip at (x, y), base 5 px back, 6 px tall.
    head.addTriangle (tip.x, tip.y, tip.x - 5.0f, tip.y - 3.0f, tip.x - 5.0f, tip.y + 3.0f);
    g.setColour (ArtworkStyle::captionDim);
    g.fillPath (head);
}

void drawArrow (juce::Graphics& g, float x0, float x1, float y)
{
    juce::Path wire;
    wire.startNewSubPath (x0, y);
    // The wire stops 4 px short of the tip, inside the 5 px head, so it does not show through the
    // point.
    wire.lineTo (x1 - 4.0f, y);
    drawWire (g, wire);
    drawArrowHead (g, { x1, y });
}
} // namespace

juce::Colour PanelArtist::accentFor (PanelLayout::Section section)
{
    // levels, and any value outside the listed cases, fall through to the level accent.
    switch (section)
    {
        case PanelLayout::Section::spring:  return ArtworkStyle::springAccent;
        case PanelLayout::Section::digital: return ArtworkStyle::digitalAccent;
        case PanelLayout::Section::levels:  break;
    }
    return ArtworkStyle::levelAccent;
}

juce::Image PanelArtist::drawBackground()
{
    juce::Image image (juce::Image::RGB, PanelLayout::width, PanelLayout::height, true);
    juce::Graphics g (image);
    // The ground fills the whole image with panelHeight as the gradient span. The kick pad strip
    // repeats the same call for its own corner, so the two match.
    ArtworkStyle::fillPanel (g, image.getBounds(), PanelLayout::height);

    drawHeader (g);
    drawSection (g, PanelLayout::springFrame, "SPRING REVERB", ArtworkStyle::springAccent);
    drawSection (g, PanelLayout::digitalFrame, "DIGITAL REVERB", ArtworkStyle::digitalAccent);
    drawSection (g, PanelLayout::levelsFrame, "LEVELS", ArtworkStyle::levelAccent);
    drawSection (g, PanelLayout::routingFrame, "ROUTING", ArtworkStyle::levelAccent);

    for (const auto& spot : PanelLayout::knobs)
        drawKnobScale (g, spot);

    drawMeterSeats (g);
    drawRoutingDiagram (g);
    return image;
}

void PanelArtist::drawHeader (juce::Graphics& g)
{
    // Product mark.
    const auto product = PanelLayout::productMark.toFloat();
    // The mark takes a 30 px line starting 8 px in from the product rectangle's left edge. The two
    // accent bars below it are 14 px wide with a 2 px gap, in the colours of the two reverb
    // sections.
    ArtworkStyle::drawLettering (g, "OSTRILON", product.withTrimmedLeft (8.0f).withHeight (30.0f),
                                 ArtworkStyle::logoSize, true, ArtworkStyle::caption,
                                 juce::Justification::centredLeft, 0.16f);
    g.setColour (ArtworkStyle::springAccent);
    g.fillRect (product.getX() + 9.0f, product.getY() + 30.0f, 14.0f, 2.0f);
    g.setColour (ArtworkStyle::digitalAccent);
    g.fillRect (product.getX() + 25.0f, product.getY() + 30.0f, 14.0f, 2.0f);
    // The subtitle starts 44 px in, just past the bars' right end at 39 px.
    ArtworkStyle::drawLettering (g, "SPRING + DIGITAL REVERB",
                                 { product.getX() + 44.0f, product.getY() + 26.0f, 180.0f, 10.0f },
                                 ArtworkStyle::smallSize - 1.0f, false, ArtworkStyle::captionDim,
                                 juce::Justification::centredLeft, 0.14f);

    // Maker mark.
    const auto maker = PanelLayout::makerMark.toFloat();
    // The maker mark is right-aligned 12 px inside its rectangle, with a 36 px rule beneath that
    // ends at the same inset.
    ArtworkStyle::drawLettering (g, "WENDLOWE", maker.withTrimmedRight (12.0f).withTrimmedTop (9.0f).withHeight (20.0f),
                                 17.0f, true, ArtworkStyle::caption, juce::Justification::centredRight, 0.14f);
    g.setColour (ArtworkStyle::captionDim);
    g.fillRect (maker.getRight() - 48.0f, maker.getY() + 29.0f, 36.0f, 1.0f);

    // Program display and the plate of its four buttons.
    const auto display = PanelLayout::programDisplay.toFloat();
    // The label sits left of the display, in a 56 px box that ends 6 px before it.
    ArtworkStyle::drawLettering (g, "PROGRAM", { display.getX() - 62.0f, display.getY(), 56.0f, display.getHeight() },
                                 ArtworkStyle::smallSize, true, ArtworkStyle::captionDim,
                                 juce::Justification::centredRight, 0.12f);
    // The display's glass is a recess 2 px larger than the display rectangle. A faint reflection
    // fades from its top to its middle.
    ArtworkStyle::drawRecess (g, display.expanded (2.0f), 4.0f, ArtworkStyle::displayGlass);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.05f), 0.0f, display.getY(),
                                             juce::Colours::white.withAlpha (0.0f), 0.0f, display.getCentreY(), false));
    g.fillRoundedRectangle (display.reduced (1.0f), 3.0f);

    // One recess sits under the whole button row: the union of the prevButton and fileButton
    // rectangles, grown by 2 px.
    const auto buttons = PanelLayout::prevButton.getUnion (PanelLayout::fileButton).toFloat();
    ArtworkStyle::drawRecess (g, buttons.expanded (2.0f), 3.0f, ArtworkStyle::recess);
}

void PanelArtist::drawSection (juce::Graphics& g, juce::Rectangle<int> frameInt, const juce::String& title,
                               juce::Colour accent)
{
    const auto frame = frameInt.toFloat();
    const float corner = 7.0f;
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The section is drawn as a shadow 1.5 px below, then the gradient body, a 1 px edge inside
    // the frame, and a faint highlight under the top between the corners.
    g.fillRoundedRectangle (frame.translated (0.0f, 1.5f), corner);
    g.setGradientFill (juce::ColourGradient (ArtworkStyle::sectionTop, 0.0f, frame.getY(),
                                             ArtworkStyle::sectionBottom, 0.0f, frame.getBottom(), false));
    g.fillRoundedRectangle (frame, corner);
    g.setColour (ArtworkStyle::sectionEdge);
    g.drawRoundedRectangle (frame.reduced (0.5f), corner, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawLine (frame.getX() + corner, frame.getY() + 1.5f, frame.getRight() - corner, frame.getY() + 1.5f, 1.0f);

    g.setColour (accent);
    // A 3 x 11 px accent tab marks the title. The title starts 16 px in and is narrowed by
    // drawLettering to fit 160 px.
    g.fillRoundedRectangle (frame.getX() + 8.0f, frame.getY() + 5.0f, 3.0f, 11.0f, 1.0f);
    ArtworkStyle::drawLettering (g, title, { frame.getX() + 16.0f, frame.getY() + 4.0f, 160.0f, 13.0f },
                                 ArtworkStyle::headingSize, true, accent, juce::Justification::centredLeft, 0.14f);
}

void PanelArtist::drawKnobScale (juce::Graphics& g, const PanelLayout::KnobSpot& spot)
{
    const auto centre = PanelLayout::knobCentre (spot);
    const auto accent = accentFor (spot.tone);
    // The radii scale with the knob's integer size, as in KnobArtist. The seat disc is 2 px wider
    // than the knob's skirt, so a dark ring shows round it.
    const float inner = KnobArtist::scaleInnerRadius (spot.size);
    const float outer = KnobArtist::scaleOuterRadius (spot.size);

    // Seat under the knob.
    const float seat = KnobArtist::bodyRadius (spot.size) + 2.0f;
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (juce::Rectangle<float> (2.0f * seat, 2.0f * seat).withCentre (centre));

    constexpr int ticks = 11;
    for (int i = 0; i < ticks; ++i)
    {
        // angleForFrame with 11 positions puts a tick every 27 degrees from -135 to +135, the same
        // sweep as the knob frames. Ticks 0, 5 and 10 (start, centre, end) are major.
        const float angle = KnobArtist::angleForFrame (i, ticks);
        const bool major = i == 0 || i == ticks / 2 || i == ticks - 1;
        g.setColour (major ? accent : ArtworkStyle::tickMinor);
        // Major ticks run from inner to outer + 1 and are 2 px thick in the accent colour. Minor
        // ticks start 1 px further out, end 2 px sooner, and are thinner.
        const float from = major ? inner : inner + 1.0f;
        const float to = major ? outer + 1.0f : outer - 1.0f;
        g.drawLine (juce::Line<float> (ArtworkStyle::polar (centre, from, angle), ArtworkStyle::polar (centre, to, angle)),
                    major ? 2.0f : 1.3f);
    }

    // Captions sit 37 px below the centre whatever the knob size. Big knobs get a 64 px caption in
    // the section accent; the others get 70 px in the plain caption colour.
    const bool big = spot.size == PanelLayout::bigKnob;
    const float captionTop = centre.y + 37.0f;
    const float captionWidth = big ? 64.0f : 70.0f;
    ArtworkStyle::drawLettering (g, spot.caption, { centre.x - 0.5f * captionWidth, captionTop, captionWidth, 13.0f },
                                 ArtworkStyle::captionSize, true, big ? accent : ArtworkStyle::caption,
                                 juce::Justification::centred, 0.06f);
}

void PanelArtist::drawMeterSeats (juce::Graphics& g)
{
    for (const auto& spot : PanelLayout::meters)
    {
        const auto meter = PanelLayout::meterBounds (spot).toFloat();
        // Each meter gets a 1.5 px recess round its bounds in a fixed dark grey. Its caption
        // follows in a 60 px box 1.5 px below the meter.
        ArtworkStyle::drawRecess (g, meter.expanded (1.5f), 2.0f, juce::Colour (0xFF202020));

        // In the strip between the seat and the frame's lower edge, in the
        // colour of its source's scales.
        const float captionWidth = 60.0f;
        ArtworkStyle::drawLettering (g, spot.caption,
                                     { meter.getCentreX() - 0.5f * captionWidth, meter.getBottom() + 1.5f, captionWidth, 10.0f },
                                     ArtworkStyle::smallSize, true, accentFor (spot.tone),
                                     juce::Justification::centred, 0.06f);
    }
}

void PanelArtist::drawRoutingDiagram (juce::Graphics& g)
{
    const auto lamps = PanelLayout::routingLamps;
    // The diagram spans from 6 px right of the lamps to 6 px inside the routing frame's right
    // edge. Each row is centred on its lamp, so each routing is drawn beside the lamp of the same
    // row.
    const float left = static_cast<float> (lamps.getRight()) + 6.0f;
    const float right = static_cast<float> (PanelLayout::routingFrame.getRight()) - 6.0f;
    const float boxWidth = 20.0f, boxHeight = 14.0f;

    // Seat of the lamps.
    ArtworkStyle::drawRecess (g, lamps.toFloat().expanded (1.5f), 5.0f, ArtworkStyle::recess);
    ArtworkStyle::drawRecess (g, PanelLayout::routingButton.toFloat().expanded (1.5f), 5.0f, ArtworkStyle::recess);

    for (int row = 0; row < PanelLayout::lampCount; ++row)
    {
        // This is the row's lamp centre in panel coordinates; lampCentreY is relative to the lamp
        // area's top, as in the lamp strip.
        const float y = static_cast<float> (lamps.getY() + PanelLayout::lampCentreY (row));
        if (row == 1)
        {
            // S and D side by side, summed.
            const float split = left + 6.0f, boxX = left + 18.0f, sum = boxX + boxWidth + 16.0f;
            const float up = y - 9.0f, down = y + 9.0f;
            juce::Path wires;
            wires.startNewSubPath (left, y);
            wires.lineTo (split, y);
            wires.startNewSubPath (split, up);
            wires.lineTo (split, down);
            wires.startNewSubPath (split, up);
            wires.lineTo (boxX, up);
            wires.startNewSubPath (split, down);
            wires.lineTo (boxX, down);
            wires.startNewSubPath (boxX + boxWidth, up);
            wires.lineTo (sum, up);
            wires.lineTo (sum, y - 5.0f);
            wires.startNewSubPath (boxX + boxWidth, down);
            wires.lineTo (sum, down);
            wires.lineTo (sum, y + 5.0f);
            drawWire (g, wires);
            g.setColour (ArtworkStyle::captionDim);
            // The summing node is a 10 px circle with a plus sign. The output arrow leaves from
            // its right edge at sum + 5.
            g.drawEllipse (sum - 5.0f, y - 5.0f, 10.0f, 10.0f, 1.3f);
            g.drawLine (sum - 2.5f, y, sum + 2.5f, y, 1.3f);
            g.drawLine (sum, y - 2.5f, sum, y + 2.5f, 1.3f);
            // These boxes are 12 px tall and centred on their branch lines. The 18 px branch
            // spacing therefore leaves a 6 px gap between them.
            drawBlock (g, { boxX, up - 0.5f * boxHeight + 1.0f, boxWidth, boxHeight - 2.0f }, "S", ArtworkStyle::springAccent);
            drawBlock (g, { boxX, down - 0.5f * boxHeight + 1.0f, boxWidth, boxHeight - 2.0f }, "D", ArtworkStyle::digitalAccent);
            drawArrow (g, sum + 5.0f, right, y);
        }
        else
        {
            // A chain of two: spring first on the top row, digital first on the bottom row.
            const bool springFirst = row == 0;
            // In the series routing the first box starts 10 px after left, and the second starts
            // 14 px after the first ends. Arrows link the input, both boxes and the output, and
            // the blocks are drawn after the arrows.
            const float first = left + 10.0f, second = first + boxWidth + 14.0f;
            drawArrow (g, left, first, y);
            drawArrow (g, first + boxWidth, second, y);
            drawArrow (g, second + boxWidth, right, y);
            drawBlock (g, { first, y - 0.5f * boxHeight, boxWidth, boxHeight }, springFirst ? "S" : "D",
                       springFirst ? ArtworkStyle::springAccent : ArtworkStyle::digitalAccent);
            drawBlock (g, { second, y - 0.5f * boxHeight, boxWidth, boxHeight }, springFirst ? "D" : "S",
                       springFirst ? ArtworkStyle::digitalAccent : ArtworkStyle::springAccent);
        }
    }
}
