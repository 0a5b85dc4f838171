#pragma once
// Helpers for the in-process editor tests: a processor on a fresh data folder
// with its editor, a listener that counts what the host is told, a tick of
// the UI timer, pointer events handed straight to a control, and a quiet
// audio callback of the editor's processor.

#include "../MessageLoop.h"
#include "../plugin/ProgramTestSupport.h"
#include "COstrilon.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace editor_test
{
// Counts the parameter changes the host hears of (setValueNotifyingHost).
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    int parameterChanges = 0;
};

// Counts slider listener calls (sliderValueChanged) of one slider.
struct SliderCalls : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++calls; }
    int calls = 0;
};

// A press, drag and release of the left button as the slider's peer would
// pass them on, at positions in the slider's own pixels.
inline juce::MouseEvent pointerAt (juce::Component& target, juce::Point<int> position, juce::Point<int> downPosition,
                                   bool buttonDown)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(),
                             buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition.toFloat(), now, 1,
                             position != downPosition);
}

inline void drag (juce::Component& target, juce::Point<int> from, juce::Point<int> by)
{
    target.mouseDown (pointerAt (target, from, from, true));
    const int steps = 8;
    for (int i = 1; i <= steps; ++i)
        target.mouseDrag (pointerAt (target, from + by * i / steps, from, true));
    target.mouseUp (pointerAt (target, from + by, from, false));
}

// A processor on a fresh data folder, and its editor once openEditor() ran.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::resetDataFolder();
        processor = std::make_unique<OstrilonAudioProcessor>();
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    OstrilonAudioProcessorEditor& openEditor()
    {
        editor = std::make_unique<OstrilonAudioProcessorEditor> (*processor);
        return *editor;
    }

    void tick() { editor->uiTimer->timerCallback(); }

    // Blocks of a loud tone through the processor, so every meter has something to show.
    void playTone (int blocks = 40)
    {
        processor->prepareToPlay (44100.0, 256);
        juce::AudioBuffer<float> audio (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < 256; ++i)
            {
                const float sample = 0.5f * std::sin (0.0627f * static_cast<float> (block * 256 + i));
                audio.setSample (0, i, sample);
                audio.setSample (1, i, sample);
            }
            midi.clear();
            processor->processBlock (audio, midi);
        }
    }

    std::unique_ptr<OstrilonAudioProcessor> processor;
    std::unique_ptr<OstrilonAudioProcessorEditor> editor;
};
} // namespace editor_test
