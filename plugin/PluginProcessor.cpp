#include "PluginProcessor.h"

#include "COstrilon.h"
#include "PluginEditor.h"

#include <cstdio>
#include <thread>

using namespace Ostrilonparam;

OstrilonAudioProcessor::OstrilonAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Ostrilon IN", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Ostrilon OUT", juce::AudioChannelSet::stereo(), true)),
      currentTimeMillis ([] { return static_cast<int64_t> (juce::Time::currentTimeMillis()); })
{
    // The program stores start zeroed byte for byte.
    std::memset (&editBuffer, 0, sizeof (editBuffer));
    std::memset (&programClipboard, 0, sizeof (programClipboard));
    std::memset (programs, 0, sizeof (programs));

    // The construction steps, in their fixed order.
    dataFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                 + "/" + "Wendlowe" + "/" + "Ostrilon" + "/";

    for (int i = 0; i < NumParams; ++i)
    {
        params[(size_t) i] = new PnxParameter (*this, FxParams[i]);
        addParameter (params[(size_t) i]);
        midiMap[i].cc = FxParams[i].defaultCC;
        midiMap[i].channel = 0;
        midiMap[i].minValue = 0;
        midiMap[i].maxValue = 127;
    }

    engineBusy = true;
    outputGain = 1.0f;

    runDailyUpdateGate();
    loadGlobals();

    midiMapFilePath = dataFolder + "MidiMap.xml";
    LoadMidiMapFromFile (midiMapFilePath);

    bankFilePath = dataFolder + "Ostrilon_DefaultBank.OTLBank";
    loadStartupBank();

    engineSampleRate = 44100.0f;
    engine = new COstrilon (44100.0f);
    endEngineWork();

    currentProgram = -1;
    setCurrentProgram (0);

    // Nobody listens yet: there is nothing to tell a host later.
    parametersDue.store (0, std::memory_order_release);
    hostDisplayDue.store (false, std::memory_order_release);
}

OstrilonAudioProcessor::~OstrilonAudioProcessor()
{
    SaveGlobals();
    SaveMidiMapToFile (midiMapFilePath);

    beginEngineWork();
    delete engine;
    engine = nullptr;
}

//==============================================================================
const juce::String OstrilonAudioProcessor::getName() const { return "Ostrilon"; }
double OstrilonAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool OstrilonAudioProcessor::acceptsMidi() const { return true; }
bool OstrilonAudioProcessor::producesMidi() const { return true; }
bool OstrilonAudioProcessor::isMidiEffect() const { return false; }
bool OstrilonAudioProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* OstrilonAudioProcessor::createEditor()
{
    return new OstrilonAudioProcessorEditor (*this);
}

bool OstrilonAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() && layouts.getMainInputChannelSet() == output;
}

//==============================================================================
COstrilon* OstrilonAudioProcessor::acquireEngine() noexcept
{
    // Announce the use first, then look at the flag: the worker sets the flag
    // first, then waits for the users, so one of the two always sees the other.
    engineUsers.fetch_add (1, std::memory_order_seq_cst);
    if (engineBusy.load (std::memory_order_seq_cst))
    {
        engineUsers.fetch_sub (1, std::memory_order_release);
        return nullptr;
    }
    return engine;
}

void OstrilonAudioProcessor::releaseEngine() noexcept
{
    engineUsers.fetch_sub (1, std::memory_order_release);
}

void OstrilonAudioProcessor::beginEngineWork()
{
    // Both sides store, then load the other's variable, all sequentially
    // consistent: a user that passed the flag check has announced itself
    // before the flag was set, so this load sees it. (An acquire load here
    // could be ordered before the store and miss that user.)
    engineBusy.store (true, std::memory_order_seq_cst);
    // Whoever holds the engine leaves within one audio block at most.
    while (engineUsers.load (std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

void OstrilonAudioProcessor::endEngineWork()
{
    engineBusy.store (false, std::memory_order_seq_cst);
}

void OstrilonAudioProcessor::pushParameter (int index, float normalisedValue)
{
    if (index < 0 || index >= NumParams)
        return;

    int q = 0;
    if (! toInteger (normalisedValue, FxParams[index].maxValue, q) || q < 0 || q > 127)
        return;

    auto* activeEngine = acquireEngine();
    if (activeEngine == nullptr)
        return;

    activeEngine->SetParameter (index, q);
    releaseEngine();

    // The entry may change on another thread at any moment (learn, the menu,
    // a map file): its controller and channel are read once each, so the
    // echo goes to the controller that was tested, never to one read later
    // (an unassigned -1 cut to 7 bits would be 127, "poly mode on").
    const int cc = midiMap[index].cc.load (std::memory_order_relaxed);
    if (cc >= 0)
        queueEcho (cc, midiMap[index].channel.load (std::memory_order_relaxed), q);
}

void OstrilonAudioProcessor::queueEcho (int cc, int channel, int integerValue)
{
    const int channelNibble = channel < 2 ? 0 : (channel > 16 ? 15 : channel - 1);
    ControllerEchoQueue::Message message;
    message.status = static_cast<uint8_t> (0xB0 | channelNibble);
    message.data1 = static_cast<uint8_t> (cc & 0x7F);
    message.data2 = static_cast<uint8_t> (integerValue);
    midiOutBuffer.push (message);
}

//==============================================================================
int OstrilonAudioProcessor::getIntParamIdFromTextId (juce::String textId)
{
    for (int i = 0; i < NumParams; ++i)
        if (textId == juce::String (FxParams[i].id))
            return i;
    return -1;
}

juce::String OstrilonAudioProcessor::getParameterReadout (int index)
{
    if (index < 0 || index >= NumParams)
        return {};

    const float v = params[(size_t) index]->getValue();
    char text[128] = {};
    switch (index)
    {
        case Spr_StW: std::snprintf (text, sizeof (text), "%2.2f ms", static_cast<double> (v * 50.0f)); break;
        case Dig_LSh: std::snprintf (text, sizeof (text), "%4.2f Hz", static_cast<double> (v * 10000.0f)); break;
        case Dig_HSh: std::snprintf (text, sizeof (text), "%4.2f Hz", static_cast<double> ((10000.0f * v) * v)); break;
        case Dig_PDl: std::snprintf (text, sizeof (text), "%2.2f ms", static_cast<double> (((240.0f * v) * v) + 10.0f)); break;
        default:
        {
            int percent = 0;
            toInteger (v, 100, percent);
            std::snprintf (text, sizeof (text), "%d%%", percent);
            break;
        }
    }
    return juce::String (text);
}

float OstrilonAudioProcessor::getParameter (int index)
{
    if (index < 0 || index >= NumParams)
        return 0.0f;
    return params[(size_t) index]->getValue();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OstrilonAudioProcessor();
}
