// The overlay dialog: its layout as the editor places it, notices, questions
// and their answers, fading, and questions that meet one another.

#include "../MessageLoop.h"
#include "InnerDialog.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace widget_test;

namespace
{
// A stand-in for the editor: 800 x 430, the dialog added first and laid out
// as the editor does, a control above it.
class InnerDialogTest : public ::testing::Test
{
protected:
    // Centring a 600 x 210 dialog in the 800 x 430 window puts it at ((800 - 600) / 2, (430 - 210)
    // / 2) = (100, 110). addChildComponent leaves the dialog hidden at child index 0. The knob,
    // added later, sits above it in z-order.
    InnerDialogTest()
    {
        window.setSize (800, 430);
        dialog.setDialogLayout (600, 210, 150);
        window.addChildComponent (dialog);
        dialog.centreWithSize (600, 210);

        knob.setBounds (20, 20, 40, 40);
        window.addAndMakeVisible (knob);
    }

    ~InnerDialogTest() override
    {
        // Ends what this test left waiting while the answer lists still exist.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        // Answers from cancelled questions arrive asynchronously. Pumping gives them time to land
        // in the vectors before those are destroyed.
        messageloop::pump (20);
    }

    // A callback made as the editor's callers make theirs, recording each answer.
    juce::ModalComponentManager::Callback* recordInto (std::vector<int>& into)
    {
        // The lambda holds a reference to the vector, so the vector must outlive every callback
        // made here.
        return juce::ModalCallbackFunction::create ([&into] (int result) { into.push_back (result); });
    }

    // Waits for the full fade plus a 150 ms margin, so that afterwards the alpha is settled and
    // clicks reach a dialog that has finished appearing.
    void waitForFadeIn() { messageloop::pump (InnerDialog::fadeMilliseconds + 150); }

    std::vector<int> answers, first, second, third; // outlive the dialog and its callbacks
    juce::Component window;
    InnerDialog dialog;
    juce::TextButton knob { "knob" };
};
} // namespace

// These are the defaults before any layout or Show call. The title is the first child and OK the
// last; later tests rely on these texts, fonts and colours being replaced or kept.
TEST (InnerDialogConstruction, StartsAsTheDefaultBoxWithItsFourChildren)
{
    InnerDialog dialog;
    EXPECT_EQ (dialog.getWidth(), 320);
    EXPECT_EQ (dialog.getHeight(), 160);
    EXPECT_EQ (dialog.getNumChildComponents(), 4);
    EXPECT_EQ (dialog.getChildComponent (0), dialog.lblTitle.get());
    EXPECT_EQ (dialog.getChildComponent (3), dialog.btnOk.get());

    EXPECT_EQ (dialog.lblTitle->getName(), "lblTitle");
    EXPECT_EQ (dialog.lblTitle->getText(), "TITLE");
    EXPECT_EQ (dialog.lblMessage->getName(), "lblMessage");
    EXPECT_EQ (dialog.lblMessage->getText(), "label text");
    EXPECT_EQ (dialog.btnCancel->getName(), "Cancel");
    EXPECT_EQ (dialog.btnCancel->getButtonText(), "CANCEL");
    EXPECT_EQ (dialog.btnOk->getName(), "OK");
    EXPECT_EQ (dialog.btnOk->getButtonText(), "OK");

    EXPECT_EQ (dialog.lblTitle->getFont().getHeight(), 22.0f);
    EXPECT_TRUE (dialog.lblTitle->getFont().isBold());
    EXPECT_EQ (dialog.lblTitle->getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (dialog.lblTitle->findColour (juce::Label::backgroundColourId), juce::Colour (0xFF2A2A2A));
    EXPECT_EQ (dialog.lblMessage->getFont().getHeight(), 18.0f);
    EXPECT_EQ (dialog.lblMessage->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (dialog.lblMessage->findColour (juce::Label::textColourId), juce::Colour (0xFFF0F0F0));
    EXPECT_FALSE (dialog.lblTitle->isEditableOnSingleClick() || dialog.lblTitle->isEditableOnDoubleClick());
    for (auto* button : { dialog.btnOk.get(), dialog.btnCancel.get() })
    {
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF000000));
        EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xFF5B5B5B));
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), juce::Colour (0xFFFFFFFF));
        EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
}

