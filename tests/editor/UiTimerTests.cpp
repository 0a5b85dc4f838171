// The editor's 50 ms UI timer: controls, program label, meters and its count.

#include "EditorTestSupport.h"

using editor_test::EditorTest;
using editor_test::HostNotifications;
using editor_test::SliderCalls;

// The parameters are set before the editor exists, so the knob value and LED frame can only come
// from the tick the editor runs while it opens. A routing value of 1.0 is expected to show as LED
// frame 2.
TEST_F (EditorTest, KnobsShowTheParametersWhenTheWindowOpens)
{
    processor->params[Ostrilonparam::Dig_Rsz]->setValue (0.25f);
    processor->params[Ostrilonparam::Routing]->setValue (1.0f);
    auto& e = openEditor();
    EXPECT_EQ (e.knobs[Ostrilonparam::Dig_Rsz].getValue(), 0.25);
    EXPECT_EQ (e.sldRoutingLeds.getFrameIndex(), 2);
    EXPECT_EQ (e.uiTimer->tickCounter, 1); // the constructor's own tick
    EXPECT_TRUE (e.uiTimer->isTimerRunning());
}

TEST_F (EditorTest, TimerMovesEveryControlWithoutCallingTheListeners)
{
    auto& e = openEditor();
    HostNotifications host;
    processor->addListener (&host);
    // Each Slider child gets its own SliderCalls listener. Any call counted after the timer moves
    // the sliders would mean its updates reached the listeners.
    std::vector<std::unique_ptr<SliderCalls>> calls;
    for (auto* slider : e.getChildren())
        if (auto* s = dynamic_cast<juce::Slider*> (slider))
        {
            calls.push_back (std::make_unique<SliderCalls>());
            s->addListener (calls.back().get());
        }
    // Pins the number of direct Slider children at 20, so the listener check below covers exactly
    // that set.
    ASSERT_EQ (calls.size(), 20u);

    // As host automation or a mapped controller would set them.
    for (int index = 0; index < Ostrilonparam::NumParams; ++index)
        processor->params[(size_t) index]->setValue (index == Ostrilonparam::Routing ? 0.5f : (float) index / 32.0f);

    // Within one period of the running timer.
    messageloop::pump (120);

    // The last parameter index is left out of the knob check. For every other index k, the knob
    // must read exactly k / 32, for instance 7 / 32 = 0.21875. The routing value of 0.5 is read
    // from the LED slider instead.
    for (int index = 0; index < Ostrilonparam::NumParams - 1; ++index)
        EXPECT_EQ (e.knobs[(size_t) index].getValue(), (double) index / 32.0) << index;
    EXPECT_EQ (e.sldRoutingLeds.getValue(), 0.5);
    for (const auto& c : calls)
        EXPECT_EQ (c->calls, 0);
    // No parameter change reaches the host, so the timer's writes to the controls are not reported
    // back as edits.
    EXPECT_EQ (host.parameterChanges, 0);
    processor->removeListener (&host);
}

TEST_F (EditorTest, ProgramLabelFollowsAProgramChangeWithinOneTick)
{
    auto& e = openEditor();
    processor->setCurrentProgram (5);
    tick();
    // The edit buffer's name is read under programLock, the same lock taken when it is written in
    // the test below.
    const juce::ScopedLock lock (processor->programLock);
    EXPECT_EQ (e.lblProgramName.getText(), OstrilonAudioProcessor::readProgramName (processor->editBuffer.name));
    EXPECT_EQ (e.lblProgramName.getText(), processor->getProgramName (5));
    // lastShownProgram records 5, the program the label was last refreshed for. The next test
    // shows that a tick replaces the label text only when the program differs from this one.
    EXPECT_EQ (e.lastShownProgram, 5);
}

TEST_F (EditorTest, LabelKeepsARenameUntilTheProgramChanges)
{
    auto& e = openEditor();
    // The text is set without notification, as an unstored rename would leave it. The program is
    // unchanged, so the tick must keep it.
    e.lblProgramName.setText ("Not stored yet", juce::dontSendNotification);
    tick();
    EXPECT_EQ (e.lblProgramName.getText(), "Not stored yet");

    processor->setCurrentProgram (7);
    tick();
    EXPECT_EQ (e.lblProgramName.getText(), processor->getProgramName (7));
}

TEST_F (EditorTest, UpdateProgramLabelShowsAGivenTextOrTheEditBuffersName)
{
    auto& e = openEditor();
    e.UpdateProgramLabel ("Some text");
    EXPECT_EQ (e.lblProgramName.getText(), "Some text");
    {
        const juce::ScopedLock lock (processor->programLock);
        OstrilonAudioProcessor::writeProgramName (processor->editBuffer.name, "Edited name");
    }
    // An empty text makes UpdateProgramLabel fall back to the edit buffer's name. It also records
    // the current program in lastShownProgram.
    e.UpdateProgramLabel ({});
    EXPECT_EQ (e.lblProgramName.getText(), "Edited name");
    EXPECT_EQ (e.lastShownProgram, processor->getCurrentProgram());
}

// The timer is stopped so that only the explicit tick() calls move the counter. From its opening
// value of 1, ticks take it up to 100, and the next one wraps it to 0. That makes a period of 101
// ticks, counting 0 through 100.
TEST_F (EditorTest, TickCounterRunsAPeriodOf101Ticks)
{
    auto& e = openEditor();
    e.uiTimer->stopTimer();
    ASSERT_EQ (e.uiTimer->tickCounter, 1);
    for (int expected = 2; expected <= 100; ++expected)
    {
        tick();
        ASSERT_EQ (e.uiTimer->tickCounter, expected);
    }
    tick();
    EXPECT_EQ (e.uiTimer->tickCounter, 0);
    tick();
    EXPECT_EQ (e.uiTimer->tickCounter, 1);
}

TEST_F (EditorTest, MetersShowTheLevelsAndDropToEmptyWhileTheEngineIsRebuilt)
{
    auto& e = openEditor();
    playTone();
    tick();
    EXPECT_GT (e.vuSpring.getLevel(), 0.0f);
    EXPECT_GT (e.vuDigital.getLevel(), 0.0f);
    EXPECT_GT (e.vuDry.getLevel(), 0.0f);

    // As while prepareToPlay rebuilds the engine at a new rate.
    processor->engineBusy = true;
    tick();
    EXPECT_EQ (e.vuSpring.getLevel(), 0.0f);
    EXPECT_EQ (e.vuDigital.getLevel(), 0.0f);
    EXPECT_EQ (e.vuDry.getLevel(), 0.0f);
    processor->engineBusy = false;

    tick();
    EXPECT_GT (e.vuDry.getLevel(), 0.0f);
}

TEST_F (EditorTest, MetersAreHiddenAndStillWhenTheSettingIsOff)
{
    // With glb_svu at 0 before the editor opens, the meters start hidden, and a tick leaves their
    // level at 0.0 despite the tone.
    processor->globalSettings[glb_svu] = 0;
    auto& e = openEditor();
    for (auto* meter : { &e.vuSpring, &e.vuDigital, &e.vuDry })
        EXPECT_FALSE (meter->isVisible());

    playTone();
    tick();
    EXPECT_EQ (e.vuDry.getLevel(), 0.0f);

    // Turned on again, the next tick resumes them.
    processor->globalSettings[glb_svu] = 1;
    tick();
    EXPECT_GT (e.vuDry.getLevel(), 0.0f);
}
