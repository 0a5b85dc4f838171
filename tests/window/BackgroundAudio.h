#pragma once
// An audio thread for a hosted instance: processes blocks of silence (or of
// a test tone) in real time, as a host's audio callback would, and keeps the
// loudest output sample so a test can see what the engine does.
//
// Threads: constructed, read and destroyed on the message thread; the blocks
// run on a thread of its own.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class BackgroundAudio : private juce::Thread
{
public:
    // Prepares the instance and starts processing.
    explicit BackgroundAudio (juce::AudioPluginInstance& instance, double sampleRate = 44100.0, int blockSize = 256);
    // Stops processing and releases the instance's resources.
    ~BackgroundAudio() override;

    // The largest output magnitude since the last reset, and the number of
    // blocks since the last reset.
    float peakOutput() const noexcept { return peak.load(); }
    int blocksProcessed() const noexcept { return blocks.load(); }
    void resetPeak() noexcept;

    // Feeds a sine of this amplitude instead of silence (0 for silence).
    void setInputAmplitude (float amplitude) noexcept { inputAmplitude.store (amplitude); }

private:
    void run() override;

    juce::AudioPluginInstance& instance;
    const double sampleRate;
    const int blockSize;
    std::atomic<float> peak { 0.0f };          // audio thread writes, the test reads and resets
    std::atomic<int> blocks { 0 };             // likewise
    std::atomic<float> inputAmplitude { 0.0f }; // the test writes, the audio thread reads
};
