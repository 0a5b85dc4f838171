#pragma once
// What every fuzz target shares: the process set-up (a fresh HOME, JUCE, an
// update check that stays on the loopback address), the failure report, and
// the checks that compare the processor with what the input says.
//
// A target runs on one thread, which is also JUCE's message thread.

#include "PluginProcessor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzsupport
{
// Once per process, from LLVMFuzzerInitialize. The support library defines
// that entry (weakly) to do just this; a target that needs more defines its
// own, which takes its place, and calls this first.
void initialiseProcess();

// The data folder of every processor in this process.
juce::File dataFolder();

// A folder for the target's own files, emptied on each call.
juce::File scratchFolder();

// The processor a target keeps for the whole run.
OstrilonAudioProcessor& sharedProcessor();

// Ends the run with a report; libFuzzer keeps the input that led here.
[[noreturn]] void fail (const std::string& what);

inline void check (bool condition, const char* what)
{
    if (! condition)
        fail (what);
}

// The input as a file's bytes.
void writeFile (const juce::File& file, const uint8_t* data, size_t size);
std::string fileBytes (const juce::File& file);

// The input written to a file of this name in a fresh scratch folder; the
// target's other files go beside it.
juce::File inputFile (const char* name, const uint8_t* data, size_t size);

// Everything a refused input must leave as it was.
struct Snapshot
{
    explicit Snapshot (OstrilonAudioProcessor& processor);
    bool operator== (const Snapshot& other) const;

    std::array<float, Ostrilonparam::NumParams> values;
    int program;
    std::string editBuffer;
    size_t bankHash; // the bank is large: a copy per input would slow every target down
    std::string name;
};

// After the processor was asked to load a program or bank file of `kind`:
// it was taken exactly when the file has `fileSize` bytes and starts with the
// records' magic, and a refused file left the processor as it was `before`.
// Returns whether the file was taken.
bool checkRecordFileLoad (OstrilonAudioProcessor& processor, const Snapshot& before, bool loaded, const uint8_t* data, size_t size,
                          size_t fileSize, const std::string& kind);

// The integer values of the parameters.
std::array<int, Ostrilonparam::NumParams> integerValues (OstrilonAudioProcessor& processor);

// The host state, and the check that it restores to itself: restoring the
// state the processor writes gives the same values and writes the same state.
std::string stateOf (OstrilonAudioProcessor& processor);
void checkStateRestoresToItself (OstrilonAudioProcessor& processor);

// Well-formed as expat alone judges it (UTF-8, a byte-order mark allowed).
// The reader may refuse more, never less.
bool isWellFormed (const char* text, size_t size);

// Well-formed as expat judges it, with a root element of this tag (case
// ignored, as the readers compare it).
bool isDocumentWithRoot (const char* text, size_t size, const char* tag);

// Starts with a UTF-16 byte-order mark (either order).
bool startsWithUtf16Mark (const uint8_t* data, size_t size);
} // namespace fuzzsupport
