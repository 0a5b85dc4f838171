// Writes the seed corpus of every fuzz target: files and states as the
// processor itself writes them, in a fresh HOME.
//
//     fuzz_write_seeds <folder>
//
// makes <folder>/state, bank, program, settings, midimap and datefile.

#include "FuzzSupport.h"

#include <cstdio>
#include <map>

using namespace fuzzsupport;

namespace
{
void copyInto (const juce::File& from, const juce::File& folder, const juce::String& name)
{
    check (from.copyFileTo (folder.getChildFile (name)), "a seed could not be copied");
}

void writeInto (const juce::File& folder, const juce::String& name, const std::string& bytes)
{
    check (folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size()), "a seed could not be written");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    initialiseProcess();

    const juce::File seeds (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    seeds.deleteRecursively();
    std::map<juce::String, juce::File> folders;
    for (const char* name : { "state", "bank", "program", "settings", "midimap", "datefile" })
    {
        folders[name] = seeds.getChildFile (name);
        check (folders[name].createDirectory().wasOk(), "a seed folder could not be made");
    }

    {
        // A first start: the date file, the factory bank, and on destruction
        // the settings and the map with their defaults.
        OstrilonAudioProcessor processor;
        copyInto (dataFolder().getChildFile ("tmp.bin"), folders["datefile"], "written");
        copyInto (juce::File (processor.bankFilePath), folders["bank"], "factory");

        // The state and the program file of each named factory program.
        for (int slot = 0; slot < 16; ++slot)
        {
            processor.setCurrentProgram (slot);
            writeInto (folders["state"], "program-" + juce::String (slot), stateOf (processor));
            check (processor.SaveProgramToFile (folders["program"].getChildFile ("program-" + juce::String (slot)).getFullPathName()),
                   "a program seed could not be saved");
        }

        // A state after live changes and a renamed program.
        processor.params[Ostrilonparam::Spr_LoP]->setValueNotifyingHost (0.3f);
        processor.params[Ostrilonparam::Routing]->setValueNotifyingHost (1.0f);
        OstrilonAudioProcessor::writeProgramName (processor.editBuffer.name, juce::String::fromUTF8 ("Quote \" & <tag> \xc3\xa9"));
        writeInto (folders["state"], "edited", stateOf (processor));

        // A bank with a renamed program.
        processor.changeProgramName (3, "Renamed");
        check (processor.SaveProgramBankToFile (folders["bank"].getChildFile ("renamed").getFullPathName()), "a bank seed could not be saved");
    }
    copyInto (dataFolder().getChildFile ("Settings.xml"), folders["settings"], "defaults");
    copyInto (dataFolder().getChildFile ("MidiMap.xml"), folders["midimap"], "defaults");

    {
        // Settings and a map that differ from the defaults.
        OstrilonAudioProcessor processor;
        processor.globalSettings[glb_stt] = 0;
        processor.globalSettings[glb_rpc] = 1;
        for (int i = 0; i < Ostrilonparam::NumParams; i += 3)
        {
            processor.midiMap[i].cc = 20 + i;
            processor.midiMap[i].channel = i % 17;
            processor.midiMap[i].minValue = i;
            processor.midiMap[i].maxValue = 127 - i;
        }
        processor.SaveMidiMapToFile (folders["midimap"].getChildFile ("mapped").getFullPathName());
    }
    copyInto (dataFolder().getChildFile ("Settings.xml"), folders["settings"], "changed");
    return 0;
}
