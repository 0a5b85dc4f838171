#pragma once
// A segmented level meter: a column of coloured segments (green at the
// bottom, then yellow, then red) lit from the bottom up in proportion to a
// level, with the next segment above the lit ones drawn at the fractional
// opacity. Amplitudes are shown on a decibel scale from minDb (empty) to
// maxDb (full) unless isLinear is set.
//
// Threads: message thread only. The owner's timer hands it amplitudes it has
// read from the processor; the meter itself shares nothing.

#include <juce_gui_basics/juce_gui_basics.h>

class vuMeter : public juce::Component
{
public:
    vuMeter();
    ~vuMeter() override;

    // Rebuilds the segment colours: greenCount green, yellowCount yellow
    // (both brightened by 0.4) and redCount red, bottom first. Each count is
    // at least 1. Does not repaint.
    void setSpecs (int greenCount, int yellowCount, int redCount);

    // Amplitude clamped to 0..1 (anything not above 0, NaN included, counts as
    // 0), turned into the shown level; repaints.
    void setLevel (float amplitude);

    // The shown level, 0..1: the lit fraction of the column.
    float getLevel() const noexcept { return level; }
    int getNumSegments() const noexcept { return segmentColours.size(); }
    juce::Colour getSegmentColour (int index) const { return segmentColours[index]; }

    void paint (juce::Graphics& g) override;

    // Background, segment outlines and, brightened by 0.4, the frame. The
    // owner sets it before the meter is first painted.
    juce::Colour backgroundColour { juce::Colours::black };

private:
    juce::Array<juce::Colour> segmentColours; // bottom segment first
    bool isLinear = false;
    bool isTopDown = false;
    float level = 0.0f;
    float minDb = -60.0f;
    float maxDb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vuMeter)
};
