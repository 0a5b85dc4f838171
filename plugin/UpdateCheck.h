#pragma once
// State of the update check, shared between a processor and the thread that
// runs its check; it lives as long as either of them.

#include <juce_core/juce_core.h>

#include <atomic>

#include "PluginProcessor.h"

struct UpdateCheckState
{
    std::atomic<int> status { static_cast<int> (UpdateStatus::None) };
    juce::SpinLock messageLock;
    juce::String message;
};
