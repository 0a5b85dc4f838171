#include "PnxAboutScreen.h"

PnxAboutScreen::PnxAboutScreen()
{
    lblVersionInfo = std::make_unique<juce::Label> ("lblVersionInfo");
    addAndMakeVisible (*lblVersionInfo);
    SetScreenSize (0, 0);
}

PnxAboutScreen::~PnxAboutScreen()
{
    lblVersionInfo.reset();
}

void PnxAboutScreen::SetScreenSize (int width, int height)
{
    setSize (width, height);
    lblVersionInfo->setBounds ((width - 710) / 2, 380, 710, 24);
}

void PnxAboutScreen::Show() {}

void PnxAboutScreen::mouseDown (const juce::MouseEvent&) {}

void PnxAboutScreen::paint (juce::Graphics&) {}

juce::String PnxAboutScreen::versionText() { return {}; }

bool PnxAboutScreen::isInGameCorner (juce::Point<int> position, int width, int height)
{
    return position.x > width - 20 && position.y > height - 20;
}

juce::Image PnxAboutScreen::aboutImage() { return {}; }
