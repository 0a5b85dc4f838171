// Program files as LoadProgramFromFile reads them. A file is taken exactly
// when it has a record's size and magic; a refused file changes nothing; a
// taken record becomes the edit buffer byte for byte and sets every
// parameter as its entries say; stored in a slot it exports to the very
// bytes it came from; the state then written restores to itself.

#include "FuzzSupport.h"

#include <cstring>

using namespace fuzzsupport;
using namespace Ostrilonparam;

namespace
{
// What a recall of the record sets: each parameter's default, then, entry
// by entry, the value of every entry whose ID names it, brought into range.
std::array<int, NumParams> recalledValues (const OstrilonAudioProcessor::PnxProgramStruct& record)
{
    std::array<int, NumParams> values {};
    for (int p = 0; p < NumParams; ++p)
        values[(size_t) p] = FxParams[p].defaultValue;
    for (const auto& entry : record.params)
    {
        const std::string id (entry.id, strnlen (entry.id, sizeof (entry.id)));
        for (int p = 0; p < NumParams; ++p)
            if (! id.empty() && id == FxParams[p].id)
                values[(size_t) p] = juce::jlimit (0, FxParams[p].maxValue, (int) entry.valueMidi);
    }
    return values;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = sharedProcessor();
    const auto input = inputFile ("input.OTLProgram", data, size);
    const Snapshot before (processor);
    const bool loaded = processor.LoadProgramFromFile (input.getFullPathName());
    if (! checkRecordFileLoad (processor, before, loaded, data, size, (size_t) OstrilonAudioProcessor::programBytes, "program"))
        return 0;

    OstrilonAudioProcessor::PnxProgramStruct record;
    std::memcpy (&record, data, sizeof (record));
    check (std::memcmp (&processor.editBuffer, data, size) == 0, "the edit buffer is not the file's record");
    check (integerValues (processor) == recalledValues (record), "the parameters are not what the record says");
    check (Snapshot (processor).bankHash == before.bankHash, "loading a program changed the bank");

    // Stored in the current slot, as the editor stores it, it exports as read.
    const int slot = processor.getCurrentProgram();
    std::memcpy (&processor.programs[slot], &processor.editBuffer, sizeof (record));
    const auto exported = input.getSiblingFile ("exported.OTLProgram");
    check (processor.SaveProgramToFile (exported.getFullPathName()), "exporting the program failed");
    check (fileBytes (exported) == std::string (reinterpret_cast<const char*> (data), size), "the exported program differs from the file read");

    checkStateRestoresToItself (processor);
    return 0;
}
