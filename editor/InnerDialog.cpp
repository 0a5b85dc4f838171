#include "InnerDialog.h"

namespace
{
constexpr int buttonWidth = 120;
constexpr int buttonHeight = 40;
} // namespace

// Stands between the framework and the caller's callback: tells the dialog
// that its question is over, then hands the result on.
class InnerDialog::AnswerForwarder : public juce::ModalComponentManager::Callback
{
public:
    AnswerForwarder (std::unique_ptr<juce::ModalComponentManager::Callback> callerCallback, InnerDialog& owner, int id)
        : callback (std::move (callerCallback)), dialog (&owner), questionId (id)
    {
    }

    void modalStateFinished (int result) override
    {
        if (dialog != nullptr)
            dialog->questionFinished (questionId);

        if (callback != nullptr)
            callback->modalStateFinished (result);

        if (dialog != nullptr)
            dialog->scheduleNextFromQueue();
    }

private:
    std::unique_ptr<juce::ModalComponentManager::Callback> callback;
    juce::Component::SafePointer<InnerDialog> dialog;
    int questionId;
};

class InnerDialog::QueueTimer : public juce::Timer
{
public:
    explicit QueueTimer (InnerDialog& owner) : dialog (owner) {}

    void timerCallback() override
    {
        stopTimer();
        dialog.showNextFromQueue();
    }

private:
    InnerDialog& dialog;
};

InnerDialog::InnerDialog()
{
    lblTitle = std::make_unique<juce::Label> ("lblTitle", juce::translate ("TITLE"));
    addAndMakeVisible (*lblTitle);
    lblTitle->setFont (juce::Font (22.0f, juce::Font::plain).withTypefaceStyle ("Bold"));
    lblTitle->setJustificationType (juce::Justification::centredLeft);
    lblTitle->setEditable (false, false, false);
    lblTitle->setColour (juce::Label::textColourId, juce::Colour (0xFFF0F0F0));
    lblTitle->setColour (juce::Label::backgroundColourId, juce::Colour (0xFF2A2A2A));

    lblMessage = std::make_unique<juce::Label> ("lblMessage", juce::translate ("label text"));
    addAndMakeVisible (*lblMessage);
    lblMessage->setFont (juce::Font (18.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    lblMessage->setJustificationType (juce::Justification::centred);
    lblMessage->setEditable (false, false, false);
    lblMessage->setColour (juce::Label::textColourId, juce::Colour (0xFFF0F0F0));
    lblMessage->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));

    btnCancel = std::make_unique<juce::TextButton> ("Cancel");
    addAndMakeVisible (*btnCancel);
    btnCancel->setButtonText (juce::translate ("CANCEL"));
    btnCancel->addListener (this);
    dialogstyle::styleButton (*btnCancel);

    btnOk = std::make_unique<juce::TextButton> ("OK");
    addAndMakeVisible (*btnOk);
    btnOk->addListener (this);
    dialogstyle::styleButton (*btnOk);

    queueTimer = std::make_unique<QueueTimer> (*this);

    setSize (dialogWidth, dialogHeight);
}

InnerDialog::~InnerDialog()
{
    queueTimer->stopTimer();

    // Questions that never reached the screen end unanswered, like the one on
    // screen does when the dialog goes away.
    for (auto& request : queue)
        if (request.callback != nullptr)
            request.callback->modalStateFinished (0);
    queue.clear();

    btnOk->removeListener (this);
    btnCancel->removeListener (this);
}

void InnerDialog::setDialogLayout (int width, int height, int margin)
{
    dialogWidth = width;
    dialogHeight = height;
    buttonMargin = margin;
    setSize (dialogWidth, dialogHeight);

    lblTitle->setBounds (10, 10, dialogWidth - 10, 30);
    lblMessage->setBounds (10, 35, dialogWidth - 10, dialogHeight - 60);
    btnCancel->setBounds (buttonMargin, dialogHeight - 50, buttonWidth, buttonHeight);
    btnOk->setBounds (dialogWidth - buttonMargin - buttonWidth, dialogHeight - 50, buttonWidth, buttonHeight);
}

