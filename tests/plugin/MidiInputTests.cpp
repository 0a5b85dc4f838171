// Incoming MIDI: the mapping loop, MIDI learn, the busy engine, kicks,
// program changes, ignored messages and the echoes of one block.

#include "TestHelpers.h"

#include <climits>

using namespace testing_support;
using namespace Ostrilonparam;

namespace
{
// Plain copy of one map slot's four fields, so slots can be compared and printed in test failures.
struct Entry
{
    int32_t cc, channel, minValue, maxValue;
};

void setEntry (OstrilonAudioProcessor& processor, int index, Entry entry)
{
    // Stores the four fields of the processor's map slot one at a time.
    auto& e = processor.midiMap[index];
    e.cc = entry.cc;
    e.channel = entry.channel;
    e.minValue = entry.minValue;
    e.maxValue = entry.maxValue;
}

Entry entryOf (const OstrilonAudioProcessor& processor, int index)
{
    const auto& e = processor.midiMap[index];
    return { e.cc.load(), e.channel.load(), e.minValue.load(), e.maxValue.load() };
}

void unmapAll (OstrilonAudioProcessor& processor)
{
    // Controller -1 is one of the entries that the table below shows can never match, so every
    // parameter starts unmapped with channel 0 and full range.
    for (int i = 0; i < NumParams; ++i)
        setEntry (processor, i, { -1, 0, 0, 127 });
}

bool operator== (const Entry& a, const Entry& b)
{
    return a.cc == b.cc && a.channel == b.channel && a.minValue == b.minValue && a.maxValue == b.maxValue;
}

std::ostream& operator<< (std::ostream& out, const Entry& e)
{
    return out << "{" << e.cc << ", " << e.channel << ", " << e.minValue << ", " << e.maxValue << "}";
}

// Not a multiple of 1/127, so no mapped value can equal it.
constexpr float untouched = 0.3f;

// Holds the engine only between acquire and release. It reads the kick flag and the velocity, then
// clears all pending changes, so the next call sees only later kicks. With no engine it returns
// false and leaves velocity as it was.
bool kickPending (OstrilonAudioProcessor& processor, float& velocity)
{
    auto* engine = processor.acquireEngine();
    if (engine == nullptr)
        return false;
    const bool pending = (engine->spring->pendingChanges.load() & CType4::kPendingKick) != 0;
    velocity = engine->spring->pendingVelocity;
    engine->spring->pendingChanges = 0;
    processor.releaseEngine();
    return pending;
}

using Bytes = std::array<int, 3>;

// Flattens each event into three ints, with -1 for bytes a shorter message lacks, so a whole
// buffer can be compared with vector equality.
std::vector<Bytes> bytesOf (const juce::MidiBuffer& buffer)
{
    std::vector<Bytes> result;
    for (const auto metadata : buffer)
        result.push_back ({ metadata.data[0], metadata.numBytes > 1 ? metadata.data[1] : -1,
                            metadata.numBytes > 2 ? metadata.data[2] : -1 });
    return result;
}
} // namespace

using MidiInputTest = ProcessorTest;

