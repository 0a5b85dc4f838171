// The state the host keeps with its project: the current program's name and
// index and the 20 parameter values, as XML in JUCE's binary wrapper. Both
// calls come from the host's message thread.

#include "PluginProcessor.h"

#include "ProgramRecord.h"
#include "XmlInput.h"

#include <algorithm>
#include <cstring>

using namespace Ostrilonparam;

namespace
{
constexpr juce::uint32 xmlBlockMagic = 0x21324356; // "VC2!"
constexpr int xmlBlockHeaderBytes = 8;

// The value a host set and saved is given back as it was, not rounded to its
// step: a host that compares values after loading sees no change. That holds
// when the saved "ValueFloat" lies in the step "ValueMidi" names (the integer
// taken from it is "ValueMidi") within 0..1; anything else is left to
// "ValueMidi" (-1).
float exactValueOf (const juce::XmlElement& param, int index, int valueMidi)
{
    if (! param.hasAttribute ("ValueFloat"))
        return -1.0f;
    const auto value = static_cast<float> (param.getStringAttribute ("ValueFloat").getDoubleValue());
    int integerValue = 0;
    if (! (value >= 0.0f && value <= 1.0f) || ! toInteger (value, FxParams[index].maxValue, integerValue)
        || integerValue != valueMidi)
        return -1.0f;
    return value + 0.0f; // -0 becomes 0
}
} // namespace

void OstrilonAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::String name;
    int number = 0;
    {
        const juce::ScopedLock lock (programLock);
        name = readProgramName (editBuffer.name);
        number = currentProgram.load();
    }

    juce::XmlElement root ("OTLPRESET");

    auto* program = root.createNewChildElement ("PROGRAM");
    program->setAttribute ("NAME", name);
    program->setAttribute ("NUMBER", number);

    for (int i = 0; i < NumParams; ++i)
    {
        const float value = params[(size_t) i]->getValue();
        int integerValue = 0;
        if (! toInteger (value, FxParams[i].maxValue, integerValue))
            integerValue = 0;

        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("ID", FxParams[i].id);
        param->setAttribute ("ValueFloat", static_cast<double> (value));
        param->setAttribute ("ValueMidi", integerValue);
        param->addTextElement (FxParams[i].name);
    }

    copyXmlToBinary (root, destData);
}

void OstrilonAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    lastSetStateTime = currentTimeMillis();

    if (data == nullptr || sizeInBytes < xmlBlockHeaderBytes + 1)
        return;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != xmlBlockMagic)
        return;
    const auto textLength = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (textLength <= 0)
        return;

    // The text stops at its length, the block's end or a zero byte; a text
    // longer than any state of ours is refused.
    const size_t available = std::min (static_cast<size_t> (textLength), static_cast<size_t> (sizeInBytes - xmlBlockHeaderBytes));
    const auto* text = bytes + xmlBlockHeaderBytes;
    const size_t usedLength = strnlen (text, std::min (available, xmlinput::maxTextBytes + 1));

    // Refused whole unless the text is a well-formed document (XmlInput.h).
    const auto root = xmlinput::parseText (text, usedLength);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("OTLPRESET"))
        return;

    juce::String name;
    int number = 0;
    bool restored[NumParams] = {};
    int restoredValue[NumParams] = {};
    ExactValues exactValues;
    exactValues.fill (-1.0f);

    for (const auto* child : root->getChildIterator())
    {
        const auto tag = child->getTagName();
        if (tag.equalsIgnoreCase ("PROGRAM"))
        {
            name = child->getStringAttribute ("NAME");
            number = xmlinput::readInteger (child->getStringAttribute ("NUMBER"));
        }
        else if (tag.equalsIgnoreCase ("PARAM"))
        {
            const int p = getIntParamIdFromTextId (child->getStringAttribute ("ID"));
            if (p >= 0)
            {
                restored[p] = true;
                restoredValue[p] = xmlinput::readInteger (child->getStringAttribute ("ValueMidi"));
                exactValues[(size_t) p] = exactValueOf (*child, p, restoredValue[p]);
            }
        }
    }

    beginProgramWrite();

    // Entry p takes parameter p. An edit buffer that holds its parameters
    // elsewhere (read from a foreign file) is put in table order first, so
    // that no other entry overrides a restored value and the parameters the
    // state leaves out keep theirs.
    if (! ProgramRecord::isInTableOrder (editBuffer))
        ProgramRecord::putEntriesInTableOrder (editBuffer);
    for (int p = 0; p < NumParams; ++p)
        if (restored[p])
            ProgramRecord::setEntry (editBuffer.params[p], p, restoredValue[p], editBuffer.params[p].valueFloat);

    // An index outside the bank leaves the current one.
    if (number >= 0 && number < numPrograms)
        currentProgram = number;

    writeProgramName (editBuffer.name, name);

    // JUCE's VST3 client lets no parameter notice through to the host during
    // a restore and gives the host every value afterwards itself; nothing is
    // left for the timer to tell.
    recallProgramLocked (editBuffer, ParameterNotice::now, &exactValues);
    parametersDue.store (0, std::memory_order_release);

    endProgramWrite();
}
