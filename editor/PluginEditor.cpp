/*
 * Builds the editor's fixed layout and joins its controls to the processor's parameters. The
 * constructor places every control from the knob and meter layout tables, wires the buttons to
 * their actions, and runs one UI tick before starting the timer. Each knob carries its parameter's
 * ID as its component ID; sliderValueChanged and buttonClicked turn that ID back into an index and
 * set the parameter, telling the host. The routing button and the kick pad take other paths, going
 * through the processor's legacy setter and its MIDI handler.
 */
#include "PluginEditor.h"

#include "EditorKnobLayout.h"
#include "EditorPictures.h"
#include "ParameterHelpText.h"

#include <cmath>

namespace
{
// The editor's fixed size in pixels; the about screen takes its size from it.
constexpr int editorWidth = 800;
constexpr int editorHeight = 430;
constexpr int uiTimerMilliseconds = 50;

// The kick pad's note: note-on, MIDI channel 1, note 64.
constexpr int kickChannel = 1;
constexpr int kickNote = 64;

void placeProgramButton (juce::Component& editor, FilmstripButton& button, EditorPictures::Role strip, int x, int y)
{
    button.setFilmStrip (EditorPictures::get (strip));
    // Each program button is exactly one filmstrip frame in size, placed by its top-left corner.
    button.setBounds (x, y, button.getFrameWidth(), button.getFrameHeight());
    editor.addAndMakeVisible (button);
}
} // namespace

