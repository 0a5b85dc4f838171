// Bank files as LoadProgramBankFromFile reads them. A file is taken exactly
// when it has the bank's size and the first record's magic; a refused file
// changes nothing; a taken bank is the file's image, saves as the bank in
// memory, and a bank loaded from that saves byte for byte (a bank this
// plug-in wrote saves back to the very bytes it was read from); the state of
// the selected program restores to itself.

#include "FuzzSupport.h"

#include "ProgramRecord.h"

#include <cstring>

using namespace fuzzsupport;

namespace
{
// A bank as this plug-in writes it: nothing in entries 20..255 or the
// reserved bytes of any record.
bool isAsWritten (const uint8_t* data)
{
    for (int slot = 0; slot < OstrilonAudioProcessor::numPrograms; ++slot)
    {
        ProgramRecord::Record record;
        std::memcpy (&record, data + (size_t) slot * sizeof (record), sizeof (record));
        const auto* tail = reinterpret_cast<const uint8_t*> (&record.params[Ostrilonparam::NumParams]);
        const auto tailBytes = sizeof (record.params) - Ostrilonparam::NumParams * sizeof (record.params[0]);
        for (size_t i = 0; i < tailBytes; ++i)
            if (tail[i] != 0)
                return false;
        for (const auto byte : record.reserved)
            if (byte != 0)
                return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = sharedProcessor();
    const auto input = inputFile ("input.OTLBank", data, size);
    const Snapshot before (processor);
    const bool loaded = processor.LoadProgramBankFromFile (input.getFullPathName());
    if (! checkRecordFileLoad (processor, before, loaded, data, size, (size_t) OstrilonAudioProcessor::bankBytes, "bank"))
        return 0;
    check (std::memcmp (processor.programs, data, size) == 0, "the bank in memory is not the file's image");

    const auto saved = input.getSiblingFile ("saved.OTLBank");
    check (processor.SaveProgramBankToFile (saved.getFullPathName()), "saving the bank failed");
    const auto savedBytes = fileBytes (saved);
    check (savedBytes == std::string (reinterpret_cast<const char*> (processor.programs), sizeof (processor.programs)),
           "the saved file is not the bank in memory");
    if (isAsWritten (data))
        check (savedBytes == std::string (reinterpret_cast<const char*> (data), size), "a bank as written did not save byte for byte");

    check (processor.LoadProgramBankFromFile (saved.getFullPathName()), "a saved bank was refused");
    const auto again = input.getSiblingFile ("again.OTLBank");
    check (processor.SaveProgramBankToFile (again.getFullPathName()), "saving the bank again failed");
    check (fileBytes (again) == savedBytes, "a bank loaded from a saved one did not save byte for byte");

    checkStateRestoresToItself (processor);
    return 0;
}
