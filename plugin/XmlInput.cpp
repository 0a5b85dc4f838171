/*
 * Decides whether text from outside may reach JUCE's XmlDocument, and returns the parsed root only
 * when it may. parseFile turns UTF-16 with a byte-order mark into UTF-8, and parseText drops a
 * UTF-8 byte-order mark. Both then go through parseUtf8. There expat reads the whole text once,
 * its callbacks fill a Check and may stop it, and a scan for long character references follows.
 * Only then is the text, less any processing instructions found inside elements, handed to JUCE.
 * readInteger is separate and reads a number the way atoi does, but saturating.
 */
#include "XmlInput.h"

#include "InputFile.h"

#include <expat.h>

#include <climits>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace xmlinput
{
namespace
{
// What the check learns about a text while expat reads it.
struct Check
{
    // Set before parsing so that refuse() can stop this very parser from inside a callback.
    XML_Parser parser = nullptr;
    // Rises at each start tag and falls at each end tag, so it is 0 before and after the root.
    int depth = 0;
    bool refused = false;
    // A set, so a name repeated across elements counts once against maxDistinctNames.
    std::unordered_set<std::string> names;

    struct Span
    {
        size_t start;
        size_t length;
    };
    // Byte offsets into the text expat was given, in document order and never overlapping, which
    // is what the cutting loop in parseUtf8 relies on.
    std::vector<Span> instructionsInElements;

    void refuse()
    {
        refused = true;
        // Stopping makes XML_Parse return an error, but parseUtf8 also tests refused so that no
        // stopped text gets through.
        XML_StopParser (parser, XML_FALSE);
    }
};

Check& checkOf (void* userData)
{
    return *static_cast<Check*> (userData);
}

void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto& check = checkOf (userData);
    // Counted before the test, so with maxDepth 256 the 257th nested element is refused.
    if (++check.depth > maxDepth)
    {
        check.refuse();
        return;
    }
    // insert and push_back can throw; an exception must not unwind through expat's C code, so it
    // becomes a refusal.
    try
    {
        check.names.insert (name);
        // expat passes name and value pairs ending in a null name.
        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            check.names.insert (attribute[0]);
            // The value has its references already expanded, so a short "&#65;" counts as one
            // byte.
            if (std::strlen (attribute[1]) > maxAttributeValueBytes)
                check.refuse();
        }
        if (check.names.size() > maxDistinctNames)
            check.refuse();
    }
    catch (...)
    {
        check.refuse();
    }
}

void XMLCALL endElement (void* userData, const XML_Char*)
{
    --checkOf (userData).depth;
}

void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
{
    auto& check = checkOf (userData);
    // Instructions at depth 0 need no cutting.
    if (check.depth == 0)
        return; // before or after the root, where JUCE skips it
    try
    {
        // The current event's byte index and byte count cover the whole instruction, from "<?"
        // through "?>".
        check.instructionsInElements.push_back ({ static_cast<size_t> (XML_GetCurrentByteIndex (check.parser)),
                                                  static_cast<size_t> (XML_GetCurrentByteCount (check.parser)) });
    }
    catch (...)
    {
        check.refuse();
    }
}

void XMLCALL startDocumentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    // Any document type is refused, whether or not it declares entities.
    checkOf (userData).refuse();
}

