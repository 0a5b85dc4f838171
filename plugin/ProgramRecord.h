#pragma once
// Helpers for the program record: its constants, layout checks, and entry
// lookups that work on raw bytes. Every function here runs on any thread and
// never allocates.

#include "PluginProcessor.h"

#include <cstddef>
#include <limits>

namespace ProgramRecord
{
using Record = OstrilonAudioProcessor::PnxProgramStruct;
using Entry = OstrilonAudioProcessor::ProgramParamEntry;

inline constexpr int numEntries = 256;
inline constexpr char magic[4] = { 'L', 'T', 'O', 'P' }; // the plug-in code POTL as a little-endian integer
inline constexpr uint32_t currentVersion = 0x00010002;   // 1.0.2
inline constexpr char category[] = "Fx|Reverb|Stereo";

// The record is copied to and from files byte for byte.
static_assert (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are stored in little-endian order");
static_assert (std::numeric_limits<float>::is_iec559, "valueFloat is an IEEE 754 single");
static_assert (sizeof (Entry) == 24);
static_assert (offsetof (Entry, id) == 0);
static_assert (offsetof (Entry, valueMidi) == 16);
static_assert (offsetof (Entry, valueFloat) == 20);
static_assert (sizeof (Record) == OstrilonAudioProcessor::programBytes);
static_assert (sizeof (Record) == 6696);
static_assert (offsetof (Record, magic) == 0);
static_assert (offsetof (Record, version) == 4);
static_assert (offsetof (Record, name) == 8);
static_assert (offsetof (Record, nameCopy) == 136);
static_assert (offsetof (Record, category) == 264);
static_assert (offsetof (Record, params) == 296);
static_assert (offsetof (Record, reserved) == 6440);
static_assert (sizeof (Record::params) / sizeof (Entry) == numEntries);
static_assert (sizeof (Record[OstrilonAudioProcessor::numPrograms]) == OstrilonAudioProcessor::bankBytes);
static_assert (OstrilonAudioProcessor::bankBytes == 857088);

bool hasMagic (const Record& record) noexcept;

// The parameter an entry names: its id, read as text of at most 16 bytes,
// equal to a table ID exactly. -1 for an empty or unknown id.
int findParameter (const Entry& entry) noexcept;

// Entry for parameter index: its table ID (zero-filled) and the two values.
void setEntry (Entry& entry, int parameterIndex, int32_t valueMidi, float valueFloat) noexcept;

// True when an entry among 20..255 names a parameter.
bool namesParametersBeyondTable (const Record& record) noexcept;

// True when every entry i of 0..19 is empty or names parameter i, and no
// later entry names a parameter.
bool isInTableOrder (const Record& record) noexcept;

// Rewrites the entries so that entry i holds parameter i with the value a
// recall of the record takes for it (the last entry naming it); parameters
// no entry names stay empty and every other entry becomes zero. A recall of
// the record gives the same values before and after.
void putEntriesInTableOrder (Record& record) noexcept;
} // namespace ProgramRecord
