#pragma once
// Reading the start of a file that comes from outside (the plug-in's XML
// files, the date file) without ever waiting on it. Any thread but the audio
// thread; allocates.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace inputfile
{
// The first maxBytes bytes of a regular file (the whole file when it is
// shorter). False, with data empty, when there is no regular file at the
// path (a folder, a pipe or a device is never opened for reading, so nothing
// waits for a writer) or it cannot be opened or read.
bool readStart (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data);
} // namespace inputfile
