// The state the host keeps with its project: the current program's name and
// index and the 20 parameter values, as XML in JUCE's binary wrapper. Both
// calls come from the host's message thread.

#include "PluginProcessor.h"

#include "ProgramRecord.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

using namespace Ostrilonparam;

namespace
{
constexpr juce::uint32 xmlBlockMagic = 0x21324356; // "VC2!"
constexpr int xmlBlockHeaderBytes = 8;

// A state holds 22 elements; this leaves room for anything a person adds.
constexpr int maxTagOpeners = 1024;

bool tagOpenersExceed (const char* text, size_t length, int limit)
{
    int openers = 0;
    for (size_t i = 0; i < length; ++i)
        if (text[i] == '<' && ++openers > limit)
            return true;
    return false;
}

// An integer read as atoi reads it: leading blanks, an optional sign, then
// digits up to the first other character; 0 when there are none. Saturates
// where atoi would overflow.
int readInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    long long value = 0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10 + static_cast<long long> (*p - '0');
        if (value > static_cast<long long> (INT_MAX) + 1)
            value = static_cast<long long> (INT_MAX) + 1;
        ++p;
    }

    if (negative)
        return static_cast<int> (-value);
    return value > INT_MAX ? INT_MAX : static_cast<int> (value);
}
} // namespace

void OstrilonAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::String name;
    int number = 0;
    {
        const juce::ScopedLock lock (programLock);
        name = readProgramName (editBuffer.name);
        number = currentProgram.load();
    }

    juce::XmlElement root ("OTLPRESET");

    auto* program = root.createNewChildElement ("PROGRAM");
    program->setAttribute ("NAME", name);
    program->setAttribute ("NUMBER", number);

    for (int i = 0; i < NumParams; ++i)
    {
        const float value = params[(size_t) i]->getValue();
        int integerValue = 0;
        if (! toInteger (value, FxParams[i].maxValue, integerValue))
            integerValue = 0;

        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("ID", FxParams[i].id);
        param->setAttribute ("ValueFloat", static_cast<double> (value));
        param->setAttribute ("ValueMidi", integerValue);
        param->addTextElement (FxParams[i].name);
    }

    copyXmlToBinary (root, destData);
}

void OstrilonAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    lastSetStateTime = currentTimeMillis();

    if (data == nullptr || sizeInBytes < xmlBlockHeaderBytes + 1)
        return;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != xmlBlockMagic)
        return;
    const auto textLength = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (textLength <= 0)
        return;

    // The text stops at its length, the block's end or a zero byte. It is read
    // from a zero-padded copy, so that a character cut at the end is never
    // read past the block.
    const size_t available = std::min (static_cast<size_t> (textLength), static_cast<size_t> (sizeInBytes - xmlBlockHeaderBytes));
    std::vector<char> text (available + 4, 0);
    std::memcpy (text.data(), bytes + xmlBlockHeaderBytes, available);
    const auto usedLength = strnlen (text.data(), available);

    // Refused before parsing: text that is not UTF-8 (JUCE's strings step over
    // a broken character's end), more tags than a state could hold (JUCE's
    // parser recurses once per nesting level), a document type (the entities
    // it declares could expand without bound), and a text that does not end
    // with the root's closing '>' (JUCE's parser would take a root start tag
    // cut short for a whole element).
    if (! juce::CharPointer_UTF8::isValidString (text.data(), static_cast<int> (usedLength))
        || tagOpenersExceed (text.data(), usedLength, maxTagOpeners))
        return;
    const auto xml = juce::String::fromUTF8 (text.data(), static_cast<int> (usedLength));
    if (xml.containsIgnoreCase ("<!DOCTYPE") || ! xml.trimEnd().endsWithChar ('>'))
        return;

    juce::XmlDocument document (xml);
    const auto root = document.getDocumentElement();
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("OTLPRESET"))
        return;

    juce::String name;
    int number = 0;
    bool restored[NumParams] = {};
    int restoredValue[NumParams] = {};

    for (const auto* child : root->getChildIterator())
    {
        const auto tag = child->getTagName();
        if (tag.equalsIgnoreCase ("PROGRAM"))
        {
            name = child->getStringAttribute ("NAME");
            number = readInteger (child->getStringAttribute ("NUMBER"));
        }
        else if (tag.equalsIgnoreCase ("PARAM"))
        {
            const int p = getIntParamIdFromTextId (child->getStringAttribute ("ID"));
            if (p >= 0)
            {
                restored[p] = true;
                restoredValue[p] = readInteger (child->getStringAttribute ("ValueMidi"));
            }
        }
    }

    beginProgramWrite();

    // Entry p takes parameter p. An edit buffer that holds its parameters
    // elsewhere (read from a foreign file) is put in table order first, so
    // that no other entry overrides a restored value and the parameters the
    // state leaves out keep theirs.
    if (! ProgramRecord::isInTableOrder (editBuffer))
        ProgramRecord::putEntriesInTableOrder (editBuffer);
    for (int p = 0; p < NumParams; ++p)
        if (restored[p])
            ProgramRecord::setEntry (editBuffer.params[p], p, restoredValue[p], editBuffer.params[p].valueFloat);

    // An index outside the bank leaves the current one.
    if (number >= 0 && number < numPrograms)
        currentProgram = number;

    writeProgramName (editBuffer.name, name);
    recallProgramLocked (editBuffer);

    endProgramWrite();
}
