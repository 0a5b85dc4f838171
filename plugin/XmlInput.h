#pragma once
// Reading the plug-in's XML files (settings, MIDI maps) as outside input:
// a file may be missing, empty, cut off, not XML at all, or made to hurt the
// parser. Message thread only; these allocate.

#include <juce_core/juce_core.h>

#include <climits>
#include <cstdint>
#include <memory>

namespace xmlinput
{
// Larger files are not ours: ours hold a few kilobytes.
constexpr juce::int64 maxFileBytes = 1 << 20;

// Element nesting can never exceed the number of '<' in the text; JUCE's
// parser recurses per level, so this bound keeps its stack use small.
constexpr int maxTagOpeners = 1024;

// An integer read the way atoi reads one: leading blanks, an optional sign,
// then decimal digits up to the first other character; 0 when there are
// none. Where atoi would overflow, the result saturates at the int32 limits.
inline int32_t readInteger (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    constexpr int64_t limit = static_cast<int64_t> (INT32_MAX) + 1;
    int64_t magnitude = 0;
    while (*p >= '0' && *p <= '9')
    {
        magnitude = magnitude * 10 + static_cast<int64_t> (*p - '0');
        if (magnitude > limit)
            magnitude = limit;
        ++p;
    }

    if (negative)
        return static_cast<int32_t> (-magnitude);
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t> (magnitude);
}

// The document element of an XML file, or null when the file is missing,
// unreadable, oversized, not XML, declares a DTD (JUCE's entity expansion
// can recurse without end) or opens more tags than maxTagOpeners.
inline std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return nullptr;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || bytes.getSize() > static_cast<size_t> (maxFileBytes))
        return nullptr;

    const auto text = juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize()));
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;

    int openers = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '<' && ++openers > maxTagOpeners)
            return nullptr;

    // Parsed from text, so nothing outside the file is ever read.
    juce::XmlDocument document (text);
    return document.getDocumentElement();
}
} // namespace xmlinput
