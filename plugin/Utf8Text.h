#pragma once
// Strict UTF-8 for texts read from files: the forms RFC 3629 allows and
// nothing else (no overlong forms, no encoded surrogates, nothing beyond
// U+10FFFF). Any thread; never allocates.

#include <cstddef>
#include <cstdint>

namespace utf8text
{
// The length in bytes of the character that starts at text (at most
// available bytes), with its code point; 0 when no well-formed character
// starts there.
inline size_t decode (const unsigned char* text, size_t available, uint32_t& codePoint) noexcept
{
    if (available == 0)
        return 0;
    const unsigned char lead = text[0];
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }

    size_t length = 0;
    uint32_t value = 0;
    uint32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        value = lead & 0x1Fu;
        lowest = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        value = lead & 0x0Fu;
        lowest = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        value = lead & 0x07u;
        lowest = 0x10000;
    }
    else
    {
        return 0; // a continuation byte, an overlong lead (C0, C1) or beyond F4
    }

    if (available < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (text[i] & 0x3Fu);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;

    codePoint = value;
    return length;
}

// True for the characters an XML 1.0 document may hold.
inline bool isXmlCharacter (uint32_t c) noexcept
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}
} // namespace utf8text
