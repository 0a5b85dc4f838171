#include "PluginProcessor.h"

#include "COstrilon.h"
#include "OutputStage.h"

#include <algorithm>
#include <cmath>

std::atomic<float> OutputStage::smDryLevel { 0.0f };

namespace
{
using OutputStage::smDryLevel;
using OutputStage::softClip;

// The host's MIDI buffer arrives with room for 2048 bytes; an echo takes 9.
// Echoes beyond this many wait for the next block rather than make the
// buffer grow on the audio thread.
constexpr int maxEchoesPerBlock = 200;

// One computed sample: dry envelope, the two models in routing order, the
// smoothed dry signal, the output gain and the clipper.
template <int routing>
inline void computeSample (COstrilon& engine, float& left, float& right, float& dryLevel,
                           float dryTarget, float outputGain) noexcept
{
    const float inLeft = left;
    const float inRight = right;

    StepDryEnvelope (inLeft + inRight); // the follower takes the magnitude

    float wetLeft = inLeft;
    float wetRight = inRight;
    if constexpr (routing == SpringToDigital)
    {
        engine.spring->Process (wetLeft, wetRight);
        engine.digital->Process (wetLeft, wetRight);
    }
    else if constexpr (routing == Parallel)
    {
        float digitalLeft = inLeft;
        float digitalRight = inRight;
        engine.spring->Process (wetLeft, wetRight);
        engine.digital->Process (digitalLeft, digitalRight);
        wetLeft = wetLeft + digitalLeft;
        wetRight = wetRight + digitalRight;
    }
    else
    {
        engine.digital->Process (wetLeft, wetRight);
        engine.spring->Process (wetLeft, wetRight);
    }

    dryLevel = OutputStage::stepDrySmoother (dryLevel, dryTarget);

    left = softClip ((inLeft * dryLevel + wetLeft) * outputGain);
    right = softClip ((inRight * dryLevel + wetRight) * outputGain);
}

template <int routing>
void renderBlock (COstrilon& engine, float* left, float* right, int numSamples, int& counter, int factor,
                  float& heldLeft, float& heldRight, float outputGain) noexcept
{
    float dryLevel = smDryLevel.load (std::memory_order_relaxed);
    const float dryTarget = engine.dryLevel;

    // The counter runs 0 (compute), 1..factor (hold), then back to 0; a
    // counter already past the factor holds once more and restarts. Holds are
    // written as runs, so computed samples are the only ones that branch.
    for (int i = 0; i < numSamples;)
    {
        if (counter == 0)
        {
            computeSample<routing> (engine, left[i], right[i], dryLevel, dryTarget, outputGain);
            heldLeft = left[i];
            heldRight = right[i];
            counter = factor <= 0 ? 0 : 1;
            ++i;
            continue;
        }

        const int run = std::min (numSamples - i, std::max (1, factor - counter + 1));
        std::fill (left + i, left + i + run, heldLeft);
        std::fill (right + i, right + i + run, heldRight);
        i += run;
        counter += run;
        if (counter > factor)
            counter = 0;
    }

    smDryLevel.store (dryLevel, std::memory_order_relaxed);
}
} // namespace

//==============================================================================
void OstrilonAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const bool fortyEightFamily = sampleRate == 48000.0 || sampleRate == 96000.0 || sampleRate == 192000.0
                                  || sampleRate == 384000.0;
    const float base = fortyEightFamily ? 48000.0f : 44100.0f;

    const float ratio = static_cast<float> (sampleRate) / base;
    decimationFactor = (std::isfinite (ratio) && ratio < 2147483647.0f) ? static_cast<int> (ratio) - 1 : 0;

    if (engineSampleRate == base)
    {
        endEngineWork();
        return;
    }

    engineSampleRate = base;
    decimationRestart = true;
    beginEngineWork();
    delete engine;
    engine = new COstrilon (base);
    endEngineWork();

    for (int i = 0; i < Ostrilonparam::NumParams; ++i)
        pushParameter (i, params[(size_t) i]->getValue());

    endEngineWork();
}

void OstrilonAudioProcessor::releaseResources()
{
    if (engine == nullptr)
        return;

    beginEngineWork();
    engine->spring->Clear();
    engine->digital->Clear();
    endEngineWork();
}

void OstrilonAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const juce::ScopedNoDenormals noDenormals;
    const AudioThreadScope audioThreadScope { *this };

    const int numSamples = buffer.getNumSamples();
    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // All MIDI of the block acts before its first sample. Messages longer than
    // three bytes (system exclusive) mean nothing here and are not copied.
    for (const auto metadata : midiMessages)
        if (metadata.numBytes <= 3)
            ProcessMidiMessage (juce::MidiMessage (metadata.data, metadata.numBytes,
                                                   static_cast<double> (metadata.samplePosition)));

    // The output carries only the controller echoes.
    midiMessages.clear();
    ControllerEchoQueue::Message echo;
    for (int sent = 0; sent < maxEchoesPerBlock && midiOutBuffer.pop (echo); ++sent)
    {
        const juce::uint8 bytes[3] = { echo.status, echo.data1, echo.data2 };
        midiMessages.addEvent (bytes, 3, 0);
    }

    if (buffer.getNumChannels() < 2 || numSamples == 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    const int factor = decimationFactor.load (std::memory_order_relaxed);
    if (decimationRestart.exchange (false))
        decimationCounter = 0;

    auto* activeEngine = acquireEngine();
    if (activeEngine == nullptr)
    {
        // Busy: silence on every computed sample, which the hold repeats.
        for (int i = 0; i < numSamples; ++i)
        {
            if (decimationCounter == 0)
                heldLeft = heldRight = 0.0f;
            left[i] = heldLeft;
            right[i] = heldRight;
            decimationCounter = decimationCounter >= factor ? 0 : decimationCounter + 1;
        }
        return;
    }

    activeEngine->ApplyPendingChanges();

    switch (activeEngine->routing)
    {
        case SpringToDigital:
            renderBlock<SpringToDigital> (*activeEngine, left, right, numSamples, decimationCounter, factor, heldLeft, heldRight, outputGain);
            break;
        case DigitalToSpring:
            renderBlock<DigitalToSpring> (*activeEngine, left, right, numSamples, decimationCounter, factor, heldLeft, heldRight, outputGain);
            break;
        default:
            renderBlock<Parallel> (*activeEngine, left, right, numSamples, decimationCounter, factor, heldLeft, heldRight, outputGain);
            break;
    }

    releaseEngine();
}
