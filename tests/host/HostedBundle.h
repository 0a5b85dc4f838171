#pragma once
// Loading the built bundle through JUCE's VST3 hosting, as a host does.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace hostedbundle
{
inline const char* const bundlePath = OSTRILON_BUNDLE_PATH;

// What a host's scan of the bundle finds.
inline juce::OwnedArray<juce::PluginDescription> scan()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath);
    return types;
}

// A new instance of the bundle's plug-in, or null when the scan found none.
inline std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 44100.0, int blockSize = 256)
{
    auto types = scan();
    if (types.isEmpty())
        return nullptr;
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
} // namespace hostedbundle