// Every edge of the mapping loop: matching, scaling, clamping, reversal and
// entries that can never match. expected < 0 means the parameter keeps its value.
TEST_F (MidiInputTest, MappedControllerScalesIntoItsParameter)
{
    struct Case
    {
        Entry entry;
        int channel, controller, value;
        int expected; // out of 127
    };
    // For the 20..100 entry, value 60 lies 40 of 80 steps in: 40 * 127 / 80 = 63.5, truncated to
    // 63. Value 21 gives 127 / 80 = 1.58, truncated to 1.
    const Case cases[] = {
        // Full range on any channel: exactly value / 127.
        { { 7, 0, 0, 127 }, 1, 7, 0, 0 },
        { { 7, 0, 0, 127 }, 5, 7, 1, 1 },
        { { 7, 0, 0, 127 }, 16, 7, 64, 64 },
        { { 7, 0, 0, 127 }, 9, 7, 127, 127 },
        // A channel of its own.
        { { 7, 3, 0, 127 }, 3, 7, 90, 90 },
        { { 7, 3, 0, 127 }, 4, 7, 90, -1 },
        { { 7, 1, 0, 127 }, 1, 7, 90, 90 },
        // Another controller.
        { { 7, 0, 0, 127 }, 1, 8, 90, -1 },
        // Reversed full range.
        { { 7, 0, 127, 0 }, 1, 7, 0, 127 },
        { { 7, 0, 127, 0 }, 1, 7, 127, 0 },
        { { 7, 0, 127, 0 }, 1, 7, 64, 63 },
        // A part of the controller's travel, and beyond both of its ends.
        { { 7, 0, 20, 100 }, 1, 7, 60, 63 },
        { { 7, 0, 20, 100 }, 1, 7, 21, 1 },
        { { 7, 0, 20, 100 }, 1, 7, 100, 127 },
        { { 7, 0, 20, 100 }, 1, 7, 110, 127 },
        { { 7, 0, 20, 100 }, 1, 7, 10, 0 },
        { { 7, 0, 100, 20 }, 1, 7, 10, 127 },
        { { 7, 0, 100, 20 }, 1, 7, 110, 0 },
        // A tiny range: steps of 127/3, truncated.
        { { 7, 0, 0, 3 }, 1, 7, 1, 42 },
        { { 7, 0, 0, 3 }, 1, 7, 2, 84 },
        { { 7, 0, 0, 3 }, 1, 7, 3, 127 },
        // An empty range sets nothing.
        { { 7, 0, 50, 50 }, 1, 7, 50, -1 },
        // Ends far outside 0..127, even the int32 limits, stay defined.
        { { 7, 0, -1000, 1000 }, 1, 7, 127, 71 },
        { { 7, 0, INT_MIN, INT_MAX }, 1, 7, 127, 84 },
        { { 7, 0, INT_MAX, INT_MIN }, 1, 7, 0, 43 },
        // Entries that can never match a message.
        { { -1, 0, 0, 127 }, 1, 0, 100, -1 },
        { { 200, 0, 0, 127 }, 1, 72, 100, -1 },
        { { 7, 17, 0, 127 }, 1, 7, 100, -1 },
        { { 7, -1, 0, 127 }, 1, 7, 100, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.entry << " ch " << c.channel << " cc " << c.controller << " = " << c.value);
        // Each case starts from an empty map and a parameter at untouched, so an unchanged value
        // shows that no entry matched.
        unmapAll (*processor);
        setEntry (*processor, Spr_Dcy, c.entry);
        processor->params[Spr_Dcy]->setValue (untouched);

        // JUCE channels are 1-based here; the cases show that entry channel 0 matches any channel,
        // while 1 to 16 match only that channel.
        processor->ProcessMidiMessage (juce::MidiMessage::controllerEvent (c.channel, c.controller, c.value));

        const float expected = c.expected < 0 ? untouched : static_cast<float> (c.expected) / 127.0f;
        EXPECT_EQ (processor->params[Spr_Dcy]->getValue(), expected);
        EXPECT_EQ (entryOf (*processor, Spr_Dcy), c.entry); // the loop never writes the map
    }
}

TEST_F (MidiInputTest, OneControllerDrivesEveryMappedParameterInTableOrder)
{
    unmapAll (*processor);
    setEntry (*processor, Spr_Dcy, { 7, 0, 0, 127 });
    setEntry (*processor, Dig_Dcy, { 7, 0, 127, 0 });
    // Discards echoes queued earlier, so the count below covers only this one message.
    drainEchoes (*processor);

    processor->ProcessMidiMessage (juce::MidiMessage::controllerEvent (2, 7, 100));

    EXPECT_EQ (processor->params[Spr_Dcy]->getValue(), 100.0f / 127.0f);
    // The reversed entry maps 100 to 127 - 100 = 27.
    EXPECT_EQ (processor->params[Dig_Dcy]->getValue(), 27.0f / 127.0f);
    const auto echoes = drainEchoes (*processor);
    ASSERT_EQ (echoes.size(), 2u);
    EXPECT_EQ (echoes[0].data2, 100); // parameter 2 first
    EXPECT_EQ (echoes[1].data2, 27);
}

TEST_F (MidiInputTest, EmptyRangeSkipsOnlyItsOwnParameter)
{
    unmapAll (*processor);
    setEntry (*processor, Spr_Dcy, { 7, 0, 50, 50 });
    setEntry (*processor, Dig_Dcy, { 7, 0, 0, 127 });
    setEntry (*processor, Routing, { 7, 0, 0, 127 });
    processor->params[Spr_Dcy]->setValue (untouched);

    processor->ProcessMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 127));

    EXPECT_EQ (processor->params[Spr_Dcy]->getValue(), untouched);
    EXPECT_EQ (processor->params[Dig_Dcy]->getValue(), 1.0f);
    EXPECT_EQ (processor->params[Routing]->getValue(), 1.0f);
}

TEST_F (MidiInputTest, RoutingTakesTheSameStepsAndConvertsThem)
{
    unmapAll (*processor);
    setEntry (*processor, Routing, { 30, 0, 0, 127 });
    drainEchoes (*processor);

    // The parameter still moves by value / 127, but the echo carries the converted routing step:
    // 63 gives 0, 64 gives 1 and 127 gives 2.
    for (const auto& [value, routing] : { std::pair { 64, 1 }, std::pair { 127, 2 }, std::pair { 63, 0 } })
    {
        processor->ProcessMidiMessage (juce::MidiMessage::controllerEvent (1, 30, value));
        EXPECT_EQ (processor->params[Routing]->getValue(), static_cast<float> (value) / 127.0f);
        const auto echoes = drainEchoes (*processor);
        ASSERT_EQ (echoes.size(), 1u);
        EXPECT_EQ (echoes[0].data2, routing) << value;
    }
}

