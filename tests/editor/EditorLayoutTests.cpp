// The editor as it opens: every child in its place, order and state, the
// knobs' settings, tooltips, the program label, and what happens when a
// picture cannot be decoded.

#include "EditorPictures.h"
#include "EditorTestSupport.h"
#include "ParameterHelpText.h"

using editor_test::EditorTest;

namespace
{
// One expected child of the editor, listed in z order so that entry z is compared with
// getChildComponent (z). componentId is empty for every child but the parameter sliders, which
// carry their parameter's text ID.
struct ChildRow
{
    juce::Component* component;
    juce::Rectangle<int> bounds;
    juce::String componentId;
    bool visible;
};

// The 20 parameter sliders in the order they are built: ID, place, size, enabled.
struct SliderRow
{
    // The parameter's text ID. It serves both as the component ID to look the slider up by and,
    // through getIntParamIdFromTextId, as the way to find its index in the knobs array.
    const char* id;
    juce::Rectangle<int> bounds;
    bool enabled;
};

// Small knobs are 70 x 70 and the two decay knobs 100 x 100. The last row, Routing, is the
// three-lamp display, not a knob. It is the one disabled slider, which is why a drag on it changes
// nothing.
const SliderRow sliderRows[] = {
    { "Spr_LoP", { 55, 85, 70, 70 }, true },     { "Spr_HiP", { 135, 85, 70, 70 }, true },
    { "Spr_Dcy", { 228, 70, 100, 100 }, true },  { "Spr_Dmp", { 339, 85, 70, 70 }, true },
    { "Spr_Tns", { 436, 85, 70, 70 }, true },    { "Spr_Tbr", { 516, 85, 70, 70 }, true },
    { "Spr_Dsp", { 596, 85, 70, 70 }, true },    { "Spr_StW", { 676, 85, 70, 70 }, true },
    { "Dig_LSh", { 55, 197, 70, 70 }, true },    { "Dig_HSh", { 135, 197, 70, 70 }, true },
    { "Dig_Dcy", { 228, 182, 100, 100 }, true }, { "Dig_Dmp", { 339, 197, 70, 70 }, true },
    { "Dig_PDl", { 436, 197, 70, 70 }, true },   { "Dig_ERf", { 516, 197, 70, 70 }, true },
    { "Dig_Dif", { 596, 197, 70, 70 }, true },   { "Dig_Rsz", { 676, 197, 70, 70 }, true },
    { "Spr_Lvl", { 55, 314, 70, 70 }, true },    { "Dig_Lvl", { 135, 314, 70, 70 }, true },
    { "Dry_Inp", { 243, 314, 70, 70 }, true },   { "Routing", { 408, 313, 29, 100 }, false },
};

// Returns the first direct child whose component ID matches, cast to a slider. It returns null
// both when no child has the ID and when the first match is not a slider. btnRouting has no ID, so
// "Routing" finds sldRoutingLeds.
juce::Slider* sliderWithId (OstrilonAudioProcessorEditor& editor, const juce::String& id)
{
    for (auto* child : editor.getChildren())
        if (child->getComponentID() == id)
            return dynamic_cast<juce::Slider*> (child);
    return nullptr;
}
} // namespace

