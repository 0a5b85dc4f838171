// The knobs, the routing push button and the kick pad, worked in process.

#include "EditorTestSupport.h"

using editor_test::EditorTest;
using editor_test::HostNotifications;
using programtest::integerValue;

TEST_F (EditorTest, KnobShowsTheFrameOfItsValue)
{
    auto& e = openEditor();
    struct Case
    {
        float value;
        int frame;
    };
    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.5f, 48 }, Case { 0.999f, 95 }, Case { 1.0f, 96 } })
    {
        SCOPED_TRACE (c.value);
        for (const int parameter : { (int) Ostrilonparam::Spr_LoP, (int) Ostrilonparam::Dig_Dcy, (int) Ostrilonparam::Dry_Inp })
        {
            processor->params[(size_t) parameter]->setValue (c.value);
            tick();
            EXPECT_EQ (e.knobs[(size_t) parameter].getFrameIndex(), c.frame) << parameter;
        }
    }

    // The routing lamps: top, middle, bottom.
    for (const int routing : { 0, 1, 2 })
    {
        processor->params[Ostrilonparam::Routing]->setValue (Ostrilonparam::toNormalised (routing, 2));
        tick();
        EXPECT_EQ (e.sldRoutingLeds.getFrameIndex(), routing);
    }
}

TEST_F (EditorTest, KnobFramesLookDifferentAtTheEndsOfTheRange)
{
    auto& e = openEditor();
    auto& knob = e.knobs[Ostrilonparam::Spr_Tns];
    processor->params[Ostrilonparam::Spr_Tns]->setValue (0.0f);
    tick();
    const auto atZero = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
    processor->params[Ostrilonparam::Spr_Tns]->setValue (1.0f);
    tick();
    const auto atOne = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);

    int different = 0;
    for (int y = 0; y < atZero.getHeight(); ++y)
        for (int x = 0; x < atZero.getWidth(); ++x)
            different += atZero.getPixelAt (x, y) != atOne.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (different, 50);
}

TEST_F (EditorTest, DragOf128PixelsCoversTheRange)
{
    auto& e = openEditor();
    HostNotifications host;
    processor->addListener (&host);
    auto& knob = e.knobs[Ostrilonparam::Spr_Dcy];
    auto& parameter = *processor->params[Ostrilonparam::Spr_Dcy];
    const auto centre = knob.getLocalBounds().getCentre();

    struct Case
    {
        float start;
        juce::Point<int> movement;
        float expected;
    };
    const Case cases[] = {
        { 0.0f, { 0, -128 }, 1.0f },   // up
        { 0.0f, { 128, 0 }, 1.0f },    // right
        { 0.0f, { 64, 0 }, 0.5f },     // half way
        { 0.0f, { 32, -32 }, 0.5f },   // right and up add up
        { 1.0f, { 0, 64 }, 0.5f },     // down lowers it
        { 1.0f, { -128, 0 }, 0.0f },   // left lowers it
        { 0.5f, { 0, -300 }, 1.0f },   // stops at the top
        { 0.5f, { -300, 0 }, 0.0f },   // and at the bottom
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.movement.toString() + " from " + juce::String (c.start));
        parameter.setValue (c.start);
        tick();
        const int notificationsBefore = host.parameterChanges;
        editor_test::drag (knob, centre, c.movement);
        EXPECT_NEAR (parameter.getValue(), c.expected, 1.0e-6f);
        EXPECT_GT (host.parameterChanges, notificationsBefore); // the host hears of knob moves
        // The bubble's text is the readout of the value the drag left.
        EXPECT_EQ (knob.getTextValueSuffix(), processor->getParameterReadout (Ostrilonparam::Spr_Dcy));
    }
    processor->removeListener (&host);
}

