#pragma once
// The reader of outside XML against expat alone, for the XML fuzz targets:
// a text the reader accepts must be well-formed, JUCE's tree of it must hold
// the elements and attributes expat reads (in order, with the same values),
// and what JUCE writes of that tree the reader must take back unchanged.
// Texts are ignored, as every reader of ours ignores them.

#include <cstddef>

namespace xmlagreement
{
// Fails the run (fuzzsupport::fail) on any disagreement.
void check (const char* text, size_t size);
} // namespace xmlagreement