// The row list is built bottom to top: the dialog, the program buttons and the label, then the 19
// knobs, the routing button and lamps, the hit pad, the three meters, and the two hidden overlays
// last.
TEST_F (EditorTest, EveryChildHasItsPlaceIdOrderAndVisibility)
{
    auto& e = openEditor();
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 800, 430));

    // Bottom to top, as the constructor adds them.
    std::vector<ChildRow> rows = {
        { &e.innerDialog, { 100, 110, 600, 210 }, "", false },
        { &e.btnPrevProgram, { 501, 5, 60, 20 }, "", true },
        { &e.btnNextProgram, { 561, 5, 60, 20 }, "", true },
        { &e.btnWriteProgram, { 501, 25, 60, 20 }, "", true },
        { &e.btnFileMenu, { 561, 25, 60, 20 }, "", true },
        { &e.lblProgramName, { 305, 10, 190, 35 }, "", true },
    };
    // Only the first 19 rows are knobs. The Routing row is added after btnRouting, because the
    // lamps sit above the routing button in z order.
    for (int row = 0; row < 19; ++row)
    {
        // A negative index means the text ID is unknown, so the assert stops before knobs is
        // indexed with it.
        const int parameter = e.audioProcessor.getIntParamIdFromTextId (sliderRows[row].id);
        ASSERT_GE (parameter, 0) << sliderRows[row].id;
        rows.push_back ({ &e.knobs[(size_t) parameter], sliderRows[row].bounds, sliderRows[row].id, true });
    }
    rows.push_back ({ &e.btnRouting, { 355, 313, 37, 100 }, "", true });
    rows.push_back ({ &e.sldRoutingLeds, sliderRows[19].bounds, "Routing", true });
    rows.push_back ({ &e.btnHitMe, { 540, 300, 260, 130 }, "", true });
    rows.push_back ({ &e.vuSpring, { 36, 315, 18, 96 }, "", true });
    rows.push_back ({ &e.vuDigital, { 206, 315, 18, 96 }, "", true });
    rows.push_back ({ &e.vuDry, { 316, 315, 18, 96 }, "", true });
    // The slot chooser is 5 pixels shorter than innerDialog and starts 5 lower. Both begin hidden,
    // but the chooser and the about screen lie above every control, while innerDialog lies beneath
    // all of them.
    rows.push_back ({ &e.programSelector, { 100, 115, 600, 200 }, "", false });
    rows.push_back ({ &e.aboutScreen, { 0, 0, 800, 430 }, "", false });

    // Checked first, so each getChildComponent (z) below is in range and any extra or missing
    // child fails here.
    ASSERT_EQ (e.getNumChildComponents(), (int) rows.size());
    for (int z = 0; z < (int) rows.size(); ++z)
    {
        // Traced as a 1-based position, so the first child reads "z 1".
        SCOPED_TRACE ("z " + std::to_string (z + 1));
        EXPECT_EQ (e.getChildComponent (z), rows[(size_t) z].component);
        EXPECT_EQ (rows[(size_t) z].component->getBounds(), rows[(size_t) z].bounds);
        EXPECT_EQ (rows[(size_t) z].component->getComponentID(), rows[(size_t) z].componentId);
        EXPECT_EQ (rows[(size_t) z].component->isVisible(), rows[(size_t) z].visible);
    }

    // Neither the MIDI-learn menu nor the tooltip window is a child.
    EXPECT_EQ (e.contextMenu->getParentComponent(), nullptr);
    EXPECT_EQ (e.tooltipWindow.getParentComponent(), nullptr);

    // The layout is fixed: a resize moves nothing.
    e.resized();
    // Only knob 0 is checked against the first row's bounds after the call to resized().
    EXPECT_EQ (e.knobs[0].getBounds(), sliderRows[0].bounds);
}

