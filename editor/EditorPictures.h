#pragma once
// The window's pictures, embedded in the module (drawn by tools/ during the
// build) and fetched through JUCE's image cache, which knows them by the
// address of their data: controls that share a strip share one decoded image.
// A picture that cannot be decoded comes back as a null image.
//
// Threads: message thread only.

#include <juce_graphics/juce_graphics.h>

class EditorPictures
{
public:
    enum Role : int
    {
        BackgroundImage = 0,  // 800 x 430, the whole panel
        SmallKnobStrip,       // 97 frames of 70 x 70
        BigKnobStrip,         // 97 frames of 100 x 100
        RoutingLedStrip,      // 3 frames of 29 x 100
        RoutingButtonStrip,   // 2 frames of 37 x 100
        HitMePadStrip,        // 3 frames of 260 x 130
        PrevButtonStrip,      // 2 frames of 60 x 20 each
        NextButtonStrip,
        WriteButtonStrip,
        FileButtonStrip,
        NumRoles
    };

    static juce::Image get (Role role);

#if OSTRILON_TEST_SEAMS
    // Tests: while alive, the picture of one role is decoded from other
    // bytes (for example bytes that are no picture at all).
    class ScopedReplacement
    {
    public:
        ScopedReplacement (Role role, const void* data, int size);
        ~ScopedReplacement();
        ScopedReplacement (const ScopedReplacement&) = delete;
        ScopedReplacement& operator= (const ScopedReplacement&) = delete;

    private:
        Role replacedRole;
        const void* previousData;
        int previousSize;
    };
#endif
};
