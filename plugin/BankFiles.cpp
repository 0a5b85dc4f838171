// Bank and program files, the factory bank and the start-up bank. All of it
// runs on the thread that constructs the processor or on the message thread.
// Files are replaced whole through a temporary file beside them, never
// written in place.

#include "PluginProcessor.h"

#include "FactoryBank.h"
#include "ProgramRecord.h"

#include <algorithm>
#include <cstring>

namespace
{
bool isUsablePath (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path);
}

// The file's content when it exists with exactly the expected size.
bool readFileOfSize (const juce::String& path, juce::int64 expectedSize, juce::MemoryBlock& data)
{
    if (! isUsablePath (path))
        return false;
    const juce::File file (path);
    if (! file.existsAsFile() || file.getSize() != expectedSize)
        return false;
    return file.loadFileAsData (data);
}

// A zeroed record with as much of the data as there is, up to one record.
ProgramRecord::Record firstRecordOf (const juce::MemoryBlock& data)
{
    ProgramRecord::Record record;
    std::memset (&record, 0, sizeof (record));
    std::memcpy (&record, data.getData(), std::min (data.getSize(), sizeof (record)));
    return record;
}

// Creates the file, with its missing parent folders, unless it exists.
bool createFile (const juce::String& path)
{
    return isUsablePath (path) && juce::File (path).create().wasOk();
}
} // namespace

bool OstrilonAudioProcessor::LoadProgramBankFromFile (juce::String path)
{
    juce::MemoryBlock data;
    if (! readFileOfSize (path, bankBytes, data))
        return false;

    // Only the first record's magic is looked at; the rest is taken as it is.
    if (! ProgramRecord::hasMagic (firstRecordOf (data)))
        return false;

    beginProgramWrite();
    std::memset (programs, 0, sizeof (programs));
    std::memcpy (programs, data.getData(), std::min (data.getSize(), sizeof (programs)));
    endProgramWrite();

    setCurrentProgram (0);
    return true;
}

bool OstrilonAudioProcessor::SaveProgramBankToFile (juce::String path)
{
    if (! createFile (path))
        return false;

    juce::MemoryBlock image (sizeof (programs));

    beginProgramWrite();
    for (auto& record : programs)
    {
        // Clearing the entries beyond the table would lose the values of a
        // record that keeps parameters there (read from a foreign file); those
        // move into table order first, so a save never changes a program's sound.
        if (ProgramRecord::namesParametersBeyondTable (record))
            ProgramRecord::putEntriesInTableOrder (record);

        std::memset (&record.params[Ostrilonparam::NumParams], 0,
                     sizeof (record.params) - Ostrilonparam::NumParams * sizeof (record.params[0]));
        std::memset (record.reserved, 0, sizeof (record.reserved));
    }
    image.copyFrom (programs, 0, sizeof (programs));
    endProgramWrite();

    return juce::File (path).replaceWithData (image.getData(), image.getSize());
}

void OstrilonAudioProcessor::GetFactoryBank (bool force)
{
    if (! force && isUsablePath (bankFilePath) && juce::File (bankFilePath).existsAsFile())
        return;

    beginProgramWrite();
    for (int slot = 0; slot < numPrograms; ++slot)
        programs[slot] = FactoryBank::record (slot);
    endProgramWrite();

    SaveProgramBankToFile (bankFilePath);
}

bool OstrilonAudioProcessor::LoadProgramFromFile (juce::String path)
{
    juce::MemoryBlock data;
    if (! readFileOfSize (path, programBytes, data))
        return false;

    const auto record = firstRecordOf (data);
    if (! ProgramRecord::hasMagic (record))
        return false;

    beginProgramWrite();
    std::memcpy (&editBuffer, &record, sizeof (editBuffer));
    recallProgramLocked (editBuffer, parameterNoticeHere());
    endProgramWrite();
    return true;
}

bool OstrilonAudioProcessor::SaveProgramToFile (juce::String path)
{
    if (! createFile (path))
        return false;

    PnxProgramStruct record;
    {
        const juce::ScopedLock lock (programLock);
        const int index = currentProgram.load();
        if (index < 0 || index >= numPrograms)
            return false;
        std::memcpy (&record, &programs[index], sizeof (record));
    }
    return juce::File (path).replaceWithData (&record, sizeof (record));
}

void OstrilonAudioProcessor::loadStartupBank()
{
    if (! LoadProgramBankFromFile (bankFilePath))
        GetFactoryBank (false);
}
