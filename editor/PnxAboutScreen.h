#pragma once
// The about screen: the about picture over the whole window with a version
// line, faded in by Show() and out by the next press on it. A press into its
// bottom-right corner opens the hidden game window.
//
// Threads: message thread only; nothing is shared with the audio thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PnxAboutScreen : public juce::Component
{
public:
    PnxAboutScreen();
    ~PnxAboutScreen() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Sets the text, raises the screen in front of its siblings and fades
    // it in over 500 ms (unless it already shows at full opacity).
    void Show();

    // Takes width x height at the current position; 0 stands for the
    // parent's width or height (the display's while there is no parent).
    // Places the version line at ((width - 710) / 2, 380, 710, 24).
    void SetScreenSize (int width, int height);

    // "Version: 1.0.2 - build date: 7 Mar 2025 " (ends with a blank).
    static juce::String versionText();

    // True for a press that opens the game: strictly inside the last
    // 20 pixels of both the width and the height.
    static bool isInGameCorner (juce::Point<int> position, int width, int height);

    const juce::Label& getVersionLabel() const noexcept { return *lblVersionInfo; }

private:
    static juce::Image aboutImage();

    std::unique_ptr<juce::Label> lblVersionInfo;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PnxAboutScreen)
};