TEST_F (EditorTest, SlidersAreFilmstripKnobsOnTheNormalisedRange)
{
    auto& e = openEditor();
    for (const auto& row : sliderRows)
    {
        SCOPED_TRACE (row.id);
        // The cast returns null when the child with this ID is a plain slider rather than a
        // filmstrip knob.
        auto* slider = dynamic_cast<FilmstripSlider*> (sliderWithId (e, row.id));
        ASSERT_NE (slider, nullptr);
        const bool isLamps = juce::String (row.id) == "Routing";
        // A knob has 97 frames, 0 to 96, so value 1.0 shows frame 96. The lamps have 3 frames, one
        // per routing setting 0, 1 and 2.
        EXPECT_EQ (slider->getNumFrames(), isLamps ? 3 : 97);
        EXPECT_EQ (slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (slider->getMinimum(), 0.0);
        EXPECT_EQ (slider->getMaximum(), 1.0);
        // Interval 0 and no snapping: the value is continuous and a click does not jump it to the
        // pointer.
        EXPECT_EQ (slider->getInterval(), 0.0);
        EXPECT_FALSE (slider->getSliderSnapsToMousePosition());
        EXPECT_EQ (slider->isEnabled(), row.enabled);
        // The bubble shows the parameter's readout and nothing else.
        const int index = e.audioProcessor.getIntParamIdFromTextId (row.id);
        // Checked only at the value the editor opens with: the bubble text must equal the
        // processor's readout, with no suffix added.
        EXPECT_EQ (slider->getTextFromValue (slider->getValue()), e.audioProcessor.getParameterReadout (index));
    }
}

TEST_F (EditorTest, TooltipsComeFromTheHelpTextAndTheFixedTexts)
{
    auto& e = openEditor();
    for (const auto& row : sliderRows)
    {
        auto* slider = sliderWithId (e, row.id);
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (slider->getTooltip(), getParameterHelp (row.id)) << row.id;
        // The comparison above would also pass if both sides gave this placeholder text, so this
        // check makes sure each ID has a help text of its own.
        EXPECT_NE (slider->getTooltip(), "No help for this parameter...") << row.id;
    }
    // This fixed text only passes together with the loop above if the help text for "Routing" is
    // this same string.
    EXPECT_EQ (e.sldRoutingLeds.getTooltip(), "Sets the routing option");
    EXPECT_EQ (e.knobs[Ostrilonparam::Dig_PDl].getTooltip(),
               "Adjusts the length of the delay applied before the actual reverberation");

    EXPECT_EQ (e.lblProgramName.getTooltip(), "Click to open the Program list, right click to edit the Program name.");
    EXPECT_EQ (e.btnWriteProgram.getTooltip(),
               "Click to overwrite current Program, right click to select a different Program number.");
    EXPECT_EQ (e.btnFileMenu.getTooltip(), "Import/Export presets/banks and other functions.");
    EXPECT_EQ (e.btnNextProgram.getTooltip(), "Recall next Program.");
    EXPECT_EQ (e.btnPrevProgram.getTooltip(), "Recall previous Program.");
    EXPECT_EQ (e.btnRouting.getTooltip(), "");
    EXPECT_EQ (e.btnHitMe.getTooltip(), "");
    // The meters are not tooltip clients at all, so no tooltip window can find a tip on them.
    for (auto* meter : { &e.vuSpring, &e.vuDigital, &e.vuDry })
        EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (meter), nullptr);
}

TEST_F (EditorTest, TheTooltipWindowIsItsOwnYellowWindowAndFollowsTheSetting)
{
    // The setting is read when the editor opens, so each pass writes it first and then opens a new
    // editor.
    for (const int showTips : { 1, 0 })
    {
        SCOPED_TRACE (showTips);
        processor->globalSettings[glb_stt] = showTips;
        auto& e = openEditor();
        EXPECT_EQ (e.tooltipWindow.showTips, showTips == 1);
        EXPECT_EQ (&e.tooltipWindow.getLookAndFeel(), &e.tooltipLookAndFeel);
        EXPECT_EQ (e.tooltipLookAndFeel.findColour (juce::TooltipWindow::backgroundColourId), juce::Colour (0xFFE2DD20));
        EXPECT_EQ (e.tooltipLookAndFeel.findColour (juce::TooltipWindow::outlineColourId), juce::Colour (0xFF2D0F02));
        EXPECT_EQ (e.tooltipLookAndFeel.findColour (juce::TooltipWindow::textColourId), juce::Colour (0xFF101010));

        // With tips on, exactly what the framework's tooltip window finds; off, nothing.
        juce::TooltipWindow framework;
        // The custom window must find the same tip as an unmodified framework window when tips are
        // on, and an empty string when they are off.
        for (juce::Component* control : { (juce::Component*) &e.knobs[0], (juce::Component*) &e.lblProgramName })
            EXPECT_EQ (e.tooltipWindow.getTipFor (*control), showTips == 1 ? framework.getTipFor (*control) : juce::String());
        // Turning showTips on in a running editor is enough to bring tips back, without reopening
        // the editor.
        e.tooltipWindow.showTips = true;
        EXPECT_EQ (e.tooltipWindow.getTipFor (e.knobs[0]), framework.getTipFor (e.knobs[0]));
        // Deleting the editor here lets the next pass open a new one that reads the changed
        // setting.
        editor.reset();
    }
}

