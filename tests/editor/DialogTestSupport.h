#pragma once
// Helpers for the dialog tests: a fake of the modal calls that answers as a
// person would, windows on the (virtual) screen, and pointer events handed to
// a window's peer, so that JUCE's own hit testing, click interception and
// modal blocking decide where they land. (A processor on a fresh data folder
// is the processor tests' ProcessorTest.)

#include "../MessageLoop.h"
#include "../plugin/TestHelpers.h"
#include "ModalCalls.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace dialog_test
{
inline juce::File settingsFile() { return testing_support::dataFolder().getChildFile ("Settings.xml"); }

// Modal calls answered by the test. Each call is recorded; an unset answer
// dismisses (menu 0, last button, cancelled chooser). Installs itself for
// its own lifetime.
class FakeModalCalls : public ModalCalls
{
public:
    std::function<int (const juce::PopupMenu&, const juce::PopupMenu::Options&)> answerMenu;
    std::function<int (const juce::MessageBoxOptions&)> answerAlert;
    std::function<juce::String (const FileRequest&)> answerFile;
    std::function<int (juce::Component&)> answerModalLoop;

    int menusShown = 0;
    std::vector<juce::MessageBoxOptions> alerts;
    std::vector<juce::MessageBoxOptions> notices;
    std::vector<FileRequest> fileRequests;
    std::vector<juce::URL> launched;

    int showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override
    {
        ++menusShown;
        return answerMenu ? answerMenu (menu, options) : 0;
    }

    int showAlertBox (const juce::MessageBoxOptions& options) override
    {
        alerts.push_back (options);
        return answerAlert ? answerAlert (options) : options.getNumButtons() - 1;
    }

    void showNoticeAsync (const juce::MessageBoxOptions& options) override { notices.push_back (options); }

    juce::String chooseFile (const FileRequest& request) override
    {
        fileRequests.push_back (request);
        return answerFile ? answerFile (request) : juce::String();
    }

    int runModalLoop (juce::Component& component) override
    {
        return answerModalLoop ? answerModalLoop (component) : 0;
    }

    bool launchInBrowser (const juce::URL& url) override
    {
        launched.push_back (url);
        return true;
    }

private:
    ScopedOverride scope { *this };
};

// A top-level window on the screen holding content at its own size.
class ScreenWindow
{
public:
    explicit ScreenWindow (juce::Component& contentToShow, juce::Point<int> topLeft = { 50, 50 })
        : content (contentToShow)
    {
        content.setTopLeftPosition (topLeft);
        content.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        content.setVisible (true);
        messageloop::pumpUntil ([this] { return content.isShowing() && content.getPeer() != nullptr; }, 3000);
        messageloop::pump (50);
    }

    ~ScreenWindow()
    {
        if (content.isOnDesktop())
            content.removeFromDesktop();
    }

private:
    juce::Component& content;
};

// Pointer events as the window's peer passes them on from the system.
class Pointer
{
public:
    // A press and release at position (in target's coordinates) with the
    // button and keys of mods (e.g. leftButtonModifier, rightButtonModifier,
    // leftButtonModifier | ctrlModifier). Runs the message loop briefly after.
    static void click (juce::Component& target, juce::Point<int> position,
                       juce::ModifierKeys::Flags buttonAndKeys = juce::ModifierKeys::leftButtonModifier)
    {
        clickOnly (target, position, buttonAndKeys);
        messageloop::pump (20);
    }

    static void click (juce::Component& target)
    {
        click (target, target.getLocalBounds().getCentre());
    }

    // The same without running the message loop (for use inside a modal loop).
    static void clickOnly (juce::Component& target, juce::Point<int> position,
                           juce::ModifierKeys::Flags buttonAndKeys = juce::ModifierKeys::leftButtonModifier)
    {
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto inPeer = peer->getComponent().getLocalPoint (&target, position).toFloat();
        const auto keys = juce::ModifierKeys (buttonAndKeys).withoutMouseButtons();

        send (*peer, inPeer, keys);
        send (*peer, inPeer, juce::ModifierKeys (buttonAndKeys));
        send (*peer, inPeer, keys);
    }

private:
    static void send (juce::ComponentPeer& peer, juce::Point<float> position, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               nextTime += 50);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }

    static inline juce::int64 nextTime = juce::Time::currentTimeMillis();
};
} // namespace dialog_test
