#pragma once
// The panel's shared palette, type scale and the few drawing idioms every
// picture uses (plates, recesses, spaced capitals), so all pictures read as
// one design. Single-threaded: the artwork program draws on its main thread.

#include <juce_graphics/juce_graphics.h>

class ArtworkStyle
{
public:
    // Palette
    static inline const juce::Colour panelTop       { 0xFF2A2E35 };
    static inline const juce::Colour panelBottom    { 0xFF1B1E23 };
    static inline const juce::Colour sectionTop     { 0xFF30353D };
    static inline const juce::Colour sectionBottom  { 0xFF24282E };
    static inline const juce::Colour sectionEdge    { 0xFF444A53 };
    static inline const juce::Colour highlight      { 0xFF5A616C };
    static inline const juce::Colour shadow         { 0xFF0C0D10 };
    static inline const juce::Colour recess         { 0xFF101215 };
    static inline const juce::Colour caption        { 0xFFE2E4E8 };
    static inline const juce::Colour captionDim     { 0xFF9AA1AB };
    static inline const juce::Colour tickMinor      { 0xFF6E7580 };
    static inline const juce::Colour springAccent   { 0xFFF0A640 };
    static inline const juce::Colour digitalAccent  { 0xFF45C6CF };
    static inline const juce::Colour levelAccent    { 0xFFD9DDE3 };
    static inline const juce::Colour lampLit        { 0xFFFFB640 };
    static inline const juce::Colour lampUnlit      { 0xFF3A2D1C };
    static inline const juce::Colour displayGlass   { 0xFF0B100C };
    static inline const juce::Colour displayText    { 0xFFABAB2A };  // the program label's colour
    static inline const juce::Colour knobBody       { 0xFF2C3036 };
    static inline const juce::Colour knobSkirt      { 0xFF141619 };
    static inline const juce::Colour knobPointer    { 0xFFF6F3EA };
    static inline const juce::Colour lcdGround      { 0xFF084438 };  // the game LCD's ground
    static inline const juce::Colour lcdWhite       { 0xFFF8FCF8 };
    static inline const juce::Colour lcdBevelShade  { 0xFF888888 };

    // Type scale (font heights in pixels)
    static constexpr float logoSize         = 30.0f;
    static constexpr float headingSize      = 12.0f;
    static constexpr float captionSize      = 12.0f;
    static constexpr float smallSize        = 10.0f;
    static constexpr float buttonSize       = 11.0f;

    // DejaVu Sans from the system's font folder, so every machine draws the
    // same letters; falls back to the framework's sans serif when missing.
    static juce::Font font (float height, bool bold);

    // Spaced capitals, the panel's lettering: text drawn with extra tracking.
    static void drawLettering (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                               float height, bool bold, juce::Colour colour,
                               juce::Justification justification = juce::Justification::centred,
                               float tracking = 0.08f);

    // A raised plate: gradient fill, light upper edge, dark lower edge.
    static void drawPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner,
                           juce::Colour top, juce::Colour bottom);

    // A recess cut into the panel: dark fill, shadowed upper edge, lit lower edge.
    static void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill);

    // The panel's ground: vertical gradient with a faint brushed grain.
    static void fillPanel (juce::Graphics& g, juce::Rectangle<int> area, int panelHeight);

    // Soft round shadow under a circle (knobs, lamps), fixed concentric rings.
    static void drawRoundShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float spread,
                                 float strength);

    // Point on a circle, angle in radians clockwise from twelve o'clock.
    static juce::Point<float> polar (juce::Point<float> centre, float radius, float angle);
};
