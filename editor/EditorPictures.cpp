/*
 * Finds the embedded bytes for each picture role and decodes them through JUCE's image cache; a
 * role with no bytes yields a null image. With test seams on, dataFor first checks a per-role
 * replacement table. ScopedReplacement fills that table and restores it, so tests can feed other
 * bytes to get.
 */
#include "EditorPictures.h"

#include "OstrilonArtwork.h"

namespace
{
struct PictureData
{
    const void* data;
    int size;
};

// NumRoles, and any value that no case names, yield no data, which get turns into a null image.
PictureData embedded (EditorPictures::Role role)
{
    using namespace OstrilonArtwork;
    switch (role)
    {
        case EditorPictures::BackgroundImage:    return { BackgroundImage_png, BackgroundImage_pngSize };
        case EditorPictures::SmallKnobStrip:     return { SmallKnobStrip_png, SmallKnobStrip_pngSize };
        case EditorPictures::BigKnobStrip:       return { BigKnobStrip_png, BigKnobStrip_pngSize };
        case EditorPictures::RoutingLedStrip:    return { RoutingLedStrip_png, RoutingLedStrip_pngSize };
        case EditorPictures::RoutingButtonStrip: return { RoutingButtonStrip_png, RoutingButtonStrip_pngSize };
        case EditorPictures::HitMePadStrip:      return { HitMePadStrip_png, HitMePadStrip_pngSize };
        case EditorPictures::PrevButtonStrip:    return { PrevButtonStrip_png, PrevButtonStrip_pngSize };
        case EditorPictures::NextButtonStrip:    return { NextButtonStrip_png, NextButtonStrip_pngSize };
        case EditorPictures::WriteButtonStrip:   return { WriteButtonStrip_png, WriteButtonStrip_pngSize };
        case EditorPictures::FileButtonStrip:    return { FileButtonStrip_png, FileButtonStrip_pngSize };
        case EditorPictures::NumRoles:           break;
    }
    return { nullptr, 0 };
}

#if OSTRILON_TEST_SEAMS
// The table is zero-initialised, so no role is replaced until a ScopedReplacement sets one.
PictureData replacements[EditorPictures::NumRoles] {}; // message thread only
#endif

PictureData dataFor (EditorPictures::Role role)
{
#if OSTRILON_TEST_SEAMS
    if (role >= 0 && role < EditorPictures::NumRoles && replacements[role].data != nullptr)
        return replacements[role];
#endif
    return embedded (role);
}
} // namespace

juce::Image EditorPictures::get (Role role)
{
    const auto picture = dataFor (role);
    // Null or empty data returns a null image without touching the cache.
    if (picture.data == nullptr || picture.size <= 0)
        return {};
    return juce::ImageCache::getFromMemory (picture.data, picture.size);
}

#if OSTRILON_TEST_SEAMS
// The role's previous replacement is kept, so nested replacements of one role unwind in reverse
// order.
EditorPictures::ScopedReplacement::ScopedReplacement (Role role, const void* data, int size)
    : replacedRole (role), previousData (replacements[role].data), previousSize (replacements[role].size)
{
    replacements[role] = { data, size };
}

EditorPictures::ScopedReplacement::~ScopedReplacement()
{
    replacements[replacedRole] = { previousData, previousSize };
}
#endif