TEST_F (MidiInputTest, LearnCapturesTheControllerBeforeMappingTheSameMessage)
{
    unmapAll (*processor);
    setEntry (*processor, Spr_Dmp, { -1, 0, 0, 127 });
    // Arms learn for this parameter; the test later shows the index stays set after each capture.
    processor->midiLearnIndex = Spr_Dmp;

    processor->ProcessMidiMessage (juce::MidiMessage::controllerEvent (2, 74, 100));
    // Learn takes the controller number and channel from the message but keeps the entry's range.
    // The same message is then mapped, giving 100 / 127.
    EXPECT_EQ (entryOf (*processor, Spr_Dmp), (Entry { 74, 2, 0, 127 }));
    EXPECT_EQ (processor->params[Spr_Dmp]->getValue(), 100.0f / 127.0f);

    // Still armed: the last controller wins, on any channel, of any number.
    processor->ProcessMidiMessage (juce::MidiMessage::controllerEvent (1, 75, 5));
    EXPECT_EQ (entryOf (*processor, Spr_Dmp), (Entry { 75, 1, 0, 127 }));
    EXPECT_EQ (processor->params[Spr_Dmp]->getValue(), 5.0f / 127.0f);
    processor->ProcessMidiMessage (juce::MidiMessage::controllerEvent (16, 123, 0));
    EXPECT_EQ (entryOf (*processor, Spr_Dmp), (Entry { 123, 16, 0, 127 }));
    EXPECT_EQ (processor->midiLearnIndex.load(), Spr_Dmp);

    // The range stays as it was; the old controller no longer drives it.
    setEntry (*processor, Spr_Dmp, { 10, 0, 20, 100 });
    // Controller 11 on channel 3 replaces controller 10 while the range 20..100 is kept, so 60
    // maps to 63, as in the range table.
    processor->ProcessMidiMessage (juce::MidiMessage::controllerEvent (3, 11, 60));
    EXPECT_EQ (entryOf (*processor, Spr_Dmp), (Entry { 11, 3, 20, 100 }));
    EXPECT_EQ (processor->params[Spr_Dmp]->getValue(), 63.0f / 127.0f);

    // Other messages are not learnt.
    processor->ProcessMidiMessage (juce::MidiMessage::pitchWheel (5, 9000));
    processor->ProcessMidiMessage (juce::MidiMessage::noteOn (5, 40, (juce::uint8) 90));
    EXPECT_EQ (entryOf (*processor, Spr_Dmp), (Entry { 11, 3, 20, 100 }));

    // Disarmed: nothing is captured.
    processor->midiLearnIndex = -1;
    processor->ProcessMidiMessage (juce::MidiMessage::controllerEvent (3, 12, 60));
    EXPECT_EQ (entryOf (*processor, Spr_Dmp), (Entry { 11, 3, 20, 100 }));
}

TEST_F (MidiInputTest, BusyEngineIgnoresEveryMessage)
{
    unmapAll (*processor);
    setEntry (*processor, Spr_Dcy, { 7, 0, 0, 127 });
    processor->params[Spr_Dcy]->setValue (untouched);
    processor->midiLearnIndex = Dig_Dcy;
    // Each of the three messages below has a visible effect when not busy: a mapped controller, an
    // armed learn target and program changes switched on.
    processor->globalSettings[glb_rpc] = 1;
    const int programBefore = processor->getCurrentProgram();
    float velocity = 0.0f;
    // Clears any kick left pending from setup, so only the busy-time note could set one.
    kickPending (*processor, velocity);

    processor->engineBusy = true;
    processor->ProcessMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 100));
    processor->ProcessMidiMessage (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    processor->ProcessMidiMessage (juce::MidiMessage::programChange (1, (programBefore + 3) % 128));
    processor->engineBusy = false;

    EXPECT_EQ (processor->params[Spr_Dcy]->getValue(), untouched);
    EXPECT_EQ (entryOf (*processor, Dig_Dcy), (Entry { -1, 0, 0, 127 }));
    EXPECT_FALSE (kickPending (*processor, velocity));
    EXPECT_EQ (processor->getCurrentProgram(), programBefore);
}