// The two 120-wide buttons sit symmetrically about the centre of the 600-wide dialog: 150..270 and
// 330..450 around 300, with a 60-pixel gap between them. The message's height of 150 matches the
// third argument given to setDialogLayout.
TEST_F (InnerDialogTest, EditorLayoutPlacesTheDialogAndItsChildren)
{
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (window.getChildComponent (0), &dialog);
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (100, 110, 600, 210));
    EXPECT_EQ (dialog.lblTitle->getBounds(), juce::Rectangle<int> (10, 10, 590, 30));
    EXPECT_EQ (dialog.lblMessage->getBounds(), juce::Rectangle<int> (10, 35, 590, 150));
    EXPECT_EQ (dialog.btnCancel->getBounds(), juce::Rectangle<int> (150, 160, 120, 40));
    EXPECT_EQ (dialog.btnOk->getBounds(), juce::Rectangle<int> (330, 160, 120, 40));
}

// A notice, which has a null callback, is not modal and moves itself to the front. Its single OK
// button is centred at (600 - 120) / 2 = 240. The hidden Cancel button keeps its text, and the
// knob behind stays clickable.
TEST_F (InnerDialogTest, NoticeShowsOneCentredButtonAndLeavesTheWindowUsable)
{
    dialog.Show ("Program stored.", "Program <<Hall>> Stored to location n. 0", "Cool.", "CANCEL", nullptr);

    EXPECT_TRUE (dialog.isVisible());
    EXPECT_FALSE (dialog.isCurrentlyModal());
    EXPECT_EQ (window.getChildComponent (window.getNumChildComponents() - 1), &dialog); // brought forward
    EXPECT_EQ (dialog.lblTitle->getText(), "Program stored.");
    EXPECT_EQ (dialog.lblMessage->getText(), "Program <<Hall>> Stored to location n. 0");
    EXPECT_EQ (dialog.btnOk->getButtonText(), "Cool.");
    EXPECT_EQ (dialog.btnOk->getBounds(), juce::Rectangle<int> (240, 160, 120, 40));
    EXPECT_FALSE (dialog.btnCancel->isVisible());
    EXPECT_EQ (dialog.btnCancel->getButtonText(), "CANCEL");

    int knobClicks = 0;
    knob.onClick = [&knobClicks] { ++knobClicks; };
    click (knob);
    EXPECT_EQ (knobClicks, 1);

    click (*dialog.btnOk);
    EXPECT_FALSE (dialog.isVisible());
    // Pumping after the click shows that the notice hides at once and is not shown again by
    // anything that was still pending.
    messageloop::pump (50);
    EXPECT_FALSE (dialog.isVisible());
}

