// The three global settings and "Settings.xml" in the data folder.
//
// globalSettings: the settings panel writes them on the message thread; the
// editor's timer reads them there and ProcessMidiMessage reads glb_rpc on the
// audio thread. Each is an atomic int32. The load runs in the constructor and
// SaveGlobals on the message thread (destructor, settings panel).

#include "PluginProcessor.h"

#include "XmlInput.h"

namespace
{
juce::File settingsFile (const juce::String& dataFolder)
{
    return juce::File (dataFolder + "Settings.xml");
}

int settingIndexForId (const juce::String& id)
{
    for (int i = 0; i < NumSettings; ++i)
        if (id == juce::String (SettingList[i].id))
            return i;
    return -1;
}
} // namespace

void OstrilonAudioProcessor::loadGlobals()
{
    for (int i = 0; i < NumSettings; ++i)
        globalSettings[i].store (SettingList[i].defaultValue, std::memory_order_relaxed);

    if (dataFolder.isEmpty())
        return;

    const auto root = xmlinput::parseFile (settingsFile (dataFolder));
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("OTLSETTINGS"))
        return;

    for (auto* child : root->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("SETTING"))
            continue;

        const int index = settingIndexForId (child->getStringAttribute ("ID"));
        if (index < 0)
            continue;

        globalSettings[index].store (xmlinput::readInteger (child->getStringAttribute ("Value")),
                                     std::memory_order_relaxed);
    }
}

void OstrilonAudioProcessor::SaveGlobals()
{
    const auto file = settingsFile (dataFolder);
    file.create();

    juce::XmlElement root ("OTLSETTINGS");
    for (int i = 0; i < NumSettings; ++i)
    {
        auto* setting = root.createNewChildElement ("SETTING");
        setting->setAttribute ("ID", SettingList[i].id);
        setting->setAttribute ("Value", static_cast<int> (globalSettings[i].load (std::memory_order_relaxed)));
        setting->addTextElement (SettingList[i].label);
    }

    // Written to a temporary file beside it, then moved into place.
    root.writeTo (file, {});
}
