/*
 * Runs a hosted instance from its own thread. The constructor prepares the instance and starts the
 * thread. Each loop feeds a 440 Hz sine at the current amplitude, records the loudest output and
 * counts the block, then sleeps to hold real time.
 */
#include "BackgroundAudio.h"

BackgroundAudio::BackgroundAudio (juce::AudioPluginInstance& instanceToUse, double rate, int size)
    : juce::Thread ("test audio"), instance (instanceToUse), sampleRate (rate), blockSize (size)
{
    // Prepared before the thread starts, so the first processBlock already sees this rate and
    // block size.
    instance.prepareToPlay (sampleRate, blockSize);
    startThread (juce::Thread::Priority::high);
}

BackgroundAudio::~BackgroundAudio()
{
    // Waits up to two seconds for run to leave its loop, so releaseResources cannot overlap a
    // block.
    stopThread (2000);
    instance.releaseResources();
}

void BackgroundAudio::resetPeak() noexcept
{
    peak.store (0.0f);
    blocks.store (0);
}

void BackgroundAudio::run()
{
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    // At 44100 Hz with 256 samples, a block lasts about 5.8 ms.
    const double blockMilliseconds = 1000.0 * blockSize / sampleRate;
    auto next = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        const float amplitude = inputAmplitude.load();
        for (int i = 0; i < blockSize; ++i)
        {
            const auto sample = (float) ((double) amplitude * std::sin (phase));
            phase += juce::MathConstants<double>::twoPi * 440.0 / sampleRate;
            audio.setSample (0, i, sample);
            audio.setSample (1, i, sample);
        }
        midi.clear();
        instance.processBlock (audio, midi);

        float loudest = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            loudest = juce::jmax (loudest, audio.getMagnitude (channel, 0, blockSize));
        if (loudest > peak.load())
            peak.store (loudest);
        blocks.fetch_add (1);

        next += blockMilliseconds;
        const auto remaining = next - juce::Time::getMillisecondCounterHiRes();
        // A late block restarts the schedule from now rather than running blocks back to back to
        // catch up.
        if (remaining > 0)
            wait (juce::jmax (1, (int) remaining));
        else
            next = juce::Time::getMillisecondCounterHiRes();
    }
}