OstrilonAudioProcessorEditor::OstrilonAudioProcessorEditor (OstrilonAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit), audioProcessor (processorToEdit)
{
    setSize (editorWidth, editorHeight);

    // Tooltips are shown only when the global setting glb_stt is above zero.
    tooltipWindow.showTips = audioProcessor.globalSettings[glb_stt].load() > 0;
    tooltipLookAndFeel.setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xFF2D0F02));
    tooltipLookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xFFE2DD20));
    tooltipLookAndFeel.setColour (juce::TooltipWindow::textColourId, juce::Colour (0xFF101010));
    tooltipWindow.setLookAndFeel (&tooltipLookAndFeel);

    // The overlay dialog: the first child, so every later child starts above
    // it; it brings itself forward when it paints.
    innerDialog.setDialogLayout (600, 210, 150);
    addChildComponent (innerDialog);
    innerDialog.centreWithSize (innerDialog.getWidth(), innerDialog.getHeight());

    // Must exist before the knobs are made, because CreateImgKnob registers this menu as each
    // knob's mouse listener.
    contextMenu = std::make_unique<CContextMenu> (&audioProcessor);

    placeProgramButton (*this, btnPrevProgram, EditorPictures::PrevButtonStrip, 501, 5);
    // A held button repeats its click, first after 500 ms and then every 150 ms.
    btnPrevProgram.setRepeatSpeed (500, 150);
    placeProgramButton (*this, btnNextProgram, EditorPictures::NextButtonStrip, 561, 5);
    btnNextProgram.setRepeatSpeed (500, 150);
    placeProgramButton (*this, btnWriteProgram, EditorPictures::WriteButtonStrip, 501, 25);
    placeProgramButton (*this, btnFileMenu, EditorPictures::FileButtonStrip, 561, 25);

    // ShiftProgram treats 0 as previous and any other value as next.
    btnPrevProgram.onClick = [this] { ShiftProgram (0); };
    btnNextProgram.onClick = [this] { ShiftProgram (1); };
    btnFileMenu.onClick = [this] { OpenProgrammerMenu(); };
    // These two components have no onClick; their presses reach this editor's mouseDown, which
    // tells left clicks from right or Control clicks.
    btnWriteProgram.addMouseListener (this, false);
    lblProgramName.addMouseListener (this, false);

    lblProgramName.setBounds (305, 10, 190, 35);
    const int currentProgram = audioProcessor.getCurrentProgram();
    const auto programName = audioProcessor.getProgramName (currentProgram);
    lblProgramName.setText (programName.isEmpty() ? juce::String ("Couldn't load Programs!") : programName,
                            juce::dontSendNotification);
    // Recorded so later ticks know which program the label already shows.
    lastShownProgram = currentProgram;
    lblProgramName.setFont (juce::Font (14.0f, juce::Font::bold));
    lblProgramName.setColour (juce::Label::textColourId, juce::Colour (ProgramLabelColour));
    // Neither a single nor a double click opens the text editor; only mouseDown's showEditor does,
    // and losing focus discards the edit.
    lblProgramName.setEditable (false, false, true);
    lblProgramName.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    lblProgramName.onTextChange = [this]
    {
        // Renaming writes the typed text into the edit buffer's name under the processor's write
        // lock; the bank record's name is not touched here.
        const OstrilonAudioProcessor::ScopedProgramWrite write (audioProcessor);
        OstrilonAudioProcessor::writeProgramName (audioProcessor.editBuffer.name, lblProgramName.getText());
    };
    addAndMakeVisible (lblProgramName);

    // Every row but the last is a knob, stored by its parameter index rather than its row; the
    // last row holds the routing lamps.
    for (int row = 0; row < NumEditorKnobs - 1; ++row)
    {
        const auto& place = EditorKnobLayout[row];
        CreateImgKnob (place.paramIndex, knobs[(size_t) place.paramIndex], EditorPictures::get (place.strip),
                       place.numFrames, place.x, place.y, place.enabled);
    }

    btnRouting.setFilmStrip (EditorPictures::get (EditorPictures::RoutingButtonStrip));
    btnRouting.setBounds (355, 313, 37, 100);
    addAndMakeVisible (btnRouting);

    const auto& lamps = EditorKnobLayout[NumEditorKnobs - 1];
    // The lamps are set up exactly as a knob, so they show their parameter and report changes
    // through the same slider path.
    CreateImgKnob (lamps.paramIndex, sldRoutingLeds, EditorPictures::get (lamps.strip), lamps.numFrames, lamps.x,
                   lamps.y, lamps.enabled);

    btnRouting.onClick = [this] { StepRouting(); };

    btnHitMe.setFilmStrip (EditorPictures::get (EditorPictures::HitMePadStrip));
    btnHitMe.setBounds (540, 300, 260, 130);
    addAndMakeVisible (btnHitMe);
    // The press position is read when the click fires, relative to the pad, so the velocity
    // depends on where the pad was hit.
    btnHitMe.onClick = [this] { SendKick (btnHitMe.getMouseXYRelative()); };

    // All three meters share one visibility, taken from the glb_svu setting.
    const bool showMeters = audioProcessor.globalSettings[glb_svu].load() > 0;
    vuMeter* const meters[NumEditorMeters] = { &vuSpring, &vuDigital, &vuDry };  // in the layout's order
    for (int i = 0; i < NumEditorMeters; ++i)
    {
        auto* const meter = meters[i];
        const auto& place = EditorMeterLayout[i];
        meter->backgroundColour = juce::Colour (0xFF202020);
        meter->setSpecs (10, 4, 2);
        meter->setBounds (place.x, place.y, place.width, place.height);
        meter->setVisible (showMeters);
        addChildComponent (*meter);
    }

    lblProgramName.setTooltip ("Click to open the Program list, right click to edit the Program name.");
    btnWriteProgram.setTooltip ("Click to overwrite current Program, right click to select a different Program number.");
    btnFileMenu.setTooltip ("Import/Export presets/banks and other functions.");
    btnNextProgram.setTooltip ("Recall next Program.");
    btnPrevProgram.setTooltip ("Recall previous Program.");

    addChildComponent (programSelector);
    programSelector.centreWithSize (programSelector.getWidth(), programSelector.getHeight());

    aboutScreen.SetScreenSize (getWidth(), getHeight());
    aboutScreen.setTopLeftPosition (0, 0);
    addChildComponent (aboutScreen);

    // The first tick runs now, so the window opens showing the processor's state.
    uiTimer = std::make_unique<UI_Timer> (*this);
    // The timer is started only if the first tick has not already started it.
    uiTimer->timerCallback();
    if (! uiTimer->isTimerRunning())
        uiTimer->startTimer (uiTimerMilliseconds);

    // Choosers open in the user's documents folder until a file has been chosen.
    lastDirectory = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName();
}

OstrilonAudioProcessorEditor::~OstrilonAudioProcessorEditor()
{
    if (uiTimer != nullptr)
        uiTimer->stopTimer();
    // tooltipLookAndFeel is declared after tooltipWindow and so is destroyed first; detaching it
    // here keeps the window from using a look-and-feel that no longer exists.
    tooltipWindow.setLookAndFeel (nullptr);

    // The MIDI-learn menu goes before the sliders it listens to.
    for (auto& knob : knobs)
        knob.removeMouseListener (contextMenu.get());
    // contextMenu is destroyed before the sliders, so every slider drops it as a listener here.
    sldRoutingLeds.removeMouseListener (contextMenu.get());
}

void OstrilonAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Asked of the cache at every repaint rather than held: the cache keeps
    // one decoded copy while it is in use.
    g.drawImageAt (EditorPictures::get (EditorPictures::BackgroundImage), 0, 0);
}

void OstrilonAudioProcessorEditor::resized()
{
}

