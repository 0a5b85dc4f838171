#pragma once
// Where the editor places its controls on the 800 x 430 panel, as the
// artwork needs it: the background carries a scale and a caption for each
// knob, frames round the sections, seats and captions for the meters, and
// seats for the lamps and display. Constant; read from any thread.

#include <juce_graphics/juce_graphics.h>

class PanelLayout
{
public:
    enum class Section { spring, digital, levels };  // also the scales' colours

    struct KnobSpot
    {
        const char* caption;
        int x, y;       // top-left of the knob's frame
        int size;       // 70 (small strip) or 100 (big strip)
        Section tone;   // whose colour the scale takes: a level knob takes its source's
    };

    static constexpr int width = 800;
    static constexpr int height = 430;
    static constexpr int smallKnob = 70;
    static constexpr int bigKnob = 100;
    static constexpr int knobFrames = 97;

    static constexpr KnobSpot knobs[] = {
        { "LOW PASS",    55,  85,  smallKnob, Section::spring },
        { "HIGH PASS",   135, 85,  smallKnob, Section::spring },
        { "DECAY",       228, 70,  bigKnob,   Section::spring },
        { "DAMPING",     339, 85,  smallKnob, Section::spring },
        { "TENSION",     436, 85,  smallKnob, Section::spring },
        { "TIMBRE",      516, 85,  smallKnob, Section::spring },
        { "DISPERSION",  596, 85,  smallKnob, Section::spring },
        { "WIDTH",       676, 85,  smallKnob, Section::spring },
        { "LOW SHELF",   55,  197, smallKnob, Section::digital },
        { "HIGH SHELF",  135, 197, smallKnob, Section::digital },
        { "DECAY",       228, 182, bigKnob,   Section::digital },
        { "DAMPING",     339, 197, smallKnob, Section::digital },
        { "PRE-DELAY",   436, 197, smallKnob, Section::digital },
        { "EARLY REFL.", 516, 197, smallKnob, Section::digital },
        { "DIFFUSION",   596, 197, smallKnob, Section::digital },
        { "ROOM SIZE",   676, 197, smallKnob, Section::digital },
        { "SPRING",      55,  314, smallKnob, Section::spring },
        { "DIGITAL",     135, 314, smallKnob, Section::digital },
        { "DRY",         243, 314, smallKnob, Section::levels },
    };

    // Meters (18 x 96): spring output, digital output, dry input. Each
    // carries its source's name under its seat, in that source's colour: the
    // middle one stands nearer the dry knob than its own.
    struct MeterSpot
    {
        const char* caption;
        int x;
        Section tone;
    };

    static constexpr MeterSpot meters[] = {
        { "SPRING",  36,  Section::spring },
        { "DIGITAL", 206, Section::digital },
        { "DRY",     316, Section::levels },
    };
    static constexpr int meterY = 315;
    static constexpr int meterWidth = 18;
    static constexpr int meterHeight = 96;

    static juce::Rectangle<int> meterBounds (const MeterSpot& spot) noexcept
    {
        return { spot.x, meterY, meterWidth, meterHeight };
    }

    // The routing push button, the lamps, the kick pad.
    static inline const juce::Rectangle<int> routingButton { 355, 313, 37, 100 };
    static inline const juce::Rectangle<int> routingLamps { 408, 313, 29, 100 };
    static inline const juce::Rectangle<int> kickPad { 540, 300, 260, 130 };

    // Program controls: name display and the four buttons (60 x 20 each).
    static inline const juce::Rectangle<int> programDisplay { 305, 10, 190, 35 };
    static inline const juce::Rectangle<int> prevButton { 501, 5, 60, 20 };
    static inline const juce::Rectangle<int> nextButton { 561, 5, 60, 20 };
    static inline const juce::Rectangle<int> writeButton { 501, 25, 60, 20 };
    static inline const juce::Rectangle<int> fileButton { 561, 25, 60, 20 };

    // The product and maker names sit over the two spots that open the about screen.
    static inline const juce::Rectangle<int> productMark { 5, 5, 240, 40 };
    static inline const juce::Rectangle<int> makerMark { 685, 5, 115, 40 };

    // Section frames.
    static inline const juce::Rectangle<int> springFrame { 6, 50, 788, 125 };
    static inline const juce::Rectangle<int> digitalFrame { 6, 179, 788, 112 };
    static inline const juce::Rectangle<int> levelsFrame { 6, 296, 334, 128 };
    static inline const juce::Rectangle<int> routingFrame { 345, 296, 190, 128 };

    // The about screen: its version line and the corner that opens the game.
    static inline const juce::Rectangle<int> versionStrip { 45, 380, 710, 24 };
    static inline const juce::Rectangle<int> hiddenCorner { 781, 411, 19, 19 };

    // Lamp rows: top SpringToDigital, middle Parallel, bottom DigitalToSpring.
    static constexpr int lampCount = 3;
    static int lampCentreY (int row) noexcept { return 17 + 33 * row; }  // inside the 100-pixel frame

    static juce::Point<float> knobCentre (const KnobSpot& spot) noexcept
    {
        return { static_cast<float> (spot.x) + 0.5f * static_cast<float> (spot.size),
                 static_cast<float> (spot.y) + 0.5f * static_cast<float> (spot.size) };
    }
};
