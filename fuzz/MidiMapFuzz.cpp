// MIDI-map files as LoadMidiMapFromFile reads them. A refused file leaves the
// map and the file as they were; a file that is not well-formed XML with the
// map root is refused; an accepted map saves, loads back the same and saves
// byte for byte again.

#include "FuzzSupport.h"
#include "XmlAgreement.h"

#include <array>

using namespace fuzzsupport;

namespace
{
using Map = std::array<std::array<int32_t, 4>, Ostrilonparam::NumParams>;

Map mapOf (const OstrilonAudioProcessor& processor)
{
    Map map {};
    for (int i = 0; i < Ostrilonparam::NumParams; ++i)
    {
        const auto& e = processor.midiMap[i];
        map[(size_t) i] = { e.cc.load(), e.channel.load(), e.minValue.load(), e.maxValue.load() };
    }
    return map;
}

// Every field differs from anything a small file would say.
void setRecognisableMap (OstrilonAudioProcessor& processor)
{
    for (int i = 0; i < Ostrilonparam::NumParams; ++i)
    {
        auto& e = processor.midiMap[i];
        e.cc = 1000 + i;
        e.channel = 2000 + i;
        e.minValue = 3000 + i;
        e.maxValue = 4000 + i;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = sharedProcessor();
    const auto input = inputFile ("input.xml", data, size);

    const auto* text = reinterpret_cast<const char*> (data);
    if (! startsWithUtf16Mark (data, size))
        xmlagreement::check (text, size);

    setRecognisableMap (processor);
    const auto before = mapOf (processor);
    const bool loaded = processor.LoadMidiMapFromFile (input.getFullPathName());

    if (! startsWithUtf16Mark (data, size) && ! isDocumentWithRoot (text, size, "OTLMIDIMAP"))
        check (! loaded, "a file that is not a map document was loaded");
    check (fileBytes (input) == std::string (text, size), "loading changed the file");
    if (! loaded)
    {
        check (mapOf (processor) == before, "a refused file changed the map");
        return 0;
    }

    const auto map = mapOf (processor);
    const auto saved = input.getSiblingFile ("saved.xml");
    processor.SaveMidiMapToFile (saved.getFullPathName());
    setRecognisableMap (processor);
    check (processor.LoadMidiMapFromFile (saved.getFullPathName()), "a saved map was refused");
    check (mapOf (processor) == map, "a saved map loads back differently");

    const auto again = input.getSiblingFile ("again.xml");
    processor.SaveMidiMapToFile (again.getFullPathName());
    check (fileBytes (again) == fileBytes (saved), "saving a loaded map gives other bytes");
    return 0;
}
