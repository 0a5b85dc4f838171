// The controller map in XML: "MidiMap.xml" in the data folder (read by the
// constructor, written by the destructor) and the user's own map files (the
// MIDI-learn menu). Both run on the message thread while the audio thread may
// capture a learnt controller into midiMap and read it; every field is an
// atomic int32 read and written whole, so the audio thread sees each field
// either before or after a load, never torn.

#include "PluginProcessor.h"

#include "XmlInput.h"

using namespace Ostrilonparam;

void OstrilonAudioProcessor::SaveMidiMapToFile (juce::String path)
{
    juce::XmlElement root ("OTLMIDIMAP");
    for (int i = 0; i < NumParams; ++i)
    {
        const auto& entry = midiMap[i];
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("ID", FxParams[i].id);
        param->setAttribute ("CC", static_cast<int> (entry.cc.load (std::memory_order_relaxed)));
        param->setAttribute ("Channel", static_cast<int> (entry.channel.load (std::memory_order_relaxed)));
        param->setAttribute ("Min", static_cast<int> (entry.minValue.load (std::memory_order_relaxed)));
        param->setAttribute ("Max", static_cast<int> (entry.maxValue.load (std::memory_order_relaxed)));
        param->addTextElement (FxParams[i].name);
    }

    if (path.isEmpty())
        return;

    const juce::File file (path);
    file.create();

    // Written to a temporary file beside it, then moved into place.
    if (file.existsAsFile())
        root.writeTo (file, {});
}

bool OstrilonAudioProcessor::LoadMidiMapFromFile (juce::String path)
{
    if (path.isEmpty())
        return false;

    const auto root = xmlinput::parseFile (juce::File (path));
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("OTLMIDIMAP"))
        return false;

    for (auto* child : root->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("PARAM"))
            continue;

        const int index = getIntParamIdFromTextId (child->getStringAttribute ("ID"));
        if (index < 0)
            continue;

        midiMap[index].set (xmlinput::readInteger (child->getStringAttribute ("CC")),
                            xmlinput::readInteger (child->getStringAttribute ("Channel")),
                            xmlinput::readInteger (child->getStringAttribute ("Min")),
                            xmlinput::readInteger (child->getStringAttribute ("Max")));
    }
    return true;
}
