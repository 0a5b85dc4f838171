#pragma once
// The built bundle as a host shows it to a person: loaded through JUCE's VST3
// hosting, its audio running, its editor open in a window at a fixed place,
// and the pointer resting where it shows no hover or tooltip. As a session
// for a whole host's life, and as the fixture of the window tests.
//
// Threads: the message thread.

#include "BackgroundAudio.h"
#include "HostedBundle.h"
#include "HostedEditorWindow.h"
#include "MessageLoop.h"
#include "ScreenGrab.h"
#include "XInput.h"

#include <gtest/gtest.h>

#include <memory>

class HostedEditorSession
{
public:
    explicit HostedEditorSession (juce::Point<int> editorTopLeftToUse = { 100, 100 },
                                  juce::Point<int> restingPointerToUse = { 5, 5 })
        : editorTopLeft (editorTopLeftToUse), restingPointer (restingPointerToUse)
    {
    }

    // Loads the bundle, starts its audio, opens its editor and rests the
    // pointer; a step that fails fails the running test (see isOpen()).
    void open()
    {
        instance = hostedbundle::load();
        ASSERT_NE (instance, nullptr);
        audio = std::make_unique<BackgroundAudio> (*instance);
        window = std::make_unique<HostedEditorWindow> (*instance, editorTopLeft);
        ASSERT_TRUE (window->isOpen());
        // Rested after the window opens (a fresh display ignores pointer
        // moves until a client has a window): a new display starts with the
        // pointer in the middle of the screen, which is over the kick pad.
        ASSERT_TRUE (xinput::moveTo (restingPointer));
        messageloop::pump (100);
    }

    bool isOpen() const { return window != nullptr && window->isOpen(); }

    // Rests the pointer, closes the editor as a host does, then deletes the plug-in.
    void close()
    {
        xinput::moveTo (restingPointer);
        window.reset();
        audio.reset();
        instance.reset();
    }

    // Points and areas of the editor (in its own pixels) on the screen.
    juce::Point<int> at (juce::Rectangle<int> area) const { return window->toScreen (area.getCentre()); }
    juce::Point<int> at (int x, int y) const { return window->toScreen ({ x, y }); }
    // The part of a screen grab showing area of the editor.
    juce::Image part (const juce::Image& screen, juce::Rectangle<int> area) const
    {
        return screengrab::crop (screen, window->toScreenArea (area));
    }

    const juce::Point<int> editorTopLeft;
    const juce::Point<int> restingPointer;

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<BackgroundAudio> audio;
    std::unique_ptr<HostedEditorWindow> window;
};

// A session opened before each test and closed after it.
class HostedEditorFixture : public ::testing::Test, protected HostedEditorSession
{
protected:
    explicit HostedEditorFixture (juce::Point<int> editorTopLeftToUse = { 100, 100 },
                                  juce::Point<int> restingPointerToUse = { 5, 5 })
        : HostedEditorSession (editorTopLeftToUse, restingPointerToUse)
    {
    }

    void SetUp() override { open(); }
    void TearDown() override { close(); }
};
