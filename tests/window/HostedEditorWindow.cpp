/*
 * Builds a host's window around a plug-in instance's editor: the constructor asks the instance for
 * its editor, places it in a black top-level window sized from the editor and shown on the
 * desktop, then pumps messages so the plug-in can draw. The destructor deletes the editor before
 * its window. The coordinate helpers shift editor pixels by the editor's screen position.
 */
#include "HostedEditorWindow.h"

#include "MessageLoop.h"

namespace
{
// Time the plug-in gets to attach its view and draw the first time.
constexpr int firstDrawMilliseconds = 1500;

struct TopLevelWindow : juce::Component
{
    TopLevelWindow() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    // The hosted editor takes the plug-in view's size once the view is
    // attached; the window follows it.
    void childBoundsChanged (juce::Component* child) override
    {
        if (child != nullptr)
            setSize (child->getWidth(), child->getHeight());
    }
};
} // namespace

HostedEditorWindow::HostedEditorWindow (juce::AudioPluginInstance& instance, juce::Point<int> topLeft)
    : editor (instance.createEditorIfNeeded())
{
    if (editor == nullptr)
        return;
    window = std::make_unique<TopLevelWindow>();
    // The editor may report 0 x 0 before its view attaches; jmax keeps the window at least 1 x 1
    // until childBoundsChanged resizes it.
    window->setBounds (juce::Rectangle<int> (topLeft.x, topLeft.y, juce::jmax (1, editor->getWidth()), juce::jmax (1, editor->getHeight())));
    window->addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, 0);
    window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window->setVisible (true);
    messageloop::pump (firstDrawMilliseconds);
}

HostedEditorWindow::~HostedEditorWindow()
{
    // The editor goes while its window still exists, as a host closes it; the pump lets queued
    // messages from the teardown run.
    editor.reset();
    window.reset();
    messageloop::pump (100);
}

juce::Rectangle<int> HostedEditorWindow::screenBounds() const
{
    // With no editor this is empty at (0, 0), so toScreen and toScreenArea return their input
    // unchanged.
    return editor != nullptr ? editor->getScreenBounds() : juce::Rectangle<int>();
}

juce::Point<int> HostedEditorWindow::toScreen (juce::Point<int> editorPosition) const
{
    return screenBounds().getPosition() + editorPosition;
}

juce::Rectangle<int> HostedEditorWindow::toScreenArea (juce::Rectangle<int> editorArea) const
{
    return editorArea + screenBounds().getPosition();
}
