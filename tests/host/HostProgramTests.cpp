// Programs and state of the built bundle, loaded through JUCE's VST3 hosting
// as a host loads it.

#include "HostedBundle.h"
#include "PluginState.h"

#include <memory>

namespace
{
using hostedbundle::load;

// Names of the first 16 programs, in bank order. The bank test expects every later program to be
// named "Init Program " and its index, so program 20 is "Init Program 20".
const char* const factoryNames[16] = {
    "This is Ostrilon", "Medium Hall", "Large Hall", "Plate", "Live Arena", "Tunnel", "Delay Chaos", "Gated Delay",
    "Small Drum Room", "Boingy Springs", "High Tension", "Warning: FEEDBACK!", "Large Wires", "Vintage Ambient",
    "Spring Array", "Stereo Type4",
};

// The sound as the plug-in's own state records it: the PROGRAM element's name and number, and the
// ValueMidi of each PARAM in document order. Equality compares all three, so a restored state
// matches only if every value matches.
struct Sound
{
    juce::String name;
    // Stays -1 when the state has no PROGRAM element.
    int number = -1;
    std::vector<int> values;

    bool operator== (const Sound& other) const
    {
        return name == other.name && number == other.number && values == other.values;
    }
    bool operator!= (const Sound& other) const { return ! operator== (other); }
};

// Lets gtest print a Sound when a comparison fails, for example "Plate #3: 64 64 ...".
std::ostream& operator<< (std::ostream& stream, const Sound& sound)
{
    stream << sound.name << " #" << sound.number << ":";
    for (int v : sound.values)
        stream << ' ' << v;
    return stream;
}

// Reads through pluginstate::stateOf, which gives the plug-in's XML inside the host's wrapper
// rather than the host's parameter list. When that state cannot be read, it returns an empty name,
// number -1 and no values.
Sound soundOf (juce::AudioPluginInstance& instance)
{
    Sound sound;
    const auto xml = pluginstate::stateOf (instance);
    if (xml == nullptr)
        return sound;
    if (auto* program = xml->getChildByName ("PROGRAM"))
    {
        sound.name = program->getStringAttribute ("NAME");
        sound.number = program->getIntAttribute ("NUMBER");
    }
    // A PARAM without ValueMidi adds getIntAttribute's default of 0.
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        sound.values.push_back (param->getIntAttribute ("ValueMidi"));
    return sound;
}

// One silent stereo block of 256 samples with no MIDI, used to check that processing leaves the
// selected program in place.
void runOneBlock (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> audio (2, 256);
    audio.clear();
    juce::MidiBuffer midi;
    instance.processBlock (audio, midi);
}
} // namespace

TEST (HostedPrograms, TheHostListsTheWholeBankByName)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    // 16 factory programs followed by 112 initial ones.
    ASSERT_EQ (instance->getNumPrograms(), 128);
    EXPECT_EQ (instance->getCurrentProgram(), 0);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (instance->getProgramName (i), i < 16 ? juce::String (factoryNames[i]) : "Init Program " + juce::String (i));
}

TEST (HostedPrograms, SelectingAProgramThroughTheHostRecallsIt)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (44100.0, 256);

    instance->setCurrentProgram (3); // "Plate"
    EXPECT_EQ (instance->getCurrentProgram(), 3);

    const auto sound = soundOf (*instance);
    EXPECT_EQ (sound.name, "Plate");
    EXPECT_EQ (sound.number, 3);
    // The ValueMidi of all 20 parameters for program 3, in table order.
    const std::vector<int> plate = { 64, 64, 64, 64, 64, 64, 64, 0, 0, 127, 33, 0, 0, 0, 0, 127, 85, 51, 127, 1 };
    EXPECT_EQ (sound.values, plate);

    // Processing goes on with the program selected.
    runOneBlock (*instance);
    EXPECT_EQ (soundOf (*instance).values, plate);
    EXPECT_EQ (instance->getCurrentProgram(), 3);

    // A second selection, made after processing, must still recall its program.
    instance->setCurrentProgram (13);
    EXPECT_EQ (soundOf (*instance).name, "Vintage Ambient");
    instance->releaseResources();
}

TEST (HostedPrograms, AStateRestoredIntoANewInstanceGivesTheSameSound)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    first->setCurrentProgram (9); // "Boingy Springs"
    // Takes a normalized value: 100/127 is stored as ValueMidi 100, as the checks below expect.
    first->getParameters()[2]->setValueNotifyingHost (100.0f / 127.0f);
    first->getParameters()[19]->setValueNotifyingHost (0.0f);

    const auto saved = soundOf (*first);
    ASSERT_EQ (saved.values.size(), 20u);
    EXPECT_EQ (saved.values[2], 100);
    EXPECT_EQ (saved.values[19], 0);
    EXPECT_EQ (saved.name, "Boingy Springs");
    EXPECT_EQ (saved.number, 9);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    // From here on, only the saved bytes carry the sound.
    first.reset();

    auto second = load();
    ASSERT_NE (second, nullptr);
    // A new instance must differ from the saved sound; otherwise the equality after the restore
    // would prove nothing.
    ASSERT_NE (soundOf (*second), saved);
    second->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (soundOf (*second), saved);
    EXPECT_EQ (second->getCurrentProgram(), 9);
    const auto& parameters = second->getParameters();
    // Parameter 19 normalizes over 0 to 2, so ValueMidi 1 is 0.5. Every other parameter normalizes
    // over 0 to 127, so parameter 2 at 100 gives 100/127, about 0.787.
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR (parameters[i]->getValue(), (float) saved.values[(size_t) i] / (i == 19 ? 2.0f : 127.0f), 1.0e-6) << i;
}
