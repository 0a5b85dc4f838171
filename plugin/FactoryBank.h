#pragma once
// The factory bank: 16 named programs followed by init programs, built from
// the table in FactoryBank.cpp. Constant; any thread.

#include "PluginProcessor.h"

namespace FactoryBank
{
// Version code of every factory record (1.0.0).
inline constexpr uint32_t factoryVersion = 0x00010000;

inline constexpr int numNamedPrograms = 16;

struct NamedProgram
{
    const char* name;
    int32_t values[Ostrilonparam::NumParams]; // integer values in ParamIndex order
};

extern const NamedProgram namedPrograms[numNamedPrograms];

// The factory record of bank slot 0..127.
OstrilonAudioProcessor::PnxProgramStruct record (int slot);
} // namespace FactoryBank
