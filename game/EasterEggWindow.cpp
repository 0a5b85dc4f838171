#include "EasterEggWindow.h"

#include "LCD_Simulator.h"

namespace
{
EasterEggWindow* openWindow = nullptr; // set by the window's constructor, cleared by its destructor
}

EasterEggWindow* EasterEggWindow::openOrBringToFront()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (openWindow != nullptr)
        openWindow->toFront (true);
    else
        new EasterEggWindow(); // deletes itself when closed

    return openWindow;
}

EasterEggWindow* EasterEggWindow::getOpenWindow() noexcept
{
    return openWindow;
}

EasterEggWindow::EasterEggWindow()
    : juce::DialogWindow ("Ostrilon", juce::Colours::black, false, true, 1.0f)
{
    openWindow = this;

    auto* view = new LCD_Simulator();
    lcdView = view;

    setResizable (true, true);
    setResizeLimits (view->getWidth(), view->getHeight(), view->getWidth() * 2, view->getHeight() * 2);
    getConstrainer()->setFixedAspectRatio (static_cast<double> (view->getWidth()) / view->getHeight());
    setContentOwned (view, false);
    setUsingNativeTitleBar (false);
    centreWithSize (getWidth(), getHeight());

    setVisible (true);
    toFront (true);
    setAlwaysOnTop (true);
    addToDesktop();

    // Some window systems can only put a window on top by replacing it, and
    // the replacement is not active yet.
    toFront (true);
}

EasterEggWindow::~EasterEggWindow()
{
    lcdView = nullptr;

    if (openWindow == this)
        openWindow = nullptr;
}

void EasterEggWindow::closeButtonPressed()
{
    delete this;
}

void EasterEggWindow::focusGained (FocusChangeType)
{
    if (lcdView != nullptr)
        lcdView->grabKeyboardFocus();
}

LCD_Simulator* EasterEggWindow::getView() const noexcept
{
    return lcdView.getComponent();
}