// The notice shown first moves OK to x = 240, so the question that replaces it must put OK back at
// 330 and show Cancel again. A question given while a notice is on screen takes over directly
// instead of waiting.
TEST_F (InnerDialogTest, QuestionShowsBothButtonsAndBlocksTheRestOfTheWindow)
{
    dialog.Show ("Notice", "first", "OK", "CANCEL", nullptr);
    ASSERT_EQ (dialog.btnOk->getX(), 240);

    dialog.Show ("Factory bank", "Load the factory bank?", "YES", "NO", recordInto (answers));

    EXPECT_TRUE (dialog.isCurrentlyModal());
    EXPECT_TRUE (dialog.isQuestionPending());
    EXPECT_EQ (dialog.lblTitle->getText(), "Factory bank");
    EXPECT_EQ (dialog.lblMessage->getText(), "Load the factory bank?");
    EXPECT_TRUE (dialog.btnCancel->isVisible());
    EXPECT_EQ (dialog.btnCancel->getButtonText(), "NO");
    EXPECT_EQ (dialog.btnCancel->getBounds(), juce::Rectangle<int> (150, 160, 120, 40));
    EXPECT_EQ (dialog.btnOk->getButtonText(), "YES");
    EXPECT_EQ (dialog.btnOk->getBounds(), juce::Rectangle<int> (330, 160, 120, 40)); // back from 240

    EXPECT_TRUE (knob.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_FALSE (dialog.btnOk->isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (answers.empty());
}

// YES (btnOk) answers 1 and NO (btnCancel) answers 0. The dialog hides and stops being modal
// during the click itself, but the answer arrives only once the message loop runs.
TEST_F (InnerDialogTest, EachAnswerReachesTheCallbackOnceAfterTheClick)
{
    struct Case
    {
        bool clickYes;
        int answer;
    };
    for (const auto& c : { Case { true, 1 }, Case { false, 0 } })
    {
        SCOPED_TRACE (c.clickYes ? "YES" : "NO");
        answers.clear();
        dialog.Show ("Question", "Sure?", "YES", "NO", recordInto (answers));
        waitForFadeIn();

        click (c.clickYes ? *dialog.btnOk : *dialog.btnCancel);
        EXPECT_TRUE (answers.empty()); // not from inside the click handler
        EXPECT_FALSE (dialog.isVisible());
        EXPECT_FALSE (dialog.isCurrentlyModal());

        messageloop::pump (50);
        EXPECT_EQ (answers, std::vector<int> { c.answer });
        EXPECT_FALSE (dialog.isQuestionPending());
        EXPECT_FALSE (knob.isCurrentlyBlockedByAnotherModalComponent());
    }
}

// After the first answer, no later click counts: neither the rest of a double click nor clicks
// during the fade-out or after it.
TEST_F (InnerDialogTest, DoubleClicksAndClicksWhileFadingOutAnswerOnce)
{
    dialog.Show ("Question", "Sure?", "YES", "NO", recordInto (answers));
    waitForFadeIn();

    click (*dialog.btnOk);
    click (*dialog.btnOk);    // second click of a double click
    click (*dialog.btnCancel);
    messageloop::pump (50);      // the fade-out is still running
    click (*dialog.btnCancel);
    click (*dialog.btnOk);
    messageloop::pump (300);

    EXPECT_EQ (answers, std::vector<int> { 1 });
}

// The dialog starts from alpha 0 only when it was hidden. A Show call while it is visible swaps
// the texts at full alpha. After it has been dismissed and the fade time has passed, the next Show
// fades in from 0 again.
TEST_F (InnerDialogTest, FadesInFromTransparentOnlyWhenItWasHidden)
{
    dialog.Show ("One", "first", "OK", "CANCEL", nullptr);
    EXPECT_EQ (dialog.getAlpha(), 0.0f);
    waitForFadeIn();
    EXPECT_EQ (dialog.getAlpha(), 1.0f);

    dialog.Show ("Two", "second", "OK", "CANCEL", nullptr);
    EXPECT_EQ (dialog.getAlpha(), 1.0f); // texts replaced, no new fade
    EXPECT_EQ (dialog.lblTitle->getText(), "Two");

    click (*dialog.btnOk);
    EXPECT_FALSE (dialog.isVisible());
    messageloop::pump (InnerDialog::fadeMilliseconds + 100);

    dialog.Show ("Three", "third", "OK", "CANCEL", nullptr);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getAlpha(), 0.0f);
    waitForFadeIn();
    EXPECT_EQ (dialog.getAlpha(), 1.0f);
}

// The dialog covers x 100..699 and y 110..319, so the block at (700, 400) lies outside it. The
// panel pixel at (105, 317) lies inside it, below the buttons.
TEST_F (InnerDialogTest, PaintsADarkPanelAndComesAboveItsSiblingsWithoutSkippingThem)
{
    dialog.Show ("Question", "Sure?", "YES", "NO", recordInto (answers));
    waitForFadeIn();
    ASSERT_EQ (window.getChildComponent (0), &dialog); // a question does not bring itself forward

    // A red block the dialog does not cover, added right after the dialog.
    struct Block : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
    } block;
    block.setBounds (700, 400, 20, 20);
    window.addAndMakeVisible (block, 1);

    const auto image = snapshot (window);
    EXPECT_EQ (image.getPixelAt (710, 410), juce::Colours::red);
    const auto panel = image.getPixelAt (105, 320 - 3); // below the buttons, inside the dialog
    EXPECT_EQ (panel.getAlpha(), 0xF0);
    EXPECT_NEAR (panel.getRed(), 0x10, 1);

    // Unlike a notice, the question comes forward only after the message loop runs; until then the
    // block added at index 1 is still drawn. The block is removed before its scope ends, so the
    // window keeps no pointer to a destroyed child.
    messageloop::pump (20);
    EXPECT_EQ (window.getChildComponent (window.getNumChildComponents() - 1), &dialog);
    window.removeChildComponent (&block);
}

