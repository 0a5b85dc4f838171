// Incoming MIDI: note-ons kick the spring, program changes select programs
// when glb_rpc allows it, controllers are captured by MIDI learn and then
// drive every parameter mapped to them.
//
// Threads: the audio thread (every event of a block, from processBlock) and
// the message thread (the editor's kick pad, note-ons only); both may run at
// once. Nothing here allocates or waits: the message is a value (a 3-byte
// message lives inside juce::MidiMessage), the map fields are atomics, and
// the engine is held through acquireEngine, which never waits. Parameters
// change through JUCE's setValueNotifyingHost, so the host hears of them;
// JUCE takes the parameter's listener lock there, which is contended only
// while a listener is added or removed.
//
// Shared fields: midiMap (all four fields atomic; learn capture writes here
// on the audio thread, the menu and map files on the message thread),
// midiLearnIndex (the menu writes, read here; stopMidiLearn waits out a
// capture under way), globalSettings[glb_rpc] (the settings panel writes,
// read here).

#include "PluginProcessor.h"

#include "COstrilon.h"

#include <cstdlib>
#include <thread>

using namespace Ostrilonparam;

namespace
{
// The normalised value a mapped controller gives its parameter: the entry's
// range [minValue, maxValue] onto 0..127 in steps of 1/127, truncated and
// clamped; minValue above maxValue reverses the direction. Needs a non-empty
// range (range != 0). Computed in 64 bits so that any stored ends work.
float mappedValue (int controllerValue, int32_t minValue, int32_t maxValue) noexcept
{
    const int64_t range = static_cast<int64_t> (maxValue) - minValue;
    const int64_t lower = range > 0 ? minValue : maxValue;
    const float scale = 127.0f / static_cast<float> (std::llabs (range)) + 1.0e-8f;
    const float product = static_cast<float> (controllerValue - lower) * scale;

    // Truncation toward zero, then the clamp to 0..127 (also for NaN).
    int t = 0;
    if (product >= 127.0f)
        t = 127;
    else if (product > 0.0f)
        t = static_cast<int> (product);

    const int out = range > 0 ? t : 127 - t;
    return static_cast<float> (out) / 127.0f;
}
} // namespace

void OstrilonAudioProcessor::ProcessMidiMessage (juce::MidiMessage message)
{
    // Busy: nothing at all. Holding the engine for the whole message keeps a
    // rebuild or flush from starting half-way through it.
    auto* activeEngine = acquireEngine();
    if (activeEngine == nullptr)
        return;

    const auto* bytes = message.getRawData();
    const int size = message.getRawDataSize();
    const int kind = size > 0 ? (bytes[0] & 0xF0) : 0;
    const int channel = size > 0 ? (bytes[0] & 0x0F) + 1 : 0;

    if (kind == 0x90 && size >= 3 && bytes[2] != 0)
    {
        activeEngine->spring->Kick (static_cast<float> (bytes[2]) / 127.0f);
    }
    else if (kind == 0xC0 && size >= 2)
    {
        if (globalSettings[glb_rpc].load (std::memory_order_relaxed) != 0)
            setCurrentProgram (bytes[1] & 0x7F);
    }
    else if (kind == 0xB0 && size >= 3)
    {
        const int number = bytes[1] & 0x7F;
        const int value = bytes[2] & 0x7F;

        // MIDI learn first, so the controller just learnt drives its parameter
        // with this very message. Learning stays armed; the last one wins.
        // The capture counts itself in before it reads the target (both
        // sequentially consistent), so stopMidiLearn either keeps it from
        // seeing the old target or waits until its writes are done.
        midiLearnCaptures.fetch_add (1, std::memory_order_seq_cst);
        const int learn = midiLearnIndex.load (std::memory_order_seq_cst);
        if (learn >= 0 && learn < NumParams)
        {
#if OSTRILON_TEST_SEAMS
            if (midiLearnCaptureHook)
                midiLearnCaptureHook();
#endif
            midiMap[learn].cc.store (number, std::memory_order_relaxed);
            midiMap[learn].channel.store (channel, std::memory_order_relaxed);
        }
        midiLearnCaptures.fetch_sub (1, std::memory_order_release);

        // Every parameter mapped to this controller, in table order. An entry
        // with an empty range (minValue == maxValue) sets nothing; the later
        // parameters are still served.
        for (int p = 0; p < NumParams; ++p)
        {
            const auto& entry = midiMap[p];
            if (entry.cc.load (std::memory_order_relaxed) != number)
                continue;

            const int32_t wantedChannel = entry.channel.load (std::memory_order_relaxed);
            if (wantedChannel != 0 && wantedChannel != channel)
                continue;

            const int32_t minValue = entry.minValue.load (std::memory_order_relaxed);
            const int32_t maxValue = entry.maxValue.load (std::memory_order_relaxed);
            if (minValue == maxValue)
                continue;

            params[(size_t) p]->setValueNotifyingHost (mappedValue (value, minValue, maxValue));
        }
    }

    releaseEngine();
}

void OstrilonAudioProcessor::stopMidiLearn() noexcept
{
    midiLearnIndex.store (-1, std::memory_order_seq_cst);

    // A capture that counted itself in before the store may still hold the
    // old target; it finishes within two stores. Later captures see -1.
    while (midiLearnCaptures.load (std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}
