#pragma once
// Ostrilon's window: a fixed 800 x 430 picture with every control at a fixed
// place. 19 filmstrip knobs and the three routing lamps follow the
// parameters, the routing push button steps the routing, the kick pad kicks
// the spring, three meters show the spring, digital and dry levels; the
// program controls, the overlay dialog and the about screen sit on top.
// The editor listens to nothing in the processor: its 50 ms UI timer polls.
//
// Threads: everything here runs on the message thread. What the timer reads
// from the processor (parameter values, the current program, the update
// status, the engine's meter levels and engine-busy flag) is written on the
// audio thread or the update-check thread; each is a single atomic value read
// whole, and a stale read is put right by the next tick.

#include "CContextMenu.h"
#include "FilmstripButton.h"
#include "FilmstripSlider.h"
#include "HostKeyboard.h"
#include "InnerDialog.h"
#include "PluginProcessor.h"
#include "PnxAboutScreen.h"
#include "SettingsPanel.h"
#include "ThreeStatePushButton.h"
#include "WriteProgramSelector.h"
#include "vuMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// Colour of the program name.
inline constexpr juce::uint32 ProgramLabelColour = 0xFFABAB2A;

class OstrilonAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::Slider::Listener,
                                     public juce::Button::Listener
{
public:
    //==========================================================================
    // Brings the window up to date with the processor every 50 ms: the 20
    // parameter controls, the program label, a pending update notice (held
    // back while the settings panel is open) and the meters.
    class UI_Timer : public juce::Timer
    {
    public:
        explicit UI_Timer (OstrilonAudioProcessorEditor& ownerToUpdate);
        ~UI_Timer() override;

        // One tick; also called once by the editor's constructor.
        void timerCallback() override;

        int32_t tickCounter = 0; // 0..100, then 0 again
        OstrilonAudioProcessorEditor* owner;
    };

    //==========================================================================
    // The editor's tooltip window, a window of its own on the desktop; shows
    // nothing while showTips is false (the "Show Tool Tips" setting).
    class myToolTipWindow : public juce::TooltipWindow
    {
    public:
        myToolTipWindow();
        ~myToolTipWindow() override;

        juce::String getTipFor (juce::Component& component) override;

        bool showTips = true;
    };

    //==========================================================================
    explicit OstrilonAudioProcessorEditor (OstrilonAudioProcessor& processorToEdit);
    ~OstrilonAudioProcessorEditor() override;

    // Presses on the editor's background, the program label and the WRITE
    // button (the editor listens to those two).
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override; // the background picture, nothing else
    void resized() override;                  // nothing: the layout is fixed

    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    // Configures knob as the slider of parameter paramIndex and adds it.
    void CreateImgKnob (int paramIndex, FilmstripSlider& knob, juce::Image strip, int numFrames, int x, int y, bool enabled);

    // Program controls, program menu, file chooser, settings and update notice.
    void UpdateProgramLabel (juce::String name); // empty: the edit buffer's name
    void ShiftProgram (int direction);           // non-zero: next, 0: previous
    void WriteProgram (int slot);
    void OpenProgrammerMenu();
    // The program menu as data (ProgrammerMenu.h), and one of its commands
    // (an item id; 0 or an unknown id does nothing).
    juce::PopupMenu BuildProgrammerMenu() const;
    void PerformProgrammerCommand (int itemId);
    // The chosen path; empty when the user cancelled, and also when the host
    // deleted the editor while the chooser was open (the caller then returns
    // at once, touching nothing of the editor).
    juce::String getFileImportExportProgramOrBank (bool isImport, bool isProgram);
    void ShowSettingsWindow();
    void ShowUpdateInfo();

    // The kick pad's note: a note-on of the velocity for a press at position
    // (pixels relative to the pad) straight into the processor's MIDI handler.
    void SendKick (juce::Point<int> position);
    // Velocity of a press at position on a pad of this size: 127 at the
    // centre, falling to 0 towards the edges.
    static int kickVelocity (juce::Point<int> position, int padWidth, int padHeight);

    // The routing push button: Routing 0 -> 1 -> 2 -> 0 through the
    // processor's legacy setter, which does not tell the host.
    void StepRouting();

    //==========================================================================
    // Members in construction order. The timer, the settings panel and the
    // menus read and write them directly.
    myToolTipWindow tooltipWindow;
    juce::LookAndFeel_V4 tooltipLookAndFeel;
    OstrilonAudioProcessor& audioProcessor;
    InnerDialog innerDialog;
    PnxAboutScreen aboutScreen;
    juce::Label lblProgramName;
    WriteProgramSelector programSelector;
    FilmstripButton btnWriteProgram;
    FilmstripButton btnFileMenu;
    FilmstripButton btnNextProgram;
    FilmstripButton btnPrevProgram;
    std::array<FilmstripSlider, Ostrilonparam::NumParams - 1> knobs; // knob k: parameter k, 0..18
    FilmstripButton btnRouting;
    FilmstripSlider sldRoutingLeds;
    ThreeStatePushButton btnHitMe;
    vuMeter vuSpring;
    vuMeter vuDigital;
    vuMeter vuDry;
    std::unique_ptr<UI_Timer> uiTimer;
    juce::String lastDirectory;
    int lastShownProgram = -1;
    std::unique_ptr<PnxSettingsPanel> settingsPanel;
    std::unique_ptr<CContextMenu> contextMenu;
    // Gives the keyboard back to the host after clicks; last, so it stops
    // watching before the children go.
    HostKeyboard hostKeyboard { *this };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrilonAudioProcessorEditor)
};
