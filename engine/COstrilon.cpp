/*
 * Builds the spring and digital models for one sample rate and routes integer parameter values to
 * them. Indices 0..8 go to the spring, 9..17 to the digital reverb, 18 sets the dry level and 19
 * the routing. ApplyPendingChanges and Clear forward to both models, spring first.
 */
#include "COstrilon.h"

CSharedEnvelopeFollower efDry;
Relaxed<float> envDry{0.0f};

COstrilon::COstrilon(float sampleRate)
{
    routing = SpringToDigital;
    dryLevel = 1.0f;
    spring = std::make_unique<CType4>(sampleRate);
    digital = std::make_unique<CStudioReverb>(sampleRate);
    efDry.Init(engine_detail::SanitizeSampleRate(sampleRate), 0.0f, 500.0f);
    envDry = 0.0f;
}

COstrilon::~COstrilon() = default;

void COstrilon::SetParameter(int index, int value) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    // For example, value 64 gives v ≈ 0.504. Each model receives the unchanged index, so the
    // digital reverb sees 9..17.
    const float v = static_cast<float>(value) / 127.0f;
    if (index <= 8)
        spring->SetParameter(index, v);
    else if (index <= 17)
        digital->SetParameter(index, v);
    else if (index == 18)
        dryLevel = v;  // the audio callback smooths towards it
    else if (value >= SpringToDigital && value <= DigitalToSpring)
        routing = value;  // Routing takes the raw value
}

void COstrilon::ApplyPendingChanges() noexcept
{
    spring->ApplyPendingChanges();
    digital->ApplyPendingChanges();
}

void COstrilon::Clear() noexcept
{
    spring->Clear();
    digital->Clear();
}
