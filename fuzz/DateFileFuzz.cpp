// "tmp.bin" as the daily gate reads it. The gate decides as reading the whole
// file would (the first line against today's date), never reads more than the
// start of it, and leaves exactly today's date, which the next gate of the
// day takes as no check due.

#include "FuzzSupport.h"
#include "UpdateCheck.h"

#include <vector>

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::String today ("5 Dec 2026");
    const auto file = inputFile ("tmp.bin", data, size);

    // Due as the whole file says, read the way JUCE reads a file's lines.
    std::vector<char> padded (data, data + size);
    padded.resize (size + 4, 0);
    juce::StringArray lines;
    lines.addLines (juce::String::createStringFromData (padded.data(), static_cast<int> (size)));
    const bool wholeFileSaysDue = lines.isEmpty() || lines[0] != today;

    check (updatecheck::passDailyGate (file, today) == wholeFileSaysDue, "the gate decided otherwise than the whole file says");
    check (fileBytes (file) == today.toStdString(), "the gate did not leave exactly today's date");
    check (! updatecheck::passDailyGate (file, today), "the date the gate wrote does not read as today");
    return 0;
}
