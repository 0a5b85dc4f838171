/*
 * Shared support for the fuzz targets. initialiseProcess gives the process a temporary HOME that
 * is removed at exit, and starts JUCE. Each input is written to a scratch file that is recreated
 * for every input. All inputs run against one processor that is never destroyed. Snapshot and
 * checkRecordFileLoad show that a refused file changed nothing, and checkStateRestoresToItself
 * round-trips the plug-in state. Expat judges whether XML text is well formed. fail aborts, so the
 * fuzzer records a broken check as a crash.
 */
#include "FuzzSupport.h"

#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

// The JUCE initialiser lives until the process ends, so leak checks at exit
// would report it; the targets look for other faults.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

// The process set-up alone, for every target that defines no entry of its own.
extern "C" __attribute__ ((weak)) int LLVMFuzzerInitialize (int*, char***)
{
    // Weak, so a target that defines its own LLVMFuzzerInitialize replaces this one at link time.
    fuzzsupport::initialiseProcess();
    return 0;
}

namespace fuzzsupport
{
namespace
{
// Stays empty until initialiseProcess, and removeHome does nothing while it is empty.
std::string homeFolder;

void removeHome()
{
    // The error_code overload keeps a failed removal at exit from throwing.
    std::error_code ignored;
    if (! homeFolder.empty())
        std::filesystem::remove_all (homeFolder, ignored);
}

struct ExpatView
{
    bool wellFormed = false;
    std::string root;
};

void XMLCALL noteRoot (void* userData, const XML_Char* name, const XML_Char**)
{
    auto& view = *static_cast<ExpatView*> (userData);
    // The handler runs for every start tag, so keeping only the first name records the root.
    if (view.root.empty())
        view.root = name;
}

ExpatView readWithExpat (const char* text, size_t size)
{
    ExpatView view;
    const std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"), &XML_ParserFree);
    // XML_Parse takes an int length, so larger texts are reported as not well formed.
    if (parser == nullptr || size > static_cast<size_t> (INT32_MAX))
        return view;
    XML_SetUserData (parser.get(), &view);
    XML_SetStartElementHandler (parser.get(), noteRoot);
    view.wellFormed = XML_Parse (parser.get(), text, static_cast<int> (size), XML_TRUE) == XML_STATUS_OK;
    // On failure the root is cleared, so isDocumentWithRoot never matches part of a broken
    // document.
    if (! view.wellFormed)
        view.root.clear();
    return view;
}
} // namespace

void initialiseProcess()
{
    // In memory where there is such a file system: every save ends in fsync.
    std::string pattern = std::filesystem::is_directory ("/dev/shm") ? "/dev/shm/ostrilon-fuzz-home-XXXXXX"
                                                                       : "/tmp/ostrilon-fuzz-home-XXXXXX";
    // mkdtemp fills in the XXXXXX of the writable string in place.
    const char* home = mkdtemp (pattern.data());
    if (home == nullptr)
        fail ("no temporary HOME");
    homeFolder = home;
    std::atexit (removeHome);

    setenv ("HOME", home, 1);
    // Unsetting XDG_CONFIG_HOME as well keeps the user application data folder inside the
    // temporary HOME.
    unsetenv ("XDG_CONFIG_HOME");
    setenv ("OSTRILON_UPDATE_BASE_URL", "http://127.0.0.1:1", 1); // the first daily check asks nobody
    // A no_proxy of "*" keeps requests from going through any proxy.
    setenv ("no_proxy", "*", 1);

    // Lives as long as the process: the processors need the message manager.
    new juce::ScopedJuceInitialiser_GUI();
}

juce::File dataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Wendlowe").getChildFile ("Ostrilon");
}

