#pragma once
// One whole life of a JUCE application, run on the calling thread: the
// framework starts, the application's initialise() runs the given work
// (which pumps the message loop as it needs), the application quits without
// entering its own loop, and the framework shuts down. Running the work from
// initialise() rather than from a dispatched message matters: in JUCE 7.0.5's
// Linux run loop, work whose last nested dispatch found nothing to do could
// leave the loop unable to quit. A JUCE application also has JUCE's X error
// handler, without which the first harmless X error on a server without a
// window manager ends the program.
//
// Threads: the calling thread becomes the message thread for the life; call
// it from main or from a test, never while another life runs.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace applicationlife
{
namespace detail
{
inline std::function<int()>& work()
{
    static std::function<int()> current;
    return current;
}

class LifeApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Ostrilon test application"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        setApplicationReturnValue (work()());
        quit();
    }

    void shutdown() override {}
};
} // namespace detail

// Runs lifeWork as one application life; returns what it returned (the
// application's return value).
inline int run (std::function<int()> lifeWork)
{
    detail::work() = std::move (lifeWork);
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new detail::LifeApplication(); };
    const int result = juce::JUCEApplicationBase::main();
    juce::JUCEApplicationBase::createInstance = nullptr;
    detail::work() = nullptr;
    return result;
}
} // namespace applicationlife