TEST_F (MidiInputTest, NoteOnsWithVelocityKickTheSpring)
{
    struct Case
    {
        juce::MidiMessage message;
        bool kicks;
        float velocity;
    };
    const Case cases[] = {
        { juce::MidiMessage::noteOn (10, 36, (juce::uint8) 127), true, 1.0f },
        { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 1), true, 1.0f / 127.0f },
        { juce::MidiMessage::noteOn (16, 0, (juce::uint8) 64), true, 64.0f / 127.0f },
        { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0), false, 0.0f },
        { juce::MidiMessage::noteOff (1, 64, (juce::uint8) 100), false, 0.0f },
        { juce::MidiMessage::aftertouchChange (1, 64, 100), false, 0.0f },
    };
    float velocity = 0.0f;
    // Clears any pending kick before the cases run.
    kickPending (*processor, velocity);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message.getDescription());
        processor->ProcessMidiMessage (c.message);
        EXPECT_EQ (kickPending (*processor, velocity), c.kicks);
        if (c.kicks)
        {
            EXPECT_EQ (velocity, c.velocity);
        }
    }
}

TEST_F (MidiInputTest, ProgramChangesFollowTheSetting)
{
    processor->globalSettings[glb_rpc] = 0;
    const int before = processor->getCurrentProgram();
    processor->ProcessMidiMessage (juce::MidiMessage::programChange (1, 5));
    EXPECT_EQ (processor->getCurrentProgram(), before);

    // Any value but 0 counts as on; any channel.
    for (const auto& [setting, channel, program] : { std::tuple { 1, 16, 5 }, std::tuple { -4, 1, 9 }, std::tuple { 7, 3, 127 } })
    {
        processor->globalSettings[glb_rpc] = setting;
        processor->ProcessMidiMessage (juce::MidiMessage::programChange (channel, program));
        EXPECT_EQ (processor->getCurrentProgram(), program) << setting;
    }
}

TEST_F (MidiInputTest, OtherMessagesChangeNothing)
{
    unmapAll (*processor);
    // Entries whose controller number equals the data bytes of these messages.
    setEntry (*processor, Spr_Dcy, { 64, 0, 0, 127 });
    setEntry (*processor, Dig_Dcy, { 0, 0, 0, 127 });
    processor->params[Spr_Dcy]->setValue (untouched);
    processor->params[Dig_Dcy]->setValue (untouched);
    // Learn is armed on Spr_Lvl, so a capture by any of these messages would show up in its entry.
    processor->midiLearnIndex = Spr_Lvl;
    drainEchoes (*processor);

    const juce::MidiMessage messages[] = {
        juce::MidiMessage::pitchWheel (1, 8192),
        juce::MidiMessage::aftertouchChange (1, 64, 100),
        juce::MidiMessage::channelPressureChange (1, 64),
        juce::MidiMessage::midiClock(),
        juce::MidiMessage::noteOff (1, 64, (juce::uint8) 64),
        juce::MidiMessage (0xF2, 64, 0), // song position
    };
    for (const auto& message : messages)
        processor->ProcessMidiMessage (message);

    EXPECT_EQ (processor->params[Spr_Dcy]->getValue(), untouched);
    EXPECT_EQ (processor->params[Dig_Dcy]->getValue(), untouched);
    EXPECT_EQ (entryOf (*processor, Spr_Lvl), (Entry { -1, 0, 0, 127 }));
    EXPECT_TRUE (drainEchoes (*processor).empty());
}

TEST_F (MidiInputTest, TwoMappedControllersGiveExactlyTheirTwoEchoesInThatBlock)
{
    unmapAll (*processor);
    setEntry (*processor, Spr_Dcy, { 74, 0, 0, 127 });
    setEntry (*processor, Dig_Dcy, { 75, 3, 0, 127 });
    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    runBlock (*processor, audio); // whatever construction queued

    juce::MidiBuffer in;
    // The events sit at sample offsets 0, 5, 10 and 12 within the block.
    in.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 0);
    in.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 5);
    in.addEvent (juce::MidiMessage::controllerEvent (3, 75, 20), 10);
    in.addEvent (juce::MidiMessage::controllerEvent (1, 20, 20), 12); // unmapped
    const auto out = runBlock (*processor, audio, in);

    // The echo status carries the incoming message's channel: channel 1 gives 0xB0 and channel 3
    // gives 0xB2. The note and the unmapped controller produce no echo.
    const std::vector<Bytes> expected = { { 0xB0, 74, 100 }, { 0xB2, 75, 20 } };
    EXPECT_EQ (bytesOf (out), expected);
    // Every echo is placed at sample 0, whatever the input event's offset was.
    for (const auto metadata : out)
        EXPECT_EQ (metadata.samplePosition, 0);

    audio.clear();
    // The following block produces nothing, so echoes are output only once.
    EXPECT_TRUE (runBlock (*processor, audio).isEmpty());
}
