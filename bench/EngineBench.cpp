// Cost of the reverb models and of the whole audio callback per stereo
// sample, beside JUCE's juce::Reverb (Freeverb) on the same signal.
// Items processed = stereo samples of host audio.

#include "COstrilon.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
// Fills numSamples values in [-0.25, 0.25): nextFloat gives [0, 1), so 0.9 becomes (0.9 - 0.5) *
// 0.5 = 0.2. A fixed seed gives the same signal on every run, so runs compare like with like.
std::vector<float> makeSignal (int numSamples, int seed)
{
    juce::Random random (seed);
    std::vector<float> signal ((size_t) numSamples);
    for (auto& sample : signal)
        sample = (random.nextFloat() - 0.5f) * 0.5f;
    return signal;
}

template <typename Model>
void modelProcess (benchmark::State& state)
{
    // The argument is the engine's sample rate, 44100 or 48000 from the registrations below.
    const auto sampleRate = static_cast<float> (state.range (0));
    COstrilon engine (sampleRate);
    // Each of the 20 parameter indices gets a value before ApplyPendingChanges applies them
    // together, so the model is measured in a fixed state.
    const int defaults[] = { 64, 64, 64, 64, 64, 64, 64, 0, 32, 100, 20, 64, 64, 64, 64, 64, 64, 32, 127, 1 };
    for (int i = 0; i < 20; ++i)
        engine.SetParameter (i, defaults[i]);
    engine.ApplyPendingChanges();

    Model* model = nullptr;
    // This is chosen at compile time: CType4 is measured through the engine's spring, and any
    // other Model through its digital model. The engine keeps ownership and outlives the loop.
    if constexpr (std::is_same_v<Model, CType4>)
        model = engine.spring.get();
    else
        model = engine.digital.get();

    const auto left = makeSignal (4096, 1), right = makeSignal (4096, 2);
    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        // Each iteration runs the model once per stereo sample of the 4096-sample signal, on the
        // same input each time; DoNotOptimize keeps the results from being discarded.
        for (size_t i = 0; i < 4096; ++i)
        {
            float l = left[i], r = right[i];
            model->Process (l, r);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    // Each iteration counts as 4096 stereo samples.
    state.SetItemsProcessed (state.iterations() * 4096);
}

// The whole callback: arguments are host rate, routing and block size.
void audioCallback (benchmark::State& state)
{
    OstrilonAudioProcessor processor;
    const auto hostRate = static_cast<double> (state.range (0));
    const int blockSize = static_cast<int> (state.range (2));
    processor.prepareToPlay (hostRate, blockSize);
    // Routing argument 0, 1 or 2 becomes the normalised value 0, 0.5 or 1.0.
    processor.params[Ostrilonparam::Routing]->setValueNotifyingHost (static_cast<float> (state.range (1)) / 2.0f);

    const auto left = makeSignal (blockSize, 3), right = makeSignal (blockSize, 4);
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    // Nothing is ever added, so every block is processed with an empty MIDI buffer.
    midi.ensureSize (2048);
    for (auto _ : state)
    {
        // processBlock works in place, so the input is copied back on each iteration; without the
        // copy, each block would process the previous block's output.
        audio.copyFrom (0, 0, left.data(), blockSize);
        audio.copyFrom (1, 0, right.data(), blockSize);
        processor.processBlock (audio, midi);
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void juceReverb (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (1));
    // juce::Reverb keeps its default parameters; only the sample rate follows the argument.
    juce::Reverb reverb;
    reverb.setSampleRate (static_cast<double> (state.range (0)));
    const auto left = makeSignal (blockSize, 3), right = makeSignal (blockSize, 4);
    juce::AudioBuffer<float> audio (2, blockSize);
    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        audio.copyFrom (0, 0, left.data(), blockSize);
        audio.copyFrom (1, 0, right.data(), blockSize);
        reverb.processStereo (audio.getWritePointer (0), audio.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK_TEMPLATE (modelProcess, CType4)->Arg (44100)->Arg (48000);
BENCHMARK_TEMPLATE (modelProcess, CStudioReverb)->Arg (44100)->Arg (48000);
BENCHMARK (juceReverb)->Args ({ 44100, 512 })->Args ({ 44100, 32 })->Args ({ 48000, 512 })->Args ({ 48000, 32 });
BENCHMARK (audioCallback)
    ->ArgNames ({ "rate", "routing", "block" })
    ->Args ({ 44100, 0, 512 })->Args ({ 44100, 1, 512 })->Args ({ 44100, 2, 512 })
    ->Args ({ 48000, 0, 512 })->Args ({ 48000, 1, 512 })->Args ({ 48000, 2, 512 })
    ->Args ({ 44100, 1, 32 })->Args ({ 48000, 1, 32 })
    ->Args ({ 96000, 1, 512 })->Args ({ 192000, 1, 512 });

int main (int argc, char** argv)
{
    // Processors read and write their data folder: keep it away from the user's.
    char pattern[] = "/tmp/ostrilon-bench-home-XXXXXX";
    // mkdtemp replaces the Xs in pattern itself, so pattern afterwards names the new directory; if
    // the call fails, HOME stays as it was.
    if (const char* home = mkdtemp (pattern))
    {
        setenv ("HOME", home, 1);
        unsetenv ("XDG_CONFIG_HOME");
    }
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the temporary home and everything the processors wrote in it.
    juce::File (pattern).deleteRecursively();
    return 0;
}
