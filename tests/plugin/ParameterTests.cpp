// The parameter table, the integer/normalised conversion, the push rule with
// its controller echo, and the processor's parameter lookups and readouts.

#include "TestHelpers.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace testing_support;
using namespace Ostrilonparam;

TEST (ParameterTable, RowsAreInIndexOrderWithTheirRanges)
{
    const char* ids[] = { "Spr_LoP", "Spr_HiP", "Spr_Dcy", "Spr_Dmp", "Spr_Tns", "Spr_Tbr", "Spr_Dsp",
                          "Spr_StW", "Spr_Lvl", "Dig_LSh", "Dig_HSh", "Dig_Dcy", "Dig_Dmp", "Dig_PDl",
                          "Dig_ERf", "Dig_Dif", "Dig_Rsz", "Dig_Lvl", "Dry_Inp", "Routing" };
    // Default integers in index order; Routing's default of 1 is the middle of its 0 to 2 range.
    const int defaults[] = { 64, 64, 64, 64, 64, 64, 64, 0, 32, 100, 20, 64, 64, 64, 64, 64, 64, 32, 127, 1 };
    for (int i = 0; i < NumParams; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_STREQ (FxParams[i].id, ids[i]);
        EXPECT_EQ (FxParams[i].defaultValue, defaults[i]);
        // Routing is the only parameter with a maximum of 2; every other parameter runs from 0 to
        // 127.
        EXPECT_EQ (FxParams[i].maxValue, i == Routing ? 2 : 127);
        EXPECT_EQ (FxParams[i].defaultCC, -1);
        EXPECT_EQ (FxParams[i].spare, 1);
    }
    EXPECT_STREQ (FxParams[Dig_ERf].name, "Digital Early Reflections");
    EXPECT_STREQ (FxParams[Routing].group, "Common_opt");
}

TEST (ParameterConversion, EveryIntegerRoundTrips)
{
    // Covers both ranges in the table, every integer step of each.
    for (int maxValue : { 127, 2 })
        for (int k = 0; k <= maxValue; ++k)
        {
            int back = -1;
            // toInteger reports success through its return value and writes the integer into back.
            ASSERT_TRUE (toInteger (toNormalised (k, maxValue), maxValue, back));
            EXPECT_EQ (back, k) << "max " << maxValue;
        }
}

TEST (ParameterConversion, NotANumberHasNoInteger)
{
    int result = 0;
    EXPECT_FALSE (toInteger (std::numeric_limits<float>::quiet_NaN(), 127, result));
    EXPECT_FALSE (toInteger (std::numeric_limits<float>::infinity(), 127, result));
    // A finite value, but far outside the int range, so it is refused like NaN and infinity.
    EXPECT_FALSE (toInteger (1.0e30f, 127, result));
}

using ParameterTest = ProcessorTest;

TEST_F (ParameterTest, DefaultsAfterConstructionFollowTheTable)
{
    for (int i = 0; i < NumParams; ++i)
    {
        auto* parameter = processor->params[(size_t) i];
        // The default is the table integer divided by the maximum; for example Routing is 1 / 2 =
        // 0.5 and Spr_StW is 0 / 127 = 0.
        EXPECT_EQ (parameter->getDefaultValue(), toNormalised (FxParams[i].defaultValue, FxParams[i].maxValue)) << i;
        EXPECT_EQ (parameter->getParameterIndex(), i);
    }
    EXPECT_EQ (processor->params[Spr_LoP]->getDefaultValue(), 64.0f / 127.0f);
    EXPECT_EQ (processor->params[Spr_StW]->getDefaultValue(), 0.0f);
    EXPECT_EQ (processor->params[Routing]->getDefaultValue(), 0.5f);
    EXPECT_EQ (processor->getParameters().size(), NumParams);
}

TEST_F (ParameterTest, EveryStepOfAFullRangeParameterPushesItsInteger)
{
    mapParameter (*processor, Spr_Dcy, 20);
    // Discards anything already queued, so the loop sees only the echoes produced by its own
    // changes.
    drainEchoes (*processor);
    for (int k = 0; k <= 127; ++k)
    {
        processor->params[Spr_Dcy]->setValue (static_cast<float> (k) / 127.0f);
        const auto echoes = drainEchoes (*processor);
        // Exactly one echo per step, carrying k itself, so float rounding in k / 127 never loses
        // or repeats a step.
        ASSERT_EQ (echoes.size(), 1u) << k;
        EXPECT_EQ (echoes[0].data2, k);
    }
}

