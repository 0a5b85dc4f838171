// "Settings.xml" as the constructor reads it. Whatever the file holds, the
// settings are the defaults unless the file is well-formed XML with the
// settings root; and what a processor then writes, the next one reads back to
// the same settings and writes again byte for byte.

#include "FuzzSupport.h"
#include "XmlAgreement.h"

#include <array>

using namespace fuzzsupport;

namespace
{
std::array<int32_t, NumSettings> settingsOf (const OstrilonAudioProcessor& processor)
{
    std::array<int32_t, NumSettings> settings {};
    for (int i = 0; i < NumSettings; ++i)
        settings[(size_t) i] = processor.globalSettings[i].load();
    return settings;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseProcess();

    // Each input constructs processors. A default bank file that is not a
    // bank keeps them from reading or writing 857088 bytes each time (they
    // start with an empty bank and leave the file alone).
    dataFolder().createDirectory();
    dataFolder().getChildFile ("Ostrilon_DefaultBank.OTLBank").replaceWithText ("not a bank");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = dataFolder().getChildFile ("Settings.xml");
    dataFolder().createDirectory();
    writeFile (file, data, size);

    const auto* text = reinterpret_cast<const char*> (data);
    if (! startsWithUtf16Mark (data, size))
        xmlagreement::check (text, size);

    std::array<int32_t, NumSettings> read {};
    {
        OstrilonAudioProcessor processor;
        read = settingsOf (processor);
    }
    const bool mayBeRead = startsWithUtf16Mark (data, size) || isDocumentWithRoot (text, size, "OTLSETTINGS");
    if (! mayBeRead)
        check (read == (std::array<int32_t, NumSettings> { 1, 1, 0 }), "a file that is not a settings document changed the settings");

    // The destructor wrote the settings; they read back as they were.
    const auto written = fileBytes (file);
    {
        OstrilonAudioProcessor processor;
        check (settingsOf (processor) == read, "the settings written do not read back the same");
    }
    check (fileBytes (file) == written, "writing the settings read back gives other bytes");
    return 0;
}
