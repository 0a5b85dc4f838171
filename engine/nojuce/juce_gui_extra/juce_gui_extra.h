// The engine is framework-free: it must build and run without JUCE.
#error "JUCE headers must not be included from the engine"