TEST_F (ParameterTest, PushRuleTable)
{
    struct Case
    {
        int index;
        float value;
        int expectedPush; // -1 = nothing pushed or echoed
    };
    // Pushes are the value times the parameter's maximum, truncated, and accepted only in 0 to
    // 127: Routing 0.4999 gives 0.9998, which becomes 0; Routing 63.5 gives 127, which is pushed;
    // Routing 64 gives 128, which is not.
    const Case cases[] = {
        { Routing, 0.4999f, 0 },
        { Routing, 0.5f, 1 },
        { Routing, 1.0f, 2 },
        { Spr_LoP, 1.5f, -1 },      // 190: above the bound
        { Spr_LoP, -0.005f, 0 },    // -0.635 truncates to 0
        { Spr_LoP, -0.01f, -1 },    // -1.27 truncates to -1
        { Routing, 63.5f, 127 },    // the bound is 127 for the routing too
        { Routing, 64.0f, -1 },
        { Spr_LoP, std::numeric_limits<float>::quiet_NaN(), -1 },
        { Spr_LoP, std::numeric_limits<float>::infinity(), -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "index " << c.index << " value " << c.value);
        // Mapped on every case, so each value can produce an echo on controller 30.
        mapParameter (*processor, c.index, 30);
        drainEchoes (*processor);
        processor->params[(size_t) c.index]->setValue (c.value);

        const float stored = processor->params[(size_t) c.index]->getValue();
        // The stored value is kept exactly as given, even out of range; NaN is compared with isnan
        // because NaN never equals itself.
        EXPECT_TRUE (stored == c.value || (std::isnan (stored) && std::isnan (c.value)));

        const auto echoes = drainEchoes (*processor);
        if (c.expectedPush < 0)
            EXPECT_TRUE (echoes.empty());
        else
        {
            ASSERT_EQ (echoes.size(), 1u);
            EXPECT_EQ (echoes[0].data2, c.expectedPush);
        }
    }
}

TEST_F (ParameterTest, DryLevelReachesTheEngine)
{
    processor->params[Dry_Inp]->setValue (64.0f / 127.0f);
    // acquireEngine returns null while the engine is busy; every successful acquire here is paired
    // with releaseEngine.
    auto* engine = processor->acquireEngine();
    ASSERT_NE (engine, nullptr);
    EXPECT_FLOAT_EQ (engine->dryLevel, 64.0f / 127.0f);
    processor->releaseEngine();
}

TEST_F (ParameterTest, EchoBytesFollowChannelAndController)
{
    struct Case
    {
        int cc;
        int channel;
        uint8_t status;
        uint8_t data1;
    };
    // The status is 0xB0 plus the channel minus 1, clamped to 0 to 15, so channels 0 and 1 both
    // give 0xB0 and 20 gives 0xBF; the controller is cut to 7 bits, so 200 & 0x7F gives 72.
    const Case cases[] = {
        { 74, 0, 0xB0, 74 },
        { 74, 1, 0xB0, 74 },
        { 74, 2, 0xB1, 74 },
        { 74, 16, 0xBF, 74 },
        { 74, 20, 0xBF, 74 },
        { 74, -3, 0xB0, 74 },
        { 200, 0, 0xB0, 72 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "cc " << c.cc << " channel " << c.channel);
        mapParameter (*processor, Spr_Tns, c.cc, c.channel);
        drainEchoes (*processor);
        processor->params[Spr_Tns]->setValue (100.0f / 127.0f);
        const auto echoes = drainEchoes (*processor);
        ASSERT_EQ (echoes.size(), 1u);
        EXPECT_EQ (echoes[0].status, c.status);
        EXPECT_EQ (echoes[0].data1, c.data1);
        EXPECT_EQ (echoes[0].data2, 100);
    }
}

