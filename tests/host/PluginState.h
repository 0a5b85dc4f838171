#pragma once
// What a host can read of a hosted Ostrilon: its parameters as the host's
// parameter list holds them, and the plug-in's own state (the "OTLPRESET"
// XML inside the host's VST3 wrapper), which also holds changes the plug-in
// made without telling the host.
//
// Threads: the message thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace pluginstate
{
inline std::unique_ptr<juce::XmlElement> stateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (wrapper == nullptr || wrapper->getChildByName ("IComponent") == nullptr)
        return nullptr;
    juce::MemoryBlock component;
    if (! component.fromBase64Encoding (wrapper->getChildByName ("IComponent")->getAllSubText()))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

// The integer value of the parameter with this ID in the plug-in's state; -1 when absent.
inline int integerValueOf (juce::AudioPluginInstance& instance, const juce::String& id)
{
    if (const auto xml = stateOf (instance))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("ID") == id)
                return param->getIntAttribute ("ValueMidi", -1);
    return -1;
}

// The name of the program being edited in the plug-in's state; empty when absent.
inline juce::String programNameOf (juce::AudioPluginInstance& instance)
{
    if (const auto xml = stateOf (instance))
        if (auto* program = xml->getChildByName ("PROGRAM"))
            return program->getStringAttribute ("NAME");
    return {};
}

// The host's own parameter with this display name, or null.
inline juce::AudioProcessorParameter* hostParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (128) == name)
            return parameter;
    return nullptr;
}
} // namespace pluginstate
