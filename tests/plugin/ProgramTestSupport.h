#pragma once
// Helpers shared by the program, bank and state tests.

#include "TestHelpers.h"

#include <cstring>
#include <functional>

namespace programtest
{
using Record = OstrilonAudioProcessor::PnxProgramStruct;
using Entry = OstrilonAudioProcessor::ProgramParamEntry;

// The integer value parameter index holds, as the engine takes it.
inline int integerValue (OstrilonAudioProcessor& processor, int index)
{
    int q = -1;
    Ostrilonparam::toInteger (processor.params[(size_t) index]->getValue(), Ostrilonparam::FxParams[index].maxValue, q);
    return q;
}

inline std::array<int, Ostrilonparam::NumParams> integerValues (OstrilonAudioProcessor& processor)
{
    std::array<int, Ostrilonparam::NumParams> values {};
    for (int i = 0; i < Ostrilonparam::NumParams; ++i)
        values[(size_t) i] = integerValue (processor, i);
    return values;
}

inline std::array<int, Ostrilonparam::NumParams> tableDefaults()
{
    std::array<int, Ostrilonparam::NumParams> values {};
    for (int i = 0; i < Ostrilonparam::NumParams; ++i)
        values[(size_t) i] = Ostrilonparam::FxParams[i].defaultValue;
    return values;
}

inline void setEntry (Entry& entry, const char* id, int valueMidi)
{
    std::memset (&entry, 0, sizeof (entry));
    std::memcpy (entry.id, id, std::strlen (id));
    entry.valueMidi = valueMidi;
}

// A record named name, with magic, whose entries 0..19 hold values in table order.
inline Record recordWith (const char* name, const std::array<int, Ostrilonparam::NumParams>& values)
{
    auto record = OstrilonAudioProcessor::GenerateInitProgram (0);
    std::memset (record.name, 0, sizeof (record.name));
    std::memcpy (record.name, name, std::strlen (name));
    for (int i = 0; i < Ostrilonparam::NumParams; ++i)
        record.params[i].valueMidi = values[(size_t) i];
    return record;
}

// Values 0..max that differ from the defaults in every parameter.
inline std::array<int, Ostrilonparam::NumParams> distinctValues (int seed = 0)
{
    std::array<int, Ostrilonparam::NumParams> values {};
    for (int i = 0; i < Ostrilonparam::NumParams; ++i)
    {
        const int maxValue = Ostrilonparam::FxParams[i].maxValue;
        int v = (i * 7 + 3 + seed) % (maxValue + 1);
        if (v == Ostrilonparam::FxParams[i].defaultValue)
            v = (v + 1) % (maxValue + 1);
        values[(size_t) i] = v;
    }
    return values;
}

inline juce::MemoryBlock bytesOf (const void* data, size_t size)
{
    return juce::MemoryBlock (data, size);
}

// Counts the processor's host notifications: display updates (changes) and
// parameter notices, and how many of those came before the last display update.
struct HostChangeCounter : juce::AudioProcessorListener
{
    int changes = 0;
    int parameterChanges = 0;
    int parameterChangesBeforeLastChange = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
    {
        ++changes;
        parameterChangesBeforeLastChange = parameterChanges;
    }
};

// A clock the test moves by hand.
struct ManualClock
{
    int64_t now = 1'000'000'000'000;
    std::function<int64_t()> function()
    {
        return [this] { return now; };
    }
};
} // namespace programtest
