#pragma once
// Where the editor's 20 parameter sliders stand, in the order they are
// built: the spring row, the digital row, the level row (spring level,
// digital level, dry input) and the routing lamps. Each slider is one frame
// of its strip in size. Also where its three level meters stand.

#include "EditorPictures.h"
#include "ParamTable.h"

struct KnobPlacement
{
    int paramIndex;              // row of Ostrilonparam::FxParams
    EditorPictures::Role strip;  // SmallKnobStrip, BigKnobStrip or RoutingLedStrip
    int numFrames;               // frames in the strip
    int x, y;                    // top-left corner in the editor
    bool enabled;                // whether the slider takes input
};

inline constexpr int NumEditorKnobs = 20;

inline constexpr KnobPlacement EditorKnobLayout[NumEditorKnobs] = {
    { Ostrilonparam::Spr_LoP, EditorPictures::SmallKnobStrip,  97,  55,  85, true },
    { Ostrilonparam::Spr_HiP, EditorPictures::SmallKnobStrip,  97, 135,  85, true },
    { Ostrilonparam::Spr_Dcy, EditorPictures::BigKnobStrip,    97, 228,  70, true },
    { Ostrilonparam::Spr_Dmp, EditorPictures::SmallKnobStrip,  97, 339,  85, true },
    { Ostrilonparam::Spr_Tns, EditorPictures::SmallKnobStrip,  97, 436,  85, true },
    { Ostrilonparam::Spr_Tbr, EditorPictures::SmallKnobStrip,  97, 516,  85, true },
    { Ostrilonparam::Spr_Dsp, EditorPictures::SmallKnobStrip,  97, 596,  85, true },
    { Ostrilonparam::Spr_StW, EditorPictures::SmallKnobStrip,  97, 676,  85, true },
    { Ostrilonparam::Dig_LSh, EditorPictures::SmallKnobStrip,  97,  55, 197, true },
    { Ostrilonparam::Dig_HSh, EditorPictures::SmallKnobStrip,  97, 135, 197, true },
    { Ostrilonparam::Dig_Dcy, EditorPictures::BigKnobStrip,    97, 228, 182, true },
    { Ostrilonparam::Dig_Dmp, EditorPictures::SmallKnobStrip,  97, 339, 197, true },
    { Ostrilonparam::Dig_PDl, EditorPictures::SmallKnobStrip,  97, 436, 197, true },
    { Ostrilonparam::Dig_ERf, EditorPictures::SmallKnobStrip,  97, 516, 197, true },
    { Ostrilonparam::Dig_Dif, EditorPictures::SmallKnobStrip,  97, 596, 197, true },
    { Ostrilonparam::Dig_Rsz, EditorPictures::SmallKnobStrip,  97, 676, 197, true },
    { Ostrilonparam::Spr_Lvl, EditorPictures::SmallKnobStrip,  97,  55, 314, true },
    { Ostrilonparam::Dig_Lvl, EditorPictures::SmallKnobStrip,  97, 135, 314, true },
    { Ostrilonparam::Dry_Inp, EditorPictures::SmallKnobStrip,  97, 243, 314, true },
    { Ostrilonparam::Routing, EditorPictures::RoutingLedStrip,  3, 408, 313, false },
};

struct MeterPlacement
{
    int levelParamIndex;  // the level knob of the signal the meter shows
    int x, y, width, height;
};

inline constexpr int NumEditorMeters = 3;

// Spring output, digital output, dry input.
inline constexpr MeterPlacement EditorMeterLayout[NumEditorMeters] = {
    { Ostrilonparam::Spr_Lvl,  36, 315, 18, 96 },
    { Ostrilonparam::Dig_Lvl, 206, 315, 18, 96 },
    { Ostrilonparam::Dry_Inp, 316, 315, 18, 96 },
};
