// Golden renders: short renders of each model and of the three routings,
// compared with stored sample values (within a small tolerance, so a
// different libm's tanhf/expf/sinf would still pass) and with stored
// checksums of every output bit (exact: same compiler flags, same libm).
//
// Regenerate after an intended change of the sound with
//     tests/engine/regenerate_golden.sh <build dir>
// which runs these tests with OSTRILON_PRINT_GOLDEN=1 and rewrites
// GoldenData.inc from the lines they print. Review the diff before committing.

#include "COstrilon.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace enginetest;

namespace
{
constexpr size_t kLength = 8192;
constexpr size_t kProbes[] = {1, 100, 500, 1000, 2000, 3000, 4500, 6000, 7000, 8191};
constexpr size_t kNumProbes = sizeof(kProbes) / sizeof(kProbes[0]);

struct Golden
{
    const char* name;
    uint64_t checksum;
    float left[kNumProbes];
    float right[kNumProbes];
};

const Golden kGolden[] = {
#include "GoldenData.inc"
};

// Input of every render: 0.25 s of noise burst (seed 2024) then silence;
// parameters at the table defaults; the spring kicked at velocity 100.
StereoBuffer RenderCase(const std::string& name)
{
    const float rate = name.find("48000") != std::string::npos ? 48000.0f : 44100.0f;
    COstrilon engine(rate);
    SetDefaults(engine);
    engine.spring->Kick(100.0f / 127.0f);
    engine.ApplyPendingChanges();
    StereoBuffer b = Burst(kLength, 2048, 2024);

    if (name.rfind("spring", 0) == 0)
    {
        Render(*engine.spring, b);
        return b;
    }
    if (name.rfind("digital", 0) == 0)
    {
        Render(*engine.digital, b);
        return b;
    }
    int mode = Parallel;
    if (name.rfind("springToDigital", 0) == 0)
        mode = SpringToDigital;
    else if (name.rfind("digitalToSpring", 0) == 0)
        mode = DigitalToSpring;
    engine.SetParameter(19, mode);
    return RenderWet(engine, b);
}

const char* const kCases[] = {
    "spring_44100",          "spring_48000",          "digital_44100",         "digital_48000",
    "springToDigital_44100", "parallel_44100",        "digitalToSpring_44100", "springToDigital_48000",
    "parallel_48000",        "digitalToSpring_48000",
};

bool Printing()
{
    const char* p = std::getenv("OSTRILON_PRINT_GOLDEN");
    return p != nullptr && std::strcmp(p, "1") == 0;
}

void PrintEntry(const std::string& name, const StereoBuffer& b)
{
    std::printf("GOLDEN {\"%s\", 0x%016" PRIx64 "ull,\n", name.c_str(), Checksum(b));
    for (int channel = 0; channel < 2; ++channel)
    {
        std::printf("GOLDEN  {");
        for (size_t k = 0; k < kNumProbes; ++k)
            std::printf("%s%a", k ? ", " : "", static_cast<double>(channel == 0 ? b.left[kProbes[k]] : b.right[kProbes[k]]));
        std::printf("}%s\n", channel == 0 ? "," : "},");
    }
}

const Golden* Find(const std::string& name)
{
    for (const Golden& g : kGolden)
        if (name == g.name)
            return &g;
    return nullptr;
}
}  // namespace

TEST(Golden, SampleValuesMatchTheStoredRenders)
{
    for (const char* name : kCases)
    {
        const StereoBuffer b = RenderCase(name);
        if (Printing())
        {
            PrintEntry(name, b);
            continue;
        }
        const Golden* g = Find(name);
        ASSERT_NE(g, nullptr) << name << " has no stored render; run regenerate_golden.sh";
        EXPECT_TRUE(AllFinite(b)) << name;
        for (size_t k = 0; k < kNumProbes; ++k)
        {
            const size_t i = kProbes[k];
            EXPECT_NEAR(b.left[i], g->left[k], 1e-5f + 1e-4f * std::fabs(g->left[k])) << name << " left " << i;
            EXPECT_NEAR(b.right[i], g->right[k], 1e-5f + 1e-4f * std::fabs(g->right[k])) << name << " right " << i;
        }
    }
}

TEST(Golden, RendersAreBitIdenticalToTheStoredChecksums)
{
    if (Printing())
        GTEST_SKIP() << "printing";
    for (const char* name : kCases)
    {
        const Golden* g = Find(name);
        ASSERT_NE(g, nullptr) << name;
        EXPECT_EQ(Checksum(RenderCase(name)), g->checksum) << name;
    }
}

TEST(Golden, RendersAreRepeatable)
{
    for (const char* name : {"parallel_44100", "digitalToSpring_48000"})
        EXPECT_EQ(Checksum(RenderCase(name)), Checksum(RenderCase(name))) << name;
}