void OstrilonAudioProcessorEditor::CreateImgKnob (int paramIndex, FilmstripSlider& knob, juce::Image strip,
                                                  int numFrames, int x, int y, bool enabled)
{
    knob.setFilmStrip (std::move (strip), numFrames);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 90, 0);
    // Knobs run continuously (interval 0) over the normalised 0..1 range that
    // setValueNotifyingHost takes.
    knob.setRange (0.0, 1.0, 0.0);
    knob.setBounds (x, y, knob.getFrameWidth(), knob.getFrameHeight());
    knob.setSliderSnapsToMousePosition (false);
    // A drag of 128 pixels covers the whole range.
    knob.setMouseDragSensitivity (128);
    knob.addListener (this);
    // The parameter ID is the only link back: sliderValueChanged looks the parameter index up from
    // it.
    knob.setComponentID (Ostrilonparam::FxParams[paramIndex].id);
    knob.addMouseListener (contextMenu.get(), false);
    addAndMakeVisible (knob);
    knob.setTooltip (getParameterHelp (Ostrilonparam::FxParams[paramIndex].id));
    knob.setPopupDisplayEnabled (true, false, this);

    // Now, after the listeners (so after the parameter has the new value) and
    // at the start of a drag: the bubble shows the parameter's own readout.
    auto refreshReadout = [this, &knob, paramIndex]
    {
        knob.setTextValueSuffix (audioProcessor.getParameterReadout (paramIndex));
    };
    refreshReadout();
    knob.onDragStart = refreshReadout;
    knob.onValueChange = refreshReadout;
    knob.setEnabled (enabled);
}

void OstrilonAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    // An ID the processor does not know gives an index below 0 and changes nothing.
    const int index = audioProcessor.getIntParamIdFromTextId (slider->getComponentID());
    if (index < 0)
        return;
    audioProcessor.params[(size_t) index]->setValueNotifyingHost (static_cast<float> (slider->getValue()));
}

void OstrilonAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    const int index = audioProcessor.getIntParamIdFromTextId (button->getComponentID());
    if (index < 0)
        return;
    // The toggle state becomes exactly 1 or 0.
    audioProcessor.params[(size_t) index]->setValueNotifyingHost (button->getToggleState() ? 1.0f : 0.0f);
}

void OstrilonAudioProcessorEditor::StepRouting()
{
    // The stored value is normalised; toInteger turns it into a step between 0 and maxValue, and a
    // failed conversion falls back to step 0.
    const float value = audioProcessor.getParameter (Ostrilonparam::Routing);
    const int maxValue = Ostrilonparam::FxParams[Ostrilonparam::Routing].maxValue;
    int current = 0;
    if (! Ostrilonparam::toInteger (value, maxValue, current))
        current = 0; // not a number, or far outside the range
    // Steps up and wraps: with a maxValue of 2, 0 gives 1, 1 gives 2 and 2 gives 0.
    const int next = current < maxValue ? current + 1 : 0;

    // The legacy setter runs the parameter's setValue alone: the engine and
    // the controller echo get the change, the host does not.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    audioProcessor.setParameter (Ostrilonparam::Routing, Ostrilonparam::toNormalised (next, maxValue));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

int OstrilonAudioProcessorEditor::kickVelocity (juce::Point<int> position, int padWidth, int padHeight)
{
    const int halfWidth = padWidth / 2;
    const int halfHeight = padHeight / 2;
    // A pad smaller than 2 pixels in either direction answers 0, which also avoids dividing by
    // zero.
    if (halfWidth <= 0 || halfHeight <= 0)
        return 0;

    // fx and fy fall from 1 on the centre line to 0 at the edge. On the 260 x 130 pad (halves 130
    // and 65), a press at (65, 65) gives fx 0.5 and fy 1, so 127 * 0.5 * 1.5 = 95.25, which rounds
    // to 95; the centre gives 127 and a corner 0.
    const float fx = static_cast<float> (halfWidth - std::abs (halfWidth - position.x)) / static_cast<float> (halfWidth);
    const float fy = static_cast<float> (halfHeight - std::abs (halfHeight - position.y)) / static_cast<float> (halfHeight);
    const float velocity = std::nearbyint (127.0f * 0.5f * (fx + fy)); // ties to even
    // A press outside the pad makes fx or fy negative; the float is clamped to -1..128 before the
    // cast so the conversion stays in range, and the result is then clamped to 0..127.
    return juce::jlimit (0, 127, static_cast<int> (juce::jlimit (-1.0f, 128.0f, velocity)));
}

void OstrilonAudioProcessorEditor::SendKick (juce::Point<int> position)
{
    const int velocity = kickVelocity (position, btnHitMe.getWidth(), btnHitMe.getHeight());
    // The note goes straight to the processor's MIDI handler on the message thread, not through
    // the host's MIDI input.
    audioProcessor.ProcessMidiMessage (juce::MidiMessage::noteOn (kickChannel, kickNote, static_cast<juce::uint8> (velocity)));
}