TEST_F (EditorTest, ProgramLabelShowsTheCurrentProgramsName)
{
    processor->setCurrentProgram (3);
    auto& e = openEditor();
    EXPECT_EQ (e.lblProgramName.getText(), processor->getProgramName (3));
    EXPECT_FALSE (e.lblProgramName.getText().isEmpty());
    // lastShownProgram records the program whose name the label shows; here it is 3.
    EXPECT_EQ (e.lastShownProgram, 3);
    EXPECT_EQ (e.lblProgramName.getFont().getHeight(), 14.0f);
    EXPECT_TRUE (e.lblProgramName.getFont().isBold());
    EXPECT_EQ (e.lblProgramName.findColour (juce::Label::textColourId), juce::Colour (0xFFABAB2A));
    EXPECT_FALSE (e.lblProgramName.isEditableOnSingleClick());
    EXPECT_FALSE (e.lblProgramName.isEditableOnDoubleClick());
    // An edit left by moving focus away is dropped, not applied.
    EXPECT_TRUE (e.lblProgramName.doesLossOfFocusDiscardChanges());
    EXPECT_EQ (e.lblProgramName.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (EditorTest, ProgramLabelSaysSoWhenTheProgramHasNoName)
{
    {
        // The name is written under programLock, and the lock is released at the end of the block,
        // before the editor opens and reads the bank.
        const juce::ScopedLock lock (processor->programLock);
        // An empty name makes the label show the load-failure text instead of the name.
        OstrilonAudioProcessor::writeProgramName (processor->programs[processor->getCurrentProgram()].name, {});
    }
    EXPECT_EQ (openEditor().lblProgramName.getText(), "Couldn't load Programs!");
}

TEST_F (EditorTest, RenamingTheLabelRenamesTheEditBufferOnly)
{
    auto& e = openEditor();
    const auto storedName = processor->getProgramName (processor->getCurrentProgram());
    // sendNotificationSync runs the label's listener before setText returns, so the edit buffer is
    // already renamed when it is checked.
    e.lblProgramName.setText ("Wet Cellar", juce::sendNotificationSync);
    const juce::ScopedLock lock (processor->programLock);
    EXPECT_EQ (OstrilonAudioProcessor::readProgramName (processor->editBuffer.name), "Wet Cellar");
    EXPECT_EQ (processor->getProgramName (processor->getCurrentProgram()), storedName);
}

TEST_F (EditorTest, OverlaysAreLaidOutForTheWindow)
{
    auto& e = openEditor();
    EXPECT_EQ (e.innerDialog.dialogWidth, 600);
    EXPECT_EQ (e.innerDialog.dialogHeight, 210);
    EXPECT_EQ (e.innerDialog.buttonMargin, 150);
    // Both label widths are 590, which is the dialog width of 600 minus the 10-pixel left inset.
    EXPECT_EQ (e.innerDialog.lblTitle->getBounds(), juce::Rectangle<int> (10, 10, 590, 30));
    EXPECT_EQ (e.innerDialog.lblMessage->getBounds(), juce::Rectangle<int> (10, 35, 590, 150));
    // Cancel starts at buttonMargin, 150. OK ends the same distance from the right edge: 600 - 150
    // - 120 = 330.
    EXPECT_EQ (e.innerDialog.btnCancel->getBounds(), juce::Rectangle<int> (150, 160, 120, 40));
    EXPECT_EQ (e.innerDialog.btnOk->getBounds(), juce::Rectangle<int> (330, 160, 120, 40));
    EXPECT_EQ (e.aboutScreen.getVersionLabel().getBounds(), juce::Rectangle<int> (45, 380, 710, 24));

    EXPECT_EQ (e.uiTimer->getTimerInterval(), 50);
    EXPECT_EQ (e.settingsPanel, nullptr);
    EXPECT_EQ (e.lastDirectory, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName());
}

TEST_F (EditorTest, TheProcessorMakesThisEditorAndForgetsItWhenItCloses)
{
    // The processor must make this editor type, register it as active, and clear it when the
    // editor is deleted.
    std::unique_ptr<juce::AudioProcessorEditor> made (processor->createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<OstrilonAudioProcessorEditor*> (made.get()), nullptr);
    EXPECT_EQ (processor->getActiveEditor(), made.get());
    made.reset();
    EXPECT_EQ (processor->getActiveEditor(), nullptr);

    // The next one starts afresh.
    made.reset (processor->createEditorIfNeeded());
    auto* again = dynamic_cast<OstrilonAudioProcessorEditor*> (made.get());
    ASSERT_NE (again, nullptr);
    EXPECT_FALSE (again->aboutScreen.isVisible());
    EXPECT_FALSE (again->innerDialog.isVisible());
    // A new editor starts with both overlays hidden and its timer count at 1, showing that nothing
    // carries over from the previous editor.
    EXPECT_EQ (again->uiTimer->tickCounter, 1);
}

namespace
{
// Bytes that no image format can read.
const unsigned char notAPicture[] = { 'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', 0, 1, 2, 3 };
} // namespace

TEST_F (EditorTest, PicturesThatCannotBeDecodedLeaveTheirControlsDrawingNothing)
{
    // Each replacement swaps a picture's bytes for undecodable ones until the end of the test. The
    // assert confirms that the knob strip now decodes to a null image before the editor is built.
    EditorPictures::ScopedReplacement background (EditorPictures::BackgroundImage, notAPicture, sizeof (notAPicture));
    EditorPictures::ScopedReplacement smallKnobs (EditorPictures::SmallKnobStrip, notAPicture, sizeof (notAPicture));
    EditorPictures::ScopedReplacement pad (EditorPictures::HitMePadStrip, notAPicture, sizeof (notAPicture));
    EditorPictures::ScopedReplacement prev (EditorPictures::PrevButtonStrip, notAPicture, sizeof (notAPicture));
    ASSERT_TRUE (EditorPictures::get (EditorPictures::SmallKnobStrip).isNull());

    auto& e = openEditor();

    // Knobs sized from their strip get no size; the others keep theirs.
    EXPECT_EQ (e.knobs[Ostrilonparam::Spr_LoP].getBounds(), juce::Rectangle<int> (55, 85, 0, 0));
    EXPECT_EQ (e.knobs[Ostrilonparam::Spr_LoP].getNumFrames(), 0);
    EXPECT_EQ (e.knobs[Ostrilonparam::Spr_Dcy].getBounds(), juce::Rectangle<int> (228, 70, 100, 100));
    EXPECT_EQ (e.btnPrevProgram.getBounds(), juce::Rectangle<int> (501, 5, 0, 0));
    EXPECT_EQ (e.btnHitMe.getBounds(), juce::Rectangle<int> (540, 300, 260, 130));

    // Nothing is drawn where a picture is missing: no background, no pad.
    const auto snapshot = e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);
    // (10, 60) lies on the bare background, and (670, 365) lies inside the pad's 540 to 800 by 300
    // to 430 area. (278, 120) lies within the big Spr_Dcy knob, whose strip was not replaced.
    EXPECT_EQ (snapshot.getPixelAt (10, 60).getAlpha(), 0);
    EXPECT_EQ (snapshot.getPixelAt (670, 365).getAlpha(), 0);
    EXPECT_GT (snapshot.getPixelAt (278, 120).getAlpha(), 0); // the big knob still draws

    // A control without a picture still works: the knob follows its parameter.
    processor->params[Ostrilonparam::Spr_LoP]->setValue (0.25f);
    tick();
    EXPECT_FLOAT_EQ ((float) e.knobs[Ostrilonparam::Spr_LoP].getValue(), 0.25f);
}
