/*
 * Builds the factory bank's program records. A constant table holds the name and integer parameter
 * values of the first sixteen slots, and record(slot) turns any slot into a full program record.
 * Each call starts from GenerateInitProgram and stamps the factory version code. For a named slot
 * it then overwrites the name, its copy and each parameter's integer and normalised value. No
 * state is kept between calls.
 */
#include "FactoryBank.h"

#include <cstring>

using namespace Ostrilonparam;

namespace FactoryBank
{
// clang-format off
const NamedProgram namedPrograms[numNamedPrograms] = {
    //                         Spr_                                      Dig_                                     Dry  Rou-
    //                         LoP  HiP  Dcy  Dmp  Tns  Tbr  Dsp  StW  Lvl  LSh  HSh  Dcy  Dmp  PDl  ERf  Dif  Rsz  Lvl  Inp  ting
    { "This is Ostrilon",   {  64,  64,  64,  64,  64,  64,  64,   0,  32, 100,  20,  64,  64,  64,  64,  64,  64,  32, 127,  1 } },
    { "Medium Hall",        {  64,  64,  64,  64,  64,  64,  64,   0,   0, 127,  19,  41,  87,  75,  40,  27,  53,  38, 127,  1 } },
    { "Large Hall",         {  64,  64,  64,  64,  64,  64,  64,   0,   0,  76,  26,  17,  45,  90,  43, 104,  97,  38, 127,  1 } },
    { "Plate",              {  64,  64,  64,  64,  64,  64,  64,   0,   0, 127,  33,   0,   0,   0,   0, 127,  85,  51, 127,  1 } },
    { "Live Arena",         {  64,  64,  64,  64,  64,  64,  64,   0,   0,  64,   0,   0,  45,  97,   0, 127,   0,  57, 127,  1 } },
    { "Tunnel",             {  64,  64,  64,  64,  64,  64,  64,   0,   0, 127,  18, 102, 119,   0,   0,  63,  64,  57, 127,  1 } },
    { "Delay Chaos",        {  64,  64,  64,  64,  64,  64,  64,   0,   0, 127,   0, 127,   0,   0, 127,   0, 127,  57, 127,  1 } },
    { "Gated Delay",        {  64,  64,  64,  64,  64,  64,  64,   0,   0,  14,   0,   0,   0, 127, 127,  13,   0,  64, 127,  1 } },
    { "Small Drum Room",    {  64,  64,  64,  64,  64,  64,  64,   0,   0,  24,  23,   0,  64,   0, 127,  64,   0,  41, 127,  1 } },
    { "Boingy Springs",     { 127,  51,  37,  32,  49,  64,  92,   0,  32, 100,  20,  64,  64,  64,  64,  64,  64,   0, 127,  1 } },
    { "High Tension",       { 127, 127,   0,   0, 118,   0,   0,   0, 102, 100,  20,  64,  64,  64,  64,  64,  64,   0, 127,  1 } },
    { "Warning: FEEDBACK!", {  64,  64, 116,  64,  32,  64, 104,   5,  13, 100,  20,  64,  64,  64,  64,  64,  64,   0, 127,  1 } },
    { "Large Wires",        { 127,   0,   0,   0,   0,   0, 127,   0,  32, 100,  20,  64,  64,  64,  64,  64,  64,   0, 127,  1 } },
    { "Vintage Ambient",    { 127, 127,   0, 127,  38, 127,   0, 127,  42, 100,  20,  64,  64,  64,  64,  64,  64,   0, 127,  1 } },
    { "Spring Array",       {   0,   0,   0, 127,  77,   0,   0,  16,  39, 100,  20,  64,  64,  64,  64,  64,  64,   0, 127,  1 } },
    { "Stereo Type4",       { 127, 127,  35, 106,  55,  32,  98,  43,  32, 100,  20,  64,  64,  64,  64,  64,  64,   0, 127,  1 } },
};
// clang-format on

OstrilonAudioProcessor::PnxProgramStruct record (int slot)
{
    // Every slot starts as its init program; the named ones then take their
    // own name and values, whose float beside them is the normalised value.
    auto program = OstrilonAudioProcessor::GenerateInitProgram (slot);
    // Every record, named or not, carries factoryVersion in place of whatever the init program
    // set.
    program.version = factoryVersion;

    // Slots outside 0..numNamedPrograms-1, negative ones included, come back as the init program
    // with only the version replaced.
    if (slot >= 0 && slot < numNamedPrograms)
    {
        const auto& named = namedPrograms[slot];
        OstrilonAudioProcessor::writeProgramName (program.name, named.name);
        // nameCopy is copied from the name already cut and zero-filled, so both fields hold the
        // same 128 bytes.
        std::memcpy (program.nameCopy, program.name, sizeof (program.name));

        // Table columns follow ParamIndex, so values[i] belongs to FxParams[i]; entries past
        // NumParams keep what the init program gave them.
        for (int i = 0; i < NumParams; ++i)
        {
            program.params[i].valueMidi = named.values[i];
            // For example, 64 with maxValue 127 gives 64/127 ≈ 0.504, and Routing's 1 with
            // maxValue 2 gives 0.5.
            program.params[i].valueFloat = toNormalised (named.values[i], FxParams[i].maxValue);
        }
    }
    return program;
}
} // namespace FactoryBank
