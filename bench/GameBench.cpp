// Cost of the hidden game on the message thread: one frame step, one paint
// of the view at 640×480, both together, and the whole game window running
// at 30 frames per second on the X display (run under Xvfb; skipped without
// a display). core_percent = share of one core at 30 frames per second.
//
// Runs inside a JUCE application, as the window needs the framework's X
// error handling on a server without a window manager.

#include "CTetris.h"
#include "EasterEggWindow.h"
#include "LCD_Simulator.h"
#include "LcdSurface.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>

namespace juce
{
// The framework's own blocking dispatch of the next event on Linux (what a
// host's run loop does when the plug-in's file descriptors become ready).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Dispatches events for `milliseconds`, sleeping in the system's poll between
// them, so idle time costs nothing (unlike runDispatchLoopUntil, which polls
// every millisecond). Something must send events: the game's timer does.
void runEventsFor (double milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

// A player who shifts and turns now and then, so pieces land all over the
// well, rows fill and clear, and lost games start again.
class ScriptedPlayer
{
public:
    void play()
    {
        if (! Tetris.running)
        {
            Tetris.GameStart();
            Tetris.running = true;
        }

        if (++frame % 6 == 0)
        {
            switch (random() % 5)
            {
                case 0:  Tetris.JoystickLR (-1); break;
                case 1:  Tetris.JoystickLR (1); break;
                case 2:  Tetris.Rotate(); break;
                case 3:  Tetris.SoftDrop(); break;
                default: break;
            }
        }
    }

private:
    std::minstd_rand random { 1234 };
    long frame = 0;
};

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

// Share of one core that this thread's work since `cpuStart` takes when it
// runs `framesPerSecond` times a second for one iteration each.
void reportCorePercent (benchmark::State& state, double cpuStart, double iterationsPerSecond)
{
    const auto cpuPerIteration = (threadCpuSeconds() - cpuStart) / static_cast<double> (state.iterations());
    state.counters["core_percent"] = cpuPerIteration * iterationsPerSecond * 100.0;
}

#if OSTRILON_TEST_SEAMS
struct SeededBag
{
    SeededBag()
    {
        auto generator = std::make_shared<std::mt19937> (42);
        tetris::testseams::setSeedSource ([generator] { return static_cast<uint32_t> ((*generator)()); });
    }
    ~SeededBag() { tetris::testseams::setSeedSource (nullptr); }
};
#else
// Without the seams the game deals from its own bag. The constructor is
// written out so that a bag held only for its lifetime is not an unused
// variable to the compiler.
struct SeededBag
{
    SeededBag() {}
};
#endif

void frameStep (benchmark::State& state)
{
    const SeededBag seeded;
    auto view = std::make_unique<LCD_Simulator>();
    ScriptedPlayer player;
    const auto cpuStart = threadCpuSeconds();

    for (auto _ : state)
    {
        player.play();
        view->update();
    }

    reportCorePercent (state, cpuStart, 30.0);
    view.reset();
}

void paintView (benchmark::State& state)
{
    auto view = std::make_unique<LCD_Simulator>();
    view->setSize (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    Tetris.GameStart();
    juce::Image screen (juce::Image::RGB, view->getWidth(), view->getHeight(), false);
    const auto cpuStart = threadCpuSeconds();

    for (auto _ : state)
    {
        juce::Graphics g (screen);
        view->paintEntireComponent (g, false);
    }

    reportCorePercent (state, cpuStart, 30.0);
    view.reset();
}

void frameAndPaint (benchmark::State& state)
{
    const SeededBag seeded;
    auto view = std::make_unique<LCD_Simulator>();
    view->setSize (640, 480);
    ScriptedPlayer player;
    juce::Image screen (juce::Image::RGB, 640, 480, false);
    const auto cpuStart = threadCpuSeconds();

    for (auto _ : state)
    {
        player.play();
        view->update();
        juce::Graphics g (screen);
        view->paintEntireComponent (g, false);
    }

    reportCorePercent (state, cpuStart, 30.0);
    view.reset();
}

// A player holding a key, as the keyboard's auto-repeat sends it: left and
// right in turn, thirty presses a second, so the picture changes at every
// frame and the window repaints at every frame.
class KeyRepeater : private juce::Timer
{
public:
    explicit KeyRepeater (EasterEggWindow& w) : window (w) { startTimerHz (30); }
    ~KeyRepeater() override { stopTimer(); }

private:
    void timerCallback() override
    {
        const auto key = (++presses / 4) % 2 == 0 ? juce::KeyPress::leftKey : juce::KeyPress::rightKey;
        window.getPeer()->handleKeyPress (juce::KeyPress (key));
    }

    EasterEggWindow& window;
    int presses = 0;
};

// One iteration = one second of the real window's message loop at 30 frames
// per second; CPU time is the message thread's (this thread's). Arguments:
// window width and height, and whether a key is held.
void gameWindow (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("no X display");
        return;
    }

    const SeededBag seeded;
    auto* window = EasterEggWindow::openOrBringToFront();
    window->setBoundsConstrained (window->getBounds().withSize (static_cast<int> (state.range (0)),
                                                                static_cast<int> (state.range (1))));
    runEventsFor (300.0);
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
    std::unique_ptr<KeyRepeater> keyHeld;
    if (state.range (2) != 0)
        keyHeld = std::make_unique<KeyRepeater> (*window);
    const auto cpuStart = threadCpuSeconds();

    for (auto _ : state)
    {
        if (! Tetris.running) // the game may end during the run; start another
            window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
        runEventsFor (1000.0);
    }

    reportCorePercent (state, cpuStart, 1.0);
    state.counters["window_width"] = window->getWidth();
    keyHeld.reset();
    delete window;
}
} // namespace

BENCHMARK (frameStep);
BENCHMARK (paintView)->Args ({ 640, 480 })->Args ({ 1280, 960 })->Unit (benchmark::kMicrosecond);
BENCHMARK (frameAndPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (gameWindow)->Args ({ 640, 480, 0 })->Args ({ 640, 480, 1 })->Args ({ 1280, 960, 0 })->Args ({ 1280, 960, 1 })
    ->Iterations (3)->Unit (benchmark::kMillisecond);

namespace
{
class BenchApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "OstrilonGameBench"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        benchmark::RunSpecifiedBenchmarks();
        quit();
    }

    void shutdown() override {}
};

juce::JUCEApplicationBase* createBenchApplication() { return new BenchApplication(); }
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    juce::JUCEApplicationBase::createInstance = &createBenchApplication;
    const int result = juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
    benchmark::Shutdown();
    return result;
}
