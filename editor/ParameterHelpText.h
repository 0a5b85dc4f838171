#pragma once
// The help texts of the parameter sliders, built into the module: one line
// per parameter, "|" ID "|" display name "|" help, in parameter order.
//
// Threads: message thread (the editor looks the texts up while it is built).

#include <juce_core/juce_core.h>

extern const char* const ParameterHelpText;

// The help of the parameter with this ID (exact, case-sensitive match), or
// "No help for this parameter..." when no line carries the ID.
juce::String getParameterHelp (const juce::String& parameterId);
