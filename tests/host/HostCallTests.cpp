// The built bundle hosted through the VST3 interfaces alone, as Ardour hosts
// it: a call of the host into the plug-in (a program chosen from the host's
// presets, a state restored, a parameter set, processing set up) never calls
// back into the host before it returns, and the host hears of every change
// afterwards, from its run loop. Each case runs with the editor's view never
// opened, embedded and lent the host's run loop (JUCE then takes the host's
// thread as its message thread and answers on it at once), and opened and
// closed again.

#include "DirectHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace
{
using directhost::DirectHost;
using directhost::HandlerCall;
namespace Vst = Steinberg::Vst;

enum class ViewState
{
    never,
    open,
    closedAgain
};

std::string describe (const HandlerCall& c)
{
    std::ostringstream text;
    text << c.what << " (id " << c.id << ", value " << c.value << ", flags " << c.flags << ") inside " << c.insideCall;
    return text.str();
}

// JUCE's VST3 client itself answers the controller's setComponentState with
// restartComponent (kParamValuesChanged); hosts expect that one (Ardour loads
// a state with its lock left open). Nothing of ours may add to it.
bool isTheClientsOwnAnswerToAState (const HandlerCall& c)
{
    return c.insideCall == "setComponentState" && c.what == "restartComponent" && c.flags == Vst::kParamValuesChanged;
}

class HostCallTest : public ::testing::TestWithParam<ViewState>
{
protected:
    void SetUp() override
    {
        host = std::make_unique<DirectHost> (OSTRILON_BUNDLE_PATH);
        ASSERT_TRUE (host->loaded()) << host->loadError;
        ASSERT_EQ (host->ownParameters.size(), 20u);
        ASSERT_NE (host->programParameter, Vst::kNoParamId);
        if (GetParam() != ViewState::never)
        {
            ASSERT_TRUE (host->openView());
        }
        if (GetParam() == ViewState::closedAgain)
            host->closeView();
        host->pump (200);
        host->clearCalls();
    }

    void TearDown() override { host.reset(); }

    void selectProgram (int program)
    {
        // Ardour's Presets menu: the names through IUnitInfo, then the program parameter.
        host->call ("getProgramName", [&]
                    {
                        Vst::ProgramListInfo list {};
                        Vst::String128 name {};
                        ASSERT_EQ (host->unitInfo->getProgramListInfo (0, list), Steinberg::kResultOk);
                        EXPECT_EQ (host->unitInfo->getProgramName (list.id, program, name), Steinberg::kResultOk);
                    });
        host->call ("setParamNormalized", [&]
                    { host->controller->setParamNormalized (host->programParameter, program / 127.0); });
    }

    // Every handler call made while the host was inside a call of its own.
    void expectNoCallBack()
    {
        for (const auto& c : host->handlerCalls())
            if (c.onHostThread && ! c.insideCall.empty() && ! isTheClientsOwnAnswerToAState (c))
                ADD_FAILURE() << "called back: " << describe (c);
    }

    // The host's controller holds the values the plug-in's state holds.
    void expectControllerHoldsTheProcessorsValues()
    {
        const auto saved = host->savedParameters();
        ASSERT_EQ (saved.size(), host->ownParameters.size());
        for (size_t i = 0; i < saved.size(); ++i)
        {
            double value = -1.0;
            host->call ("getParamNormalized", [&] { value = host->controller->getParamNormalized (host->ownParameters[i]); });
            EXPECT_EQ (static_cast<float> (value), static_cast<float> (saved[i].valueFloat)) << saved[i].name;
        }
    }

    // Parameter values reached the host through the handler, outside its calls.
    void expectToldAfterwards()
    {
        int edits = 0;
        for (const auto& c : host->handlerCalls())
            if (c.what == "performEdit" && c.onHostThread && c.insideCall.empty())
                ++edits;
        EXPECT_GT (edits, 0);
    }

    std::unique_ptr<DirectHost> host;
};

TEST_P (HostCallTest, AProgramChosenByTheHostNeverCallsBackAndTheHostHearsOfItAfterwards)
{
    for (const int program : { 3, 9, 13, 1 })
    {
        SCOPED_TRACE (program);
        selectProgram (program);
        EXPECT_EQ (host->savedProgramNumber(), program);
        host->pump (300);

        expectNoCallBack();
        if (GetParam() == ViewState::open)
        {
            expectToldAfterwards();
            expectControllerHoldsTheProcessorsValues();
        }
        host->clearCalls();
    }
}

TEST_P (HostCallTest, AStateRestoredByTheHostNeverCallsBack)
{
    selectProgram (9);
    host->pump (300);
    const auto saved = host->componentState();
    const auto savedValues = host->savedParameters();
    selectProgram (3);
    host->pump (300);
    ASSERT_NE (host->savedParameters()[0].valueFloat + host->savedParameters()[16].valueFloat,
               savedValues[0].valueFloat + savedValues[16].valueFloat);
    host->clearCalls();

    directhost::MemoryStream forComponent (saved), forController (saved);
    host->call ("setState", [&] { host->component->setState (&forComponent); });
    host->call ("setComponentState", [&] { host->controller->setComponentState (&forController); });
    host->pump (300);

    expectNoCallBack();
    EXPECT_EQ (host->savedProgramNumber(), 9);
    const auto restored = host->savedParameters();
    ASSERT_EQ (restored.size(), savedValues.size());
    for (size_t i = 0; i < restored.size(); ++i)
        EXPECT_EQ (restored[i].valueFloat, savedValues[i].valueFloat) << restored[i].name;
    expectControllerHoldsTheProcessorsValues();
}

TEST_P (HostCallTest, ParametersSetByTheHostNeverCallBack)
{
    std::vector<double> values;
    for (size_t i = 0; i < host->ownParameters.size(); ++i)
    {
        const double value = static_cast<double> ((i * 37) % 128) / 127.0;
        values.push_back (value);
        host->call ("setParamNormalized", [&] { host->controller->setParamNormalized (host->ownParameters[i], value); });
    }
    host->pump (300);

    expectNoCallBack();
    const auto saved = host->savedParameters();
    ASSERT_EQ (saved.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ (static_cast<float> (saved[i].valueFloat), static_cast<float> (values[i])) << saved[i].name;
    expectControllerHoldsTheProcessorsValues();
}

TEST_P (HostCallTest, ProcessingSetUpAndActivatedByTheHostNeverCallsBack)
{
    ASSERT_NE (host->processor, nullptr);
    for (const double rate : { 48000.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 256, rate };
        host->call ("setupProcessing", [&] { EXPECT_EQ (host->processor->setupProcessing (setup), Steinberg::kResultTrue); });
        host->call ("setActive", [&] { host->component->setActive (true); });
        host->call ("setProcessing", [&] { host->processor->setProcessing (true); });
        host->pump (100);
        host->call ("setProcessing", [&] { host->processor->setProcessing (false); });
        host->call ("setActive", [&] { host->component->setActive (false); });
        host->pump (100);
    }
    expectNoCallBack();
}

INSTANTIATE_TEST_SUITE_P (View, HostCallTest, ::testing::Values (ViewState::never, ViewState::open, ViewState::closedAgain),
                          [] (const ::testing::TestParamInfo<ViewState>& viewState)
                          {
                              switch (viewState.param)
                              {
                                  case ViewState::never: return std::string ("NeverOpened");
                                  case ViewState::open: return std::string ("Open");
                                  case ViewState::closedAgain: return std::string ("ClosedAgain");
                              }
                              return std::string();
                          });
} // namespace