juce::File scratchFolder()
{
    const auto folder = juce::File (homeFolder).getChildFile ("scratch");
    // Deleting and recreating the folder on each call means every input starts with no files left
    // from the one before.
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

OstrilonAudioProcessor& sharedProcessor()
{
    // The same processor serves every input, so state carries over from one input to the next. The
    // local static is created once, on first use.
    static auto* processor = new OstrilonAudioProcessor(); // never destroyed: the process ends with it
    return *processor;
}

void fail (const std::string& what)
{
    // abort does not flush stdio, so the message is flushed by hand first.
    std::fprintf (stderr, "\n==== fuzz check failed: %s\n", what.c_str());
    std::fflush (stderr);
    std::abort();
}

void writeFile (const juce::File& file, const uint8_t* data, size_t size)
{
    // FileOutputStream appends to an existing file, so the old file is deleted first to leave
    // exactly the input.
    file.deleteFile();
    juce::FileOutputStream out (file);
    check (out.openedOk() && out.write (data, size), "the input could not be written to a file");
}

std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    // A missing or unreadable file reads as an empty string, the same as an empty file.
    if (! file.loadFileAsData (block))
        return {};
    return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

juce::File inputFile (const char* name, const uint8_t* data, size_t size)
{
    const auto file = scratchFolder().getChildFile (name);
    writeFile (file, data, size);
    return file;
}

Snapshot::Snapshot (OstrilonAudioProcessor& processor)
    : program (processor.getCurrentProgram()),
      editBuffer (reinterpret_cast<const char*> (&processor.editBuffer), sizeof (processor.editBuffer)),
      bankHash (std::hash<std::string_view>() (std::string_view (reinterpret_cast<const char*> (processor.programs), sizeof (processor.programs)))),
      name (OstrilonAudioProcessor::readProgramName (processor.editBuffer.name).toStdString())
{
    for (int i = 0; i < Ostrilonparam::NumParams; ++i)
        values[(size_t) i] = processor.params[(size_t) i]->getValue();
}

bool Snapshot::operator== (const Snapshot& other) const
{
    return values == other.values && program == other.program && editBuffer == other.editBuffer && bankHash == other.bankHash
           && name == other.name;
}

bool checkRecordFileLoad (OstrilonAudioProcessor& processor, const Snapshot& before, bool loaded, const uint8_t* data, size_t size,
                          size_t fileSize, const std::string& kind)
{
    // Because && short-circuits, the four magic bytes are read only when size equals fileSize.
    const bool valid = size == fileSize && std::memcmp (data, "LTOP", 4) == 0;
    if (loaded != valid)
        fail ("a " + kind + " was taken exactly when it has the size and the magic");
    // Only a refused load must leave the processor unchanged. A taken one is checked by the
    // caller.
    if (! loaded && ! (Snapshot (processor) == before))
        fail ("a refused " + kind + " changed the processor");
    return loaded;
}

std::array<int, Ostrilonparam::NumParams> integerValues (OstrilonAudioProcessor& processor)
{
    std::array<int, Ostrilonparam::NumParams> result {};
    for (int i = 0; i < Ostrilonparam::NumParams; ++i)
        Ostrilonparam::toInteger (processor.params[(size_t) i]->getValue(), Ostrilonparam::FxParams[i].maxValue, result[(size_t) i]);
    return result;
}

std::string stateOf (OstrilonAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

void checkStateRestoresToItself (OstrilonAudioProcessor& processor)
{
    const auto values = integerValues (processor);
    const auto state = stateOf (processor);
    // The state is written, restored and written again. The parameter values and the bytes must
    // both come back unchanged.
    processor.setStateInformation (state.data(), static_cast<int> (state.size()));
    check (integerValues (processor) == values, "restoring the written state changed the parameter values");
    check (stateOf (processor) == state, "the restored state does not write back the state it came from");
}

bool isWellFormed (const char* text, size_t size)
{
    return readWithExpat (text, size).wellFormed;
}

bool isDocumentWithRoot (const char* text, size_t size, const char* tag)
{
    const auto view = readWithExpat (text, size);
    // The root tag is compared ignoring case.
    return view.wellFormed && juce::String (view.root).equalsIgnoreCase (tag);
}

bool startsWithUtf16Mark (const uint8_t* data, size_t size)
{
    // Either byte order of the UTF-16 mark counts. Inputs shorter than two bytes never match.
    return size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));
}
} // namespace fuzzsupport
