#pragma once
// The editor's own message box: a dark panel over the middle of the window
// with a title, a message and either one button (a notice, not modal) or two
// (a question, modal, whose answer goes to a callback). It fades in and out
// over 150 ms.
//
// One question at a time: a Show that arrives while a question waits for its
// answer, or while earlier items wait, is queued and appears on its own once
// everything before it has been answered or dismissed, a little later than a
// double click takes, so that no click meant for one question answers the
// next. An answer thus only ever reaches the callback of the question that
// was on screen. Each callback runs exactly once: with 1 (OK) or 0 (Cancel,
// or the question ended without an answer), and is then deleted.
//
// Threads: message thread only.

#include "DialogStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <memory>

class InnerDialog : public juce::Component,
                    public juce::Button::Listener
{
public:
    InnerDialog();
    ~InnerDialog() override;

    // A notice when callback is null, a question otherwise. The dialog takes
    // ownership of callback (a juce::ModalCallbackFunction::create result).
    void Show (juce::String title, juce::String message, juce::String okText, juce::String cancelText,
               juce::ModalComponentManager::Callback* callback);

    // The owner's layout: dialog size, the two labels and both buttons placed
    // from these three values (OK at its question position).
    void setDialogLayout (int width, int height, int margin);

    // True from a question's Show until its callback has run.
    bool isQuestionPending() const noexcept { return pendingQuestion != 0; }
    // Notices and questions waiting behind the one on screen.
    int getNumQueued() const noexcept { return static_cast<int> (queue.size()); }

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    // Children and layout values; the owner reads and writes them directly.
    std::unique_ptr<juce::Label> lblTitle;
    std::unique_ptr<juce::Label> lblMessage;
    std::unique_ptr<juce::TextButton> btnCancel; // answer 0
    std::unique_ptr<juce::TextButton> btnOk;     // answer 1
    juce::ComponentAnimator animator;
    int dialogWidth = 320;
    int dialogHeight = 160;
    int buttonMargin = 0; // two buttons: dialog edge to Cancel's left and from OK's right edge

    static constexpr int fadeMilliseconds = dialogstyle::fadeMilliseconds;

private:
    struct Request
    {
        juce::String title, message, okText, cancelText;
        std::unique_ptr<juce::ModalComponentManager::Callback> callback;
    };
    class AnswerForwarder;
    class QueueTimer;

    void showNow (Request request);
    void questionFinished (int questionId);
    void scheduleNextFromQueue();
    void showNextFromQueue();

    std::deque<Request> queue;
    int pendingQuestion = 0;    // id of the question waiting for its callback; 0 = none
    int questionOnScreen = 0;   // id of the question whose texts are shown; 0 = none
    int lastQuestionId = 0;
    bool bringToFrontPosted = false;
    std::unique_ptr<QueueTimer> queueTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InnerDialog)
};
