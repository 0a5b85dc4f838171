#pragma once
// The parameter table: the single source of each parameter's ID, display name,
// integer range, default and initial MIDI controller. Constant; read from any thread.

#include <cstdint>

namespace Ostrilonparam
{

struct FxParamStruct
{
    char group[16];        // "spring_rev", "digital_rev" or "Common_opt"
    char id[16];           // identifies the parameter in programs, state and MIDI maps
    char name[128];        // display name
    int32_t maxValue;      // integer range is 0..maxValue
    int32_t defaultValue;  // default integer value
    int32_t defaultCC;     // controller given to the parameter's MIDI map entry; -1 = none
    int32_t spare;
};

enum ParamIndex : int
{
    Spr_LoP = 0,
    Spr_HiP,
    Spr_Dcy,
    Spr_Dmp,
    Spr_Tns,
    Spr_Tbr,
    Spr_Dsp,
    Spr_StW,
    Spr_Lvl,
    Dig_LSh,
    Dig_HSh,
    Dig_Dcy,
    Dig_Dmp,
    Dig_PDl,
    Dig_ERf,
    Dig_Dif,
    Dig_Rsz,
    Dig_Lvl,
    Dry_Inp,
    Routing,
    NumParams
};

inline constexpr FxParamStruct FxParams[NumParams] = {
    { "spring_rev",  "Spr_LoP", "Spring Low Pass",           127,  64, -1, 1 },
    { "spring_rev",  "Spr_HiP", "Spring High Pass",          127,  64, -1, 1 },
    { "spring_rev",  "Spr_Dcy", "Spring Decay",              127,  64, -1, 1 },
    { "spring_rev",  "Spr_Dmp", "Spring Damping",            127,  64, -1, 1 },
    { "spring_rev",  "Spr_Tns", "Spring Tension",            127,  64, -1, 1 },
    { "spring_rev",  "Spr_Tbr", "Spring Timbre",             127,  64, -1, 1 },
    { "spring_rev",  "Spr_Dsp", "Spring Dispersion",         127,  64, -1, 1 },
    { "spring_rev",  "Spr_StW", "Spring Stereo Width",       127,   0, -1, 1 },
    { "spring_rev",  "Spr_Lvl", "Spring Reverb Level",       127,  32, -1, 1 },
    { "digital_rev", "Dig_LSh", "Digital Low Shelf",         127, 100, -1, 1 },
    { "digital_rev", "Dig_HSh", "Digital High Shelf",        127,  20, -1, 1 },
    { "digital_rev", "Dig_Dcy", "Digital Decay",             127,  64, -1, 1 },
    { "digital_rev", "Dig_Dmp", "Digital Damping",           127,  64, -1, 1 },
    { "digital_rev", "Dig_PDl", "Digital Pre-Delay",         127,  64, -1, 1 },
    { "digital_rev", "Dig_ERf", "Digital Early Reflections", 127,  64, -1, 1 },
    { "digital_rev", "Dig_Dif", "Digital Diffusion",         127,  64, -1, 1 },
    { "digital_rev", "Dig_Rsz", "Digital Room Size",         127,  64, -1, 1 },
    { "digital_rev", "Dig_Lvl", "Digital Reverb Level",      127,  32, -1, 1 },
    { "Common_opt",  "Dry_Inp", "Dry Input Level",           127, 127, -1, 1 },
    { "Common_opt",  "Routing", "Effect Routing",              2,   1, -1, 1 },
};

// Integer value k (0..maxValue) as the normalised value the host sees.
inline float toNormalised (int k, int maxValue) noexcept
{
    return static_cast<float> (k) / static_cast<float> (maxValue);
}

// Normalised value as the integer the engine takes: the single-precision
// product truncated toward zero. Returns false when the product is not a
// number or lies outside what an int holds.
inline bool toInteger (float normalised, int maxValue, int& result) noexcept
{
    const float product = static_cast<float> (maxValue) * normalised;
    if (! (product > -2147483648.0f && product < 2147483648.0f))
        return false;
    result = static_cast<int> (product);
    return true;
}

} // namespace Ostrilonparam