// A second question waits in a queue while the first stays on screen. The click that follows the
// answer by 150 ms would fall inside a double click, and it must not answer the second question,
// which appears only after the double-click timeout.
TEST_F (InnerDialogTest, ASecondQuestionWaitsUntilTheFirstIsAnswered)
{
    dialog.Show ("First", "first question", "YES", "NO", recordInto (first));
    waitForFadeIn();
    dialog.Show ("Second", "second question", "Yes", "No", recordInto (second));

    // The first stays on screen and takes the answer.
    EXPECT_EQ (dialog.getNumQueued(), 1);
    EXPECT_EQ (dialog.lblTitle->getText(), "First");
    EXPECT_EQ (dialog.btnOk->getButtonText(), "YES");
    click (*dialog.btnOk);
    messageloop::pump (150);
    click (*dialog.btnOk); // the second click of a double click
    messageloop::pump (50);
    EXPECT_EQ (first, std::vector<int> { 1 });
    EXPECT_TRUE (second.empty());
    EXPECT_FALSE (dialog.isVisible()); // the second has not appeared yet

    // Then the second appears on its own, longer than a double click later.
    messageloop::pump (juce::MouseEvent::getDoubleClickTimeout() + 100);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.isCurrentlyModal());
    EXPECT_EQ (dialog.getNumQueued(), 0);
    EXPECT_EQ (dialog.lblTitle->getText(), "Second");
    EXPECT_EQ (dialog.lblMessage->getText(), "second question");
    EXPECT_EQ (dialog.btnOk->getButtonText(), "Yes");
    EXPECT_EQ (dialog.btnCancel->getButtonText(), "No");
    EXPECT_TRUE (second.empty());

    click (*dialog.btnCancel);
    messageloop::pump (50);
    EXPECT_EQ (first, std::vector<int> { 1 });
    EXPECT_EQ (second, std::vector<int> { 0 });
}

// A notice that arrives during a question waits in the queue. It changes neither the texts nor the
// two-button layout. Once the question is answered the notice shows as a non-modal single button
// at x = 240, and dismissing it adds no answer.
TEST_F (InnerDialogTest, ANoticeDuringAQuestionWaitsAndDoesNotTakeTheQuestionsButtons)
{
    dialog.Show ("Question", "Sure?", "YES", "NO", recordInto (answers));
    dialog.Show ("Network Error.", "Unable to establish a connection", "OK", "CANCEL", nullptr);

    EXPECT_EQ (dialog.lblTitle->getText(), "Question");
    EXPECT_TRUE (dialog.btnCancel->isVisible());
    EXPECT_EQ (dialog.btnOk->getX(), 330);

    click (*dialog.btnCancel);
    messageloop::pump (juce::MouseEvent::getDoubleClickTimeout() + 200);
    EXPECT_EQ (answers, std::vector<int> { 0 });
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_FALSE (dialog.isCurrentlyModal());
    EXPECT_EQ (dialog.lblTitle->getText(), "Network Error.");
    EXPECT_FALSE (dialog.btnCancel->isVisible());
    EXPECT_EQ (dialog.btnOk->getX(), 240);

    click (*dialog.btnOk);
    messageloop::pump (50);
    EXPECT_EQ (answers, std::vector<int> { 0 });
}

