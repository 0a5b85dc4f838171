#pragma once
// Keeping the message loop running while a test waits. Windows, timers,
// asynchronous messages and input all run on this loop (for a hosted plug-in
// through the VST3 run loop the host lends it), so a test never sleeps: it
// pumps.
//
// Threads: the message thread (the test's own thread).

#include <juce_events/juce_events.h>

#include <functional>

namespace messageloop
{
// Dispatches messages, timers and X events for the given time.
inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Pumps until the condition holds or the time is up; returns the condition.
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        pump (10);
    }
    return true;
}

// Runs a program to its end while the loop keeps running; returns its exit
// code (-1 when it could not start or outlived the time-out, which kills it).
// Its output goes to output when given.
inline int runProgram (const juce::StringArray& arguments, juce::String* output = nullptr, int timeoutMilliseconds = 20000)
{
    juce::ChildProcess process;
    if (! process.start (arguments))
        return -1;
    juce::MemoryOutputStream text;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    char buffer[4096];
    while (process.isRunning())
    {
        if (juce::Time::getMillisecondCounter() >= end)
        {
            process.kill();
            return -1;
        }
        pump (2);
    }
    for (int n; (n = process.readProcessOutput (buffer, (int) sizeof (buffer))) > 0;)
        text.write (buffer, (size_t) n);
    if (output != nullptr)
        *output = text.toString();
    return (int) process.getExitCode();
}
} // namespace messageloop
