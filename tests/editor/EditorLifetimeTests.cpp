// Opening and closing the window many times on one processor while its
// audio runs on another thread: no crash, no race, nothing left behind.

#include "EditorPictures.h"
#include "EditorTestSupport.h"

#include <malloc.h>

#include <cstdlib>
#include <iostream>

#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using editor_test::EditorTest;

namespace
{
// Heap bytes in use: the sanitizers' own count in sanitizer builds, the C
// allocator's main arena otherwise (the editor is built and destroyed on the
// main thread, so its memory comes from there).
long long liveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return static_cast<long long> (__sanitizer_get_current_allocated_bytes());
#else
    const auto info = mallinfo2();
    return static_cast<long long> (info.uordblks + info.hblkhd);
#endif
}

// The C allocator's figure counts the chunks its per-thread cache keeps back
// for reuse as in use, and that cache fills slowly over many cycles; the
// figure is exact only with the cache off (CTest runs this test so, see
// EditorLifetimeTests.cmake).
//
// ThreadSanitizer's count moves by several kilobytes from run to run whatever
// the editor does (8.5 KB over 40 openings seen, against 60 KB for one leaked
// label an opening), so there the test checks for crashes and races only; the
// plain and AddressSanitizer builds check the bytes.
bool heapFigureIsExact()
{
#if defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__SANITIZE_ADDRESS__)
    return true;
#else
    const char* tunables = std::getenv ("GLIBC_TUNABLES");
    return tunables != nullptr && juce::String (tunables).contains ("glibc.malloc.tcache_count=0");
#endif
}

// The host's audio callback: blocks of a tone, as fast as they come.
class AudioThread
{
public:
    explicit AudioThread (OstrilonAudioProcessor& processorToRun) : processor (processorToRun)
    {
        processor.prepareToPlay (44100.0, 128);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
        processor.releaseResources();
    }

    int blocks() const { return blockCount.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> audio (2, 128);
        juce::MidiBuffer midi;
        int n = 0;
        while (! stop)
        {
            for (int i = 0; i < 128; ++i, ++n)
            {
                const float sample = 0.3f * std::sin (0.05f * static_cast<float> (n % 100000));
                audio.setSample (0, i, sample);
                audio.setSample (1, i, sample);
            }
            midi.clear();
            processor.processBlock (audio, midi);
            blockCount.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    }

    OstrilonAudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<int> blockCount { 0 };
    std::thread thread;
};
} // namespace

TEST_F (EditorTest, OpeningAndClosingFiftyTimesWhileAudioRunsLeaksNothing)
{
    // The pictures stay decoded in the image cache for the whole test, so the
    // cache's own clean-up cannot move the figures.
    std::vector<juce::Image> pictures;
    for (int role = 0; role < EditorPictures::NumRoles; ++role)
        pictures.push_back (EditorPictures::get (static_cast<EditorPictures::Role> (role)));

    AudioThread audio (*processor);
    const int desktopWindows = juce::Desktop::getInstance().getNumComponents();

    auto openUseAndClose = [this]
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditorIfNeeded());
        auto& e = dynamic_cast<OstrilonAudioProcessorEditor&> (*window);
        messageloop::pump (60); // at least one tick of the running timer
        e.uiTimer->timerCallback();
        const auto picture = e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (picture.isValid());
        window.reset();
        messageloop::pump (5);
        EXPECT_EQ (processor->getActiveEditor(), nullptr);
    };

    // Caches that fill once per process (fonts, glyphs, look-and-feel) fill now.
    for (int i = 0; i < 5; ++i)
        openUseAndClose();

    long long oneEditor = 0;
    {
        const auto withoutEditor = liveHeapBytes();
        std::unique_ptr<juce::AudioProcessorEditor> open (processor->createEditorIfNeeded());
        oneEditor = liveHeapBytes() - withoutEditor;
    }
    messageloop::pump (5);

    // The first openings may still settle what the process keeps once (more
    // so in the slower sanitizer builds); a leak grows with every opening, so
    // the last forty of the fifty are measured.
    for (int i = 0; i < 10; ++i)
        openUseAndClose();
    const auto before = liveHeapBytes();
    for (int i = 0; i < 40; ++i)
        openUseAndClose();
    const auto growth = liveHeapBytes() - before;

    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows);
    EXPECT_GT (audio.blocks(), 100);

    // One editor left behind would show as a whole editor's memory.
    if (! heapFigureIsExact())
    {
        std::cout << "heap figure not exact in this build: grew by " << growth << " bytes" << std::endl;
        return;
    }
    EXPECT_GT (oneEditor, 20000) << "the measure would not see a leaked editor";
    EXPECT_LT (growth, oneEditor / 20) << "grew by " << growth << " bytes over 40 editors of " << oneEditor << " bytes";
}