// With Q1 on screen, N2 and Q3 both wait. The notice then stays up through two full timeouts, and
// Q3 follows only after the notice is dismissed.
TEST_F (InnerDialogTest, ItemsWaitingBehindANoticeFromTheQueueFollowItsDismissal)
{
    dialog.Show ("Q1", "one", "YES", "NO", recordInto (first));
    dialog.Show ("N2", "two", "OK", "CANCEL", nullptr);
    dialog.Show ("Q3", "three", "YES", "NO", recordInto (third));
    ASSERT_EQ (dialog.getNumQueued(), 2);

    click (*dialog.btnOk);
    messageloop::pump (juce::MouseEvent::getDoubleClickTimeout() + 200);
    EXPECT_EQ (dialog.lblTitle->getText(), "N2");
    messageloop::pump (juce::MouseEvent::getDoubleClickTimeout() + 200);
    EXPECT_EQ (dialog.lblTitle->getText(), "N2"); // stays until dismissed

    click (*dialog.btnOk);
    messageloop::pump (juce::MouseEvent::getDoubleClickTimeout() + 200);
    EXPECT_EQ (dialog.lblTitle->getText(), "Q3");
    EXPECT_TRUE (dialog.isCurrentlyModal());
    click (*dialog.btnOk);
    messageloop::pump (50);
    EXPECT_EQ (first, std::vector<int> { 1 });
    EXPECT_EQ (third, std::vector<int> { 1 });
}

// Cancelling from outside answers 0 for the question on screen and hides it. The queued second
// question then appears after the double-click timeout. It has no answer yet because it is only
// being shown.
TEST_F (InnerDialogTest, AQuestionEndedFromOutsideAnswersZeroAndLeavesTheScreen)
{
    dialog.Show ("First", "first question", "YES", "NO", recordInto (first));
    dialog.Show ("Second", "second question", "YES", "NO", recordInto (second));

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    messageloop::pump (50);
    EXPECT_EQ (first, std::vector<int> { 0 });
    EXPECT_FALSE (dialog.isVisible());

    click (*dialog.btnOk); // a stray click on the hidden first question answers nothing
    messageloop::pump (juce::MouseEvent::getDoubleClickTimeout() + 200);
    EXPECT_EQ (first, std::vector<int> { 0 });
    EXPECT_EQ (dialog.lblTitle->getText(), "Second");
    EXPECT_TRUE (second.empty());
}

// A Show call made from inside an answer callback, while the dialog is hidden, displays at once
// without being queued.
TEST_F (InnerDialogTest, CallbackShowingANoticeShowsItAtOnce)
{
    // A question whose YES reports its outcome through the same dialog.
    dialog.Show ("Question", "Sure?", "YES", "NO", juce::ModalCallbackFunction::create ([this] (int result) {
        if (result != 0)
            dialog.Show ("Done.", "It is done.", "OK", "CANCEL", nullptr);
    }));
    click (*dialog.btnOk);
    messageloop::pump (50);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.lblTitle->getText(), "Done.");
    EXPECT_EQ (dialog.getNumQueued(), 0);
}

// The window is declared before the dialog, so the dialog is destroyed first. Both the question on
// screen and the one in the queue answer 0. These answers arrive during the pump after the scope
// ends, so the vectors live outside it.
TEST (InnerDialogLifetime, DestroyingTheDialogEndsEveryWaitingQuestionWithZero)
{
    std::vector<int> onScreen, waiting;
    {
        juce::Component window;
        window.setSize (800, 430);
        InnerDialog dialog;
        dialog.setDialogLayout (600, 210, 150);
        window.addChildComponent (dialog);
        dialog.Show ("First", "first", "YES", "NO",
                     juce::ModalCallbackFunction::create ([&onScreen] (int r) { onScreen.push_back (r); }));
        dialog.Show ("Second", "second", "YES", "NO",
                     juce::ModalCallbackFunction::create ([&waiting] (int r) { waiting.push_back (r); }));
    }
    messageloop::pump (50);
    EXPECT_EQ (onScreen, std::vector<int> { 0 });
    EXPECT_EQ (waiting, std::vector<int> { 0 });
}