TEST_F (EditorTest, RoutingDisplayTakesNoInput)
{
    auto& e = openEditor();
    processor->params[Ostrilonparam::Routing]->setValue (0.0f);
    tick();
    editor_test::drag (e.sldRoutingLeds, e.sldRoutingLeds.getLocalBounds().getCentre(), { 0, -128 });
    EXPECT_EQ (processor->params[Ostrilonparam::Routing]->getValue(), 0.0f);
}

TEST_F (EditorTest, RoutingButtonCyclesTheRoutingWithoutTellingTheHost)
{
    auto& e = openEditor();
    HostNotifications host;
    processor->params[Ostrilonparam::Routing]->setValue (0.0f);
    tick();
    processor->addListener (&host);

    for (const int expected : { 1, 2, 0, 1 })
    {
        SCOPED_TRACE (expected);
        e.btnRouting.triggerClick();
        messageloop::pump (30);
        EXPECT_EQ (integerValue (*processor, Ostrilonparam::Routing), expected);
        EXPECT_EQ (processor->params[Ostrilonparam::Routing]->getValue(), Ostrilonparam::toNormalised (expected, 2));

        auto* engine = processor->acquireEngine();
        ASSERT_NE (engine, nullptr);
        EXPECT_EQ ((int) engine->routing, expected);
        processor->releaseEngine();

        tick();
        EXPECT_EQ (e.sldRoutingLeds.getFrameIndex(), expected);
    }
    EXPECT_EQ (host.parameterChanges, 0);
    processor->removeListener (&host);

    // A host value between the steps: 0.7 is routing 1, so the next press gives 2.
    processor->params[Ostrilonparam::Routing]->setValue (0.7f);
    e.btnRouting.triggerClick();
    messageloop::pump (30);
    EXPECT_EQ (processor->params[Ostrilonparam::Routing]->getValue(), 1.0f);
}

TEST (KickPad, VelocityFallsFromTheCentreToTheEdges)
{
    struct Case
    {
        juce::Point<int> position;
        int velocity;
    };
    const Case cases[] = {
        { { 130, 65 }, 127 }, // centre
        { { 130, 0 }, 64 },   // middle of the top edge: 63.5 goes to the even neighbour
        { { 0, 65 }, 64 },    // middle of the left edge
        { { 0, 0 }, 0 },      // corner
        { { 259, 129 }, 1 },  // the opposite corner's last pixel
        { { 65, 32 }, 63 },   // half way in both directions: 127 x 0.5 x (0.5 + 0.49)
        { { -50, 65 }, 39 },  // outside the pad (a click from the keyboard): 127 x 0.5 x (-0.38 + 1)
        { { 130, 400 }, 0 },  // far outside: limited to 0
    };
    for (const auto& c : cases)
        EXPECT_EQ (OstrilonAudioProcessorEditor::kickVelocity (c.position, 260, 130), c.velocity) << c.position.toString();
}

TEST_F (EditorTest, KickPadSendsItsNoteStraightToTheSpring)
{
    auto& e = openEditor();
    processor->midiOutBuffer.clear();
    struct Case
    {
        juce::Point<int> position;
        int velocity; // 0: no kick
    };
    for (const auto& c : { Case { { 130, 65 }, 127 }, Case { { 130, 0 }, 64 }, Case { { 0, 0 }, 0 } })
    {
        SCOPED_TRACE (c.position.toString());
        auto* engine = processor->acquireEngine();
        ASSERT_NE (engine, nullptr);
        engine->spring->pendingVelocity = -1.0f; // nothing kicked yet
        processor->releaseEngine();

        e.SendKick (c.position);

        engine = processor->acquireEngine();
        ASSERT_NE (engine, nullptr);
        const float kicked = engine->spring->pendingVelocity;
        processor->releaseEngine();
        if (c.velocity > 0)
            EXPECT_EQ (kicked, static_cast<float> (c.velocity) / 127.0f);
        else
            EXPECT_EQ (kicked, -1.0f);
    }

    // No echo: the note goes to no MIDI output.
    EXPECT_EQ (processor->midiOutBuffer.size(), 0u);
}