void InnerDialog::Show (juce::String title, juce::String message, juce::String okText, juce::String cancelText,
                        juce::ModalComponentManager::Callback* callback)
{
    Request request { std::move (title), std::move (message), std::move (okText), std::move (cancelText),
                      std::unique_ptr<juce::ModalComponentManager::Callback> (callback) };

    if (pendingQuestion != 0 || ! queue.empty())
    {
        queue.push_back (std::move (request));
        return;
    }

    showNow (std::move (request));
}

void InnerDialog::showNow (Request request)
{
    animator.fadeIn (this, fadeMilliseconds);

    lblTitle->setText (request.title, juce::dontSendNotification);
    lblMessage->setText (request.message, juce::dontSendNotification);
    btnOk->setButtonText (request.okText);
    btnCancel->setButtonText (request.cancelText);

    if (request.callback != nullptr)
    {
        btnOk->setBounds (dialogWidth - buttonMargin - buttonWidth, dialogHeight - 50, buttonWidth, buttonHeight);
        btnCancel->setVisible (true);

        const int id = ++lastQuestionId;
        pendingQuestion = id;
        questionOnScreen = id;
        enterModalState (true, new AnswerForwarder (std::move (request.callback), *this, id), false);
    }
    else
    {
        questionOnScreen = 0;
        btnCancel->setVisible (false);
        btnOk->setBounds ((dialogWidth - buttonWidth) / 2, dialogHeight - 50, buttonWidth, buttonHeight);
        toFront (true);
    }
}

void InnerDialog::buttonClicked (juce::Button* button)
{
    const bool noticeOnScreen = questionOnScreen == 0;
    questionOnScreen = 0;

    // Ends the modal state only while a question is up: the framework then
    // calls its callback once, after this handler has returned. A second
    // click finds the dialog no longer modal and answers nothing.
    exitModalState (button == btnOk.get() ? 1 : 0);
    animator.fadeOut (this, fadeMilliseconds);

    if (noticeOnScreen)
        scheduleNextFromQueue();
}

void InnerDialog::questionFinished (int questionId)
{
    if (pendingQuestion == questionId)
        pendingQuestion = 0;

    // Ended without an answer (the window closed, say): its texts and
    // buttons would answer nobody, so they go.
    if (questionOnScreen == questionId)
    {
        questionOnScreen = 0;
        setVisible (false);
    }
}

void InnerDialog::scheduleNextFromQueue()
{
    if (queue.empty() || queueTimer->isTimerRunning())
        return;

    // Longer than a double click, so that its second click cannot reach the
    // next item's buttons.
    queueTimer->startTimer (std::max (fadeMilliseconds, juce::MouseEvent::getDoubleClickTimeout()));
}

void InnerDialog::showNextFromQueue()
{
    if (queue.empty() || pendingQuestion != 0)
        return; // a question still waits; its end schedules the next item

    auto request = std::move (queue.front());
    queue.pop_front();
    showNow (std::move (request));
}

void InnerDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xF0101010));

    // Keeps the dialog above its siblings (the about screen, say, brings
    // itself forward later). Reordering the parent's children while it is
    // painting them would skip a sibling in this pass, so it happens right
    // after the paint.
    auto* parent = getParentComponent();
    if (parent == nullptr || bringToFrontPosted
        || parent->getChildComponent (parent->getNumChildComponents() - 1) == this)
        return;

    bringToFrontPosted = true;
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<InnerDialog> (this)]
    {
        auto* dialog = safeThis.getComponent();
        if (dialog == nullptr)
            return;
        dialog->bringToFrontPosted = false;
        if (dialog->isVisible())
            dialog->toFront (true);
    });
}
