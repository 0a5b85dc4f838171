// COstrilon.h - the reverb engine as the plug-in processor sees it.
//
// Owns one spring model and one digital reverb built for one engine rate
// (44100 or 48000 Hz), holds the routing and the dry level, and maps the
// twenty integer parameter values onto the models. It does no per-sample
// work: the audio callback runs the two models in the order `routing` names,
// mixes the dry signal in and clips.
//
// Threads:
//  - Construction / destruction: host thread, while no other thread uses the
//    engine. Construction resets the shared dry envelope (efDry, envDry).
//  - SetParameter: any thread (audio thread for automation and MIDI
//    controllers, message thread for the editor), also while the models
//    process. Most changes are single relaxed stores. Spring tension (4),
//    pre-delay (13) and room size (16) touch delay buffers and are only
//    recorded; they take effect at the next ApplyPendingChanges or Clear.
//  - ApplyPendingChanges: audio thread, once per block after the block's
//    parameter changes and MIDI (note kicks included) have been handled and
//    before its first sample. Cheap when nothing is pending; never
//    allocates, locks or waits.
//  - Clear: the flush (spring, then digital); only while no model processes.
//  - spring->Process, digital->Process: audio thread.
//  - spring->Kick: any thread; the kick starts at ApplyPendingChanges.
//  - routing, dryLevel: written by SetParameter, read by the audio callback.
//  - spring->meterLevel, digital->meterLevel, envDry: written on the audio
//    thread, read by the editor's timer.

#pragma once

#include "BuildingBlocks.h"
#include "CStudioReverb.h"
#include "CType4.h"
#include "Relaxed.h"

#include <memory>

// Values of COstrilon::routing and of the Routing parameter.
enum RoutingMode : int
{
    SpringToDigital = 0,  // spring, then digital on the same pair; wet = digital's output
    Parallel = 1,         // each model on its own copy of the input; wet = the sum
    DigitalToSpring = 2   // digital, then spring on the same pair; wet = spring's output
};

class COstrilon
{
public:
    static constexpr int kNumParameters = 20;

    // sampleRate is 44100 or 48000; every length and coefficient of both
    // models derives from it. Also resets efDry and envDry.
    explicit COstrilon(float sampleRate);
    ~COstrilon();

    COstrilon(const COstrilon&) = delete;
    COstrilon& operator=(const COstrilon&) = delete;

    // index 0..19 in parameter order, value the parameter's integer value
    // (0..127; 0..2 for Routing). An index outside 0..19 does nothing; a
    // Routing value other than 0, 1, 2 leaves routing unchanged. Values are
    // not clamped, but no value can make the engine read or write outside its
    // buffers.
    void SetParameter(int index, int value) noexcept;

    // Audio thread, start of each block: carries out recorded tension,
    // pre-delay and room-size changes and note kicks.
    void ApplyPendingChanges() noexcept;

    // The flush: spring->Clear(), then digital->Clear(). Not while the models
    // process.
    void Clear() noexcept;

    std::unique_ptr<CType4> spring;
    std::unique_ptr<CStudioReverb> digital;
    Relaxed<int> routing{SpringToDigital};  // a RoutingMode value; written by SetParameter, read by the callback
    Relaxed<float> dryLevel{1.0f};          // 0..1; written by SetParameter, read by the callback
};

// Envelope of the dry input, shared by every engine and plug-in instance in
// the process. Stepped by the audio callbacks of all instances (possibly on
// different threads), reset by every COstrilon constructor, read by the
// editors' timers. Every field is a relaxed atomic: concurrent steps may
// overwrite each other's result, which only affects a meter.
extern CSharedEnvelopeFollower efDry;
extern Relaxed<float> envDry;  // efDry's envelope after its last step

// Audio thread, once per computed sample: steps efDry with the dry input
// (pass L + R; the follower takes the magnitude), stores the new envelope in
// envDry and returns it.
inline float StepDryEnvelope(float x) noexcept
{
    const float e = efDry.Process(x);
    envDry = e;
    return e;
}
