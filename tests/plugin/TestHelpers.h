#pragma once
// Helpers shared by the processor tests.

#include "COstrilon.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace testing_support
{
// The data folder every processor in this test process uses.
juce::File dataFolder();

// Removes the data folder, so the next processor starts as on a first run.
void resetDataFolder();

// Every controller echo now waiting in the processor's queue, in order.
std::vector<ControllerEchoQueue::Message> drainEchoes (OstrilonAudioProcessor& processor);

// Runs one block of the given length through the processor; returns the MIDI out.
juce::MidiBuffer runBlock (OstrilonAudioProcessor& processor, juce::AudioBuffer<float>& audio,
                           const juce::MidiBuffer& midiIn = {});

// Maps parameter index to a controller on a channel with the full range.
void mapParameter (OstrilonAudioProcessor& processor, int index, int cc, int channel = 0);

// Runs work on a thread of its own and fails the test when it has not
// finished within the limit. A thread that never returns cannot be stopped,
// so then the program reports the hang and ends at once.
void expectFinishesWithin (std::chrono::milliseconds limit, const std::function<void()>& work);

// A time budget for work that must be quick, stretched in sanitizer builds.
std::chrono::milliseconds timeBudget (std::chrono::milliseconds releaseBudget);

// Milliseconds that work took.
double millisecondsTaken (const std::function<void()>& work);
} // namespace testing_support

// A processor built on a fresh data folder.
class ProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::resetDataFolder();
        processor = std::make_unique<OstrilonAudioProcessor>();
    }

    void TearDown() override { processor.reset(); }

    std::unique_ptr<OstrilonAudioProcessor> processor;
};
