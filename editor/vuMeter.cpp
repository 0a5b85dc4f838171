/*
 * Turns amplitudes into a 0..1 level, either linear or on a decibel scale, and paints that level
 * as a column of segments. setSpecs sets how many segments there are and their colours, with 7
 * green, 2 yellow and 1 red by default. setLevel stores the level and repaints. paint lights the
 * whole segments, then draws the next segment at the leftover fraction as its opacity.
 */
#include "vuMeter.h"

#include <cmath>

vuMeter::vuMeter()
{
    setSpecs (7, 2, 1);
    backgroundColour = juce::Colours::black;
}

vuMeter::~vuMeter() = default;

void vuMeter::setSpecs (int greenCount, int yellowCount, int redCount)
{
    jassert (greenCount >= 1 && yellowCount >= 1 && redCount >= 1);
    segmentColours.clearQuick();

    const auto green = juce::Colours::green.brighter (0.4f);
    const auto yellow = juce::Colours::yellow.brighter (0.4f);
    for (int i = 0; i < greenCount; ++i)
        segmentColours.add (green);
    for (int i = 0; i < yellowCount; ++i)
        segmentColours.add (yellow);
    for (int i = 0; i < redCount; ++i)
        segmentColours.add (juce::Colours::red);
}

void vuMeter::setLevel (float amplitude)
{
    // Written so that NaN, like anything not above 0, shows an empty column.
    const float a = amplitude > 0.0f ? std::min (amplitude, 1.0f) : 0.0f;

    if (isLinear)
    {
        level = a;
    }
    else
    {
        // For example, a = 0.1 gives -20 dB and a level of (-20 + 60) / 60 = 0.667. For a = 0,
        // log10 gives -inf, which is pinned to -60 and gives a level of 0.
        const float decibels = juce::jlimit (minDb, maxDb, 20.0f * std::log10 (a));
        level = (decibels - minDb) / (maxDb - minDb);
    }

    repaint();
}

void vuMeter::paint (juce::Graphics& g)
{
    const int numSegments = segmentColours.size();
    if (numSegments < 1)
        return;

    const int width = getWidth();
    const int height = getHeight();
    // Integer division: a height of 105 with 10 segments gives 10 px each, so the top 5 px stay
    // background.
    const auto segmentHeight = static_cast<float> (height / numSegments);
    const float lit = static_cast<float> (numSegments) * level;
    // A level of 0.667 with 10 segments gives lit = 6.67, so 6 segments are lit fully and segment
    // 6 is drawn at opacity 0.67.
    const int full = juce::jlimit (0, numSegments, static_cast<int> (lit));

    const auto segmentArea = [&] (int index)
    {
        const float y = isTopDown ? static_cast<float> (index) * segmentHeight
                                  : static_cast<float> (height) - static_cast<float> (index + 1) * segmentHeight;
        return juce::Rectangle<float> (0.0f, y, static_cast<float> (width), segmentHeight);
    };

    g.setColour (backgroundColour);
    g.fillRect (0, 0, width, height);

    for (int i = 0; i < full; ++i)
    {
        const auto area = segmentArea (i);
        g.setColour (segmentColours.getReference (i));
        g.fillRect (area);
        g.setColour (backgroundColour);
        g.drawRect (area, 1.0f);
    }

    // When every segment is lit there is no partial segment, and this check keeps the index in
    // range.
    if (full < numSegments)
    {
        const auto area = segmentArea (full);
        g.setColour (segmentColours.getReference (full));
        g.setOpacity (lit - static_cast<float> (full));
        g.fillRect (area);
        g.setColour (backgroundColour);
        g.drawRect (area, 1.0f);
    }

    g.setColour (backgroundColour.brighter (0.4f));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)), 1.0f);
}