// An entry unassigned while its parameter changes sends either the mapped
// controller or nothing; never a controller it does not hold (an unassigned
// controller cut to 7 bits is 127, "poly mode on").
TEST_F (ParameterTest, UnassigningWhileTheParameterChangesNeverEchoesAnotherController)
{
    constexpr int mappedController = 20;
    mapParameter (*processor, Spr_Tns, mappedController, 3);
    drainEchoes (*processor);

    std::atomic<bool> stop { false };
    // Flips the slot between unassigned and mapped as fast as it can, racing the changer below.
    std::thread unassigner ([&] {
        while (! stop.load())
        {
            processor->midiMap[Spr_Tns].cc.store (-1);
            processor->midiMap[Spr_Tns].cc.store (mappedController);
        }
    });
    std::thread changer ([&] {
        for (int i = 0; ! stop.load(); ++i)
            processor->params[Spr_Tns]->setValue (static_cast<float> (i % 128) / 127.0f);
    });

    // The echo queue's one consumer, as the audio callback would be.
    int echoes = 0;
    // The first wrong echo ends the loop, so a failure is reported without waiting the full two
    // seconds.
    int wrong = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (2);
    while (std::chrono::steady_clock::now() < end && wrong == 0)
        for (const auto& echo : drainEchoes (*processor))
        {
            ++echoes;
            // Channel 3 gives status 0xB2, so any other status or controller counts as wrong.
            if (echo.status != 0xB2 || echo.data1 != mappedController)
                ++wrong;
        }
    // The threads run until stop is set, so it must be set before joining them.
    stop = true;
    unassigner.join();
    changer.join();

    // Requires that some echoes were seen; otherwise the zero wrong count would prove nothing.
    EXPECT_GT (echoes, 0);
    EXPECT_EQ (wrong, 0);
}

TEST_F (ParameterTest, UnmappedParametersAreNeverEchoed)
{
    // A fresh processor leaves every controller at -1, so no parameter is mapped.
    drainEchoes (*processor);
    for (int i = 0; i < NumParams; ++i)
        processor->params[(size_t) i]->setValue (1.0f);
    EXPECT_TRUE (drainEchoes (*processor).empty());
}

TEST_F (ParameterTest, HostFacingTexts)
{
    auto* erf = processor->params[Dig_ERf];
    // Asked for at most 8 characters, it still returns the full name.
    EXPECT_EQ (erf->getName (8), "Digital Early Reflections");
    EXPECT_EQ (erf->getLabel(), "");
    EXPECT_FLOAT_EQ (erf->getValueForText ("0.25"), 0.25f);
    // The text is parsed as a plain number and not clamped, so "3" gives 3.0 even though that is
    // outside 0 to 1.
    EXPECT_FLOAT_EQ (erf->getValueForText ("3"), 3.0f);
    EXPECT_TRUE (erf->isMetaParameter());
    EXPECT_TRUE (erf->isAutomatable());
    EXPECT_FALSE (erf->isDiscrete());
}

TEST_F (ParameterTest, IdLookupIsExact)
{
    // Matching is exact: case or a trailing space makes it fail, and a failed match returns -1.
    EXPECT_EQ (processor->getIntParamIdFromTextId ("Routing"), 19);
    EXPECT_EQ (processor->getIntParamIdFromTextId ("Spr_LoP"), 0);
    EXPECT_EQ (processor->getIntParamIdFromTextId ("Dig_Rsz"), 16);
    EXPECT_EQ (processor->getIntParamIdFromTextId ("spr_lop"), -1);
    EXPECT_EQ (processor->getIntParamIdFromTextId ("Spr_LoP "), -1);
    EXPECT_EQ (processor->getIntParamIdFromTextId (""), -1);
}

TEST_F (ParameterTest, ReadoutTable)
{
    struct Case
    {
        int index;
        float value;
        const char* text;
    };
    const Case cases[] = {
        { Spr_StW, 0.0f, "0.00 ms" },
        { Spr_StW, 1.0f, "50.00 ms" },
        { Dig_LSh, 100.0f / 127.0f, "7874.02 Hz" },
        { Dig_HSh, 20.0f / 127.0f, "248.00 Hz" },
        { Dig_PDl, 64.0f / 127.0f, "70.95 ms" },
        { Dig_PDl, 0.5f, "70.00 ms" },
        { Spr_LoP, 64.0f / 127.0f, "50%" },
        { Spr_LoP, 1.0f / 127.0f, "0%" },
        { Routing, 0.5f, "50%" },
        { Dry_Inp, 1.0f, "100%" },
    };
    for (const auto& c : cases)
    {
        processor->params[(size_t) c.index]->setValue (c.value);
        EXPECT_EQ (processor->getParameterReadout (c.index), c.text) << c.index;
    }
    // Indices outside 0 to 19 return an empty string.
    EXPECT_EQ (processor->getParameterReadout (20), "");
    EXPECT_EQ (processor->getParameterReadout (-1), "");
}

TEST_F (ParameterTest, LegacyGetterReadsTheParameter)
{
    processor->params[Routing]->setValue (1.0f);
    EXPECT_EQ (processor->getParameter (Routing), 1.0f);
    EXPECT_EQ (processor->getParameter (Spr_StW), 0.0f);
    // An unknown index returns 0 rather than failing.
    EXPECT_EQ (processor->getParameter (99), 0.0f);
}