// JUCE reads at most 8 hexadecimal or 12 decimal digits of a character
// reference and misreads longer ones, which XML allows with leading zeros.
// Looked for everywhere, comments included, which costs nothing of ours.
bool hasReferenceTooLongForJuce (const char* text, size_t size)
{
    const auto isDecimal = [] (char c) { return c >= '0' && c <= '9'; };
    const auto isHex = [&isDecimal] (char c) { return isDecimal (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };

    // Stops one byte early so that text[i + 1] stays in range.
    for (size_t i = 0; i + 1 < size; ++i)
    {
        if (text[i] != '&' || text[i + 1] != '#')
            continue;
        size_t j = i + 2;
        // Only a lowercase x, as XML requires; "&#X41;" has already failed expat.
        const bool hex = j < size && text[j] == 'x';
        if (hex)
            ++j;
        size_t digits = 0;
        while (j < size && (hex ? isHex (text[j]) : isDecimal (text[j])))
        {
            ++digits;
            ++j;
        }
        // For example, "&#0000000000065;" has 13 decimal digits, is well-formed XML and is
        // refused; "&#x00000041;" has 8 hex digits and passes.
        if (digits > (hex ? 8u : 12u))
            return true;
    }
    return false;
}

// Checks UTF-8 text (without a byte-order mark) and hands it to JUCE.
std::unique_ptr<juce::XmlElement> parseUtf8 (const char* text, size_t size)
{
    // Both XML_Parse and fromUTF8 take an int length, hence the INT_MAX bound; an empty text is
    // not XML.
    if (size == 0 || size > static_cast<size_t> (INT_MAX))
        return nullptr;

    Check check;
    // The encoding is fixed: a declaration that names another is ignored, so
    // expat checks the very bytes JUCE will read.
    const std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"), &XML_ParserFree);
    if (parser == nullptr)
        return nullptr;
    check.parser = parser.get();
    XML_SetUserData (parser.get(), &check);
    XML_SetElementHandler (parser.get(), startElement, endElement);
    XML_SetProcessingInstructionHandler (parser.get(), processingInstruction);
    XML_SetStartDoctypeDeclHandler (parser.get(), startDocumentType);

    if (XML_Parse (parser.get(), text, static_cast<int> (size), XML_TRUE) != XML_STATUS_OK || check.refused
        || hasReferenceTooLongForJuce (text, size))
        return nullptr;

    juce::String kept;
    if (check.instructionsInElements.empty())
    {
        kept = juce::String::fromUTF8 (text, static_cast<int> (size));
    }
    else
    {
        std::string rest;
        rest.reserve (size);
        size_t from = 0;
        for (const auto& span : check.instructionsInElements)
        {
            // Copies the bytes between the previous instruction's end and this one's start.
            rest.append (text + from, span.start - from);
            from = span.start + span.length;
        }
        rest.append (text + from, size - from);
        kept = juce::String::fromUTF8 (rest.data(), static_cast<int> (rest.size()));
    }

    juce::XmlDocument document (kept);
    return document.getDocumentElement();
}

// Expects a code point up to U+10FFFF that is not a surrogate; utf16ToUtf8 passes only such
// values.
void appendUtf8 (std::string& out, uint32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char> (c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char> (0xC0 | (c >> 6));
        out += static_cast<char> (0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char> (0xE0 | (c >> 12));
        out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char> (0xF0 | (c >> 18));
        out += static_cast<char> (0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (c & 0x3F));
    }
}

// UTF-16 after its byte-order mark as UTF-8. False for an odd size, a zero
// unit (JUCE would end the text there) or a surrogate out of its pair.
bool utf16ToUtf8 (const unsigned char* data, size_t size, bool bigEndian, std::string& out)
{
    if (size % 2 != 0)
        return false;
    const auto unitAt = [data, bigEndian] (size_t i) {
        return bigEndian ? static_cast<uint32_t> (data[i] << 8 | data[i + 1]) : static_cast<uint32_t> (data[i] | data[i + 1] << 8);
    };

    // Each 2-byte unit becomes at most 3 UTF-8 bytes, and a 4-byte pair becomes 4, so this bound
    // is enough.
    out.reserve (size * 3 / 2);
    for (size_t i = 0; i < size; i += 2)
    {
        uint32_t c = unitAt (i);
        if (c == 0 || (c >= 0xDC00 && c <= 0xDFFF))
            return false;
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            // A high surrogate in the last unit has no partner.
            if (i + 2 >= size)
                return false;
            const uint32_t low = unitAt (i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8 (out, c);
    }
    return true;
}

bool startsWith (const unsigned char* data, size_t size, const char* prefix, size_t prefixSize)
{
    return size >= prefixSize && std::memcmp (data, prefix, prefixSize) == 0;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseText (const char* text, size_t numBytes)
{
    if (text == nullptr || numBytes > maxTextBytes)
        return nullptr;
    // A text that is only the mark leaves 0 bytes, which parseUtf8 refuses.
    if (startsWith (reinterpret_cast<const unsigned char*> (text), numBytes, "\xEF\xBB\xBF", 3))
        return parseUtf8 (text + 3, numBytes - 3);
    return parseUtf8 (text, numBytes);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // Asking for one byte more than the limit tells a file of exactly maxTextBytes apart from a
    // longer one.
    if (! inputfile::readStart (file, maxTextBytes + 1, bytes) || bytes.getSize() > maxTextBytes)
        return nullptr;

    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    const auto size = bytes.getSize();
    // FF FE marks little-endian UTF-16 and FE FF big-endian.
    const bool littleEndian16 = startsWith (data, size, "\xFF\xFE", 2);
    if (littleEndian16 || startsWith (data, size, "\xFE\xFF", 2))
    {
        std::string utf8;
        if (! utf16ToUtf8 (data + 2, size - 2, ! littleEndian16, utf8))
            return nullptr;
        return parseUtf8 (utf8.data(), utf8.size());
    }
    return parseText (static_cast<const char*> (bytes.getData()), size);
}

int32_t readInteger (const juce::String& text) noexcept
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

    // The limit is 2^31, so "-2147483648" gives INT32_MIN, while "+2147483648" is clamped to
    // INT32_MAX below.
    constexpr int64_t limit = static_cast<int64_t> (INT32_MAX) + 1;
    int64_t magnitude = 0;
    while (*p >= '0' && *p <= '9')
    {
        magnitude = magnitude * 10 + static_cast<int64_t> (*p - '0');
        // Clamping at each digit keeps magnitude * 10 from overflowing int64 however many digits
        // follow.
        if (magnitude > limit)
            magnitude = limit;
        ++p;
    }

    if (negative)
        return static_cast<int32_t> (-magnitude);
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t> (magnitude);
}
} // namespace xmlinput
