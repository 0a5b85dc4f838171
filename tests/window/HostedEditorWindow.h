#pragma once
// A hosted plug-in's editor in a real top-level window, as a host shows it:
// the instance's editor (for a VST3 bundle, JUCE's window that embeds the
// plug-in's own X window) inside a window at a fixed place on the screen.
// Without a window manager the window appears exactly there, undecorated.
//
// Threads: the message thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class HostedEditorWindow
{
public:
    // Opens the editor and waits until the plug-in has drawn into it.
    explicit HostedEditorWindow (juce::AudioPluginInstance& instance, juce::Point<int> topLeft = { 100, 100 });
    // Closes the editor, then the window, as a host does.
    ~HostedEditorWindow();

    bool isOpen() const noexcept { return editor != nullptr; }

    // The editor's area on the screen, and points and areas of the editor
    // (in its own pixels) on the screen.
    juce::Rectangle<int> screenBounds() const;
    juce::Point<int> toScreen (juce::Point<int> editorPosition) const;
    juce::Rectangle<int> toScreenArea (juce::Rectangle<int> editorArea) const;

    // The host's window around the editor, where the host's own keys arrive.
    juce::Component& hostWindow() const { return *window; }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::Component> window;

    JUCE_DECLARE_NON_COPYABLE (HostedEditorWindow)
};
