#pragma once
// Reading XML that comes from outside: the settings and MIDI-map files and
// the state a host hands back. Such text may be cut off, edited by hand,
// written by another tool or made to hurt a parser. Any thread but the audio
// thread; allocates.
//
// A text is first checked with expat, which knows XML well and refuses what
// is not well-formed (tags that do not match, unquoted or repeated
// attributes, anything after the root element, bytes that are not UTF-8,
// characters XML excludes). What expat passes goes to JUCE's XmlDocument,
// which by itself would read broken text in part without an error; so a
// document is taken whole or refused whole.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace xmlinput
{
// Larger texts are not ours: ours hold a few kilobytes.
constexpr size_t maxTextBytes = 1 << 20;

// Deeper nesting is not ours either; JUCE's parser recurses once per level.
constexpr int maxDepth = 256;

// Nor more distinct tag and attribute names (ours use about ten): JUCE keeps
// each in a global pool that a sorted insertion makes slow to grow.
constexpr size_t maxDistinctNames = 1024;

// Nor longer attribute values (in UTF-8 bytes after references are read):
// JUCE builds a value piece by piece, copying it whole for each reference.
constexpr size_t maxAttributeValueBytes = 1024;

// The document element of a UTF-8 text (a byte-order mark allowed), or null
// when the text is refused: longer than maxTextBytes, not well-formed, with a
// document type (whose entities could expand without bound), nested deeper
// than maxDepth, with more than maxDistinctNames names or an attribute value
// longer than maxAttributeValueBytes, or using a character reference with
// more digits than JUCE reads. Processing instructions inside elements are left out before JUCE
// reads the text (its parser loops for ever on one followed by text).
std::unique_ptr<juce::XmlElement> parseText (const char* text, size_t numBytes);

// The same for a regular file of at most maxTextBytes, in UTF-8 or, with a
// byte-order mark, UTF-16. Null when the file is missing or unreadable too.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

// An integer read the way atoi reads one: leading blanks, an optional sign,
// then decimal digits up to the first other character; 0 when there are
// none. Where atoi would overflow, the result saturates at the int32 limits.
int32_t readInteger (const juce::String& text) noexcept;
} // namespace xmlinput
