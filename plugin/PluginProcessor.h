#pragma once
// The audio processor the host talks to: buses, the 20 parameters, programs
// and bank, MIDI handling with the controller map and echo, the data files,
// the daily update check and the audio callback that drives the reverb engine.
//
// Threads
// - Host's message thread: construction, destruction, state, program list,
//   prepareToPlay / releaseResources (outside the callback lock), the editor.
// - Host's audio thread: processBlock, ProcessMidiMessage, and parameter
//   changes applied by the host before each block.
// - Update-check thread: CheckUpdate (see UpdateCheck.h).
// Each shared field below says who writes and who reads it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "ControllerEchoQueue.h"
#include "ParamTable.h"

class COstrilon;
struct UpdateCheckState;

// Result of the update check. Written by the update-check thread (or the
// message thread for the menu's synchronous check), read and reset by the editor.
enum class UpdateStatus : int
{
    None = -1,
    NetworkError = 0,
    Available = 1,
    UpToDate = 2
};

struct SettingStruct
{
    char id[16];
    char label[68];
    int32_t type;         // 1 = checkbox
    int32_t defaultValue;
};

enum SettingIndex : int
{
    glb_stt = 0, // show tooltips
    glb_svu,     // show level meters
    glb_rpc,     // follow MIDI program changes
    NumSettings
};

inline constexpr SettingStruct SettingList[NumSettings] = {
    { "glb_stt", "Show Tool Tips", 1, 1 },
    { "glb_svu", "Show VU Meters", 1, 1 },
    { "glb_rpc", "Receive MIDI Program", 1, 0 },
};

class OstrilonAudioProcessor : public juce::AudioProcessor
{
public:
    //==========================================================================
    // One automatable parameter. value is written on whichever thread changes
    // the parameter (audio or message) and read on both.
    class PnxParameter : public juce::AudioProcessorParameter
    {
    public:
        PnxParameter (OstrilonAudioProcessor& ownerToUse, const Ostrilonparam::FxParamStruct& row);
        ~PnxParameter() override = default;

        float getValue() const override;
        void setValue (float newValue) override; // any thread; see pushToEngine
        float getDefaultValue() const override;
        juce::String getName (int maximumStringLength) const override;
        juce::String getLabel() const override;
        float getValueForText (const juce::String& text) const override;
        bool isMetaParameter() const override;

        OstrilonAudioProcessor* owner;
        int maxValue;
        std::atomic<float> value;
        float defaultValue;
        juce::String id;
        juce::String name;
    };

    //==========================================================================
    // Controller mapping of one parameter. Every field is read and written
    // whole: written by MIDI learn (audio thread), the MIDI-learn menu and map
    // files (message thread); read by the MIDI handler, the echo and the writer.
    struct MidiMapEntry
    {
        std::atomic<int32_t> cc { -1 };      // 0..127; -1 = not mapped
        std::atomic<int32_t> channel { 0 };  // 1..16; 0 = any
        std::atomic<int32_t> minValue { 0 };
        std::atomic<int32_t> maxValue { 127 };
        char spare[16] {};                   // message thread only

        // Message thread (the MIDI-learn menu, map files): stores the four
        // fields in this order, each on its own (relaxed), so a reader may
        // see some old and some new.
        void set (int32_t newCc, int32_t newChannel, int32_t newMinValue, int32_t newMaxValue) noexcept
        {
            cc.store (newCc, std::memory_order_relaxed);
            channel.store (newChannel, std::memory_order_relaxed);
            minValue.store (newMinValue, std::memory_order_relaxed);
            maxValue.store (newMaxValue, std::memory_order_relaxed);
        }

        // The parameter's own mapping: its default controller, any channel, 0..127.
        void setDefault (int paramIndex) noexcept { set (Ostrilonparam::FxParams[paramIndex].defaultCC, 0, 0, 127); }
    };

    //==========================================================================
    // Program record: a fixed little-endian layout used in memory, in bank and
    // program files and in the factory bank.
    struct ProgramParamEntry
    {
        char id[16];
        int32_t valueMidi;
        float valueFloat;
    };

    struct PnxProgramStruct
    {
        char magic[4];
        uint32_t version;
        char name[128];
        char nameCopy[128];
        char category[32];
        ProgramParamEntry params[256];
        uint8_t reserved[256];
    };

    static constexpr int numPrograms = 128;
    static constexpr int programBytes = 6696;
    static constexpr int bankBytes = numPrograms * programBytes;

    //==========================================================================
    OstrilonAudioProcessor();
    ~OstrilonAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    float getParameter (int index) override;

    // Lookups (any thread).
    int getIntParamIdFromTextId (juce::String textId);
    juce::String getParameterReadout (int index);

    // MIDI (audio thread from processBlock; message thread from the kick pad).
    void ProcessMidiMessage (juce::MidiMessage message);

    // Message thread: ends MIDI learn. Sets midiLearnIndex to -1 and returns
    // once no capture that read the old target is still writing its entry,
    // so whatever the caller then writes into the entry stays. The wait lasts
    // at most one capture (two stores) on another thread.
    void stopMidiLearn() noexcept;

    // Programs. setCurrentProgram runs on any thread, the audio thread
    // included (MIDI program change); RecallProgram on any thread but the
    // audio thread. See ProcessorPrograms.cpp for the hand-over.
    void RecallProgram (PnxProgramStruct& program);
    static PnxProgramStruct GenerateInitProgram (int number);

    // Audio thread: the first statement of processBlock,
    //     const AudioThreadScope audioThreadScope { *this };
    // For the block's duration the calling thread counts as the audio thread,
    // so a program change from the block's MIDI never waits; a program change
    // that an earlier block had to leave waiting is applied first.
    class AudioThreadScope
    {
    public:
        explicit AudioThreadScope (OstrilonAudioProcessor& processorToUse) noexcept;
        ~AudioThreadScope() noexcept;
        AudioThreadScope (const AudioThreadScope&) = delete;
        AudioThreadScope& operator= (const AudioThreadScope&) = delete;

    private:
        OstrilonAudioProcessor& processor;
    };

    // Guards programs, editBuffer and the selection. Every thread but the audio
    // thread holds it (it is recursive) to read them, the editor included,
    // and writes them under a ScopedProgramWrite; the audio thread only tries it.
    juce::CriticalSection programLock;

    // Any thread but the audio thread (the editor uses it on the message
    // thread): holds programLock for a write to the bank, the edit buffer or
    // the selection. The outermost one first applies a program
    // change the audio thread had to leave waiting (it is older than the
    // write); writes nested in it (RecallProgram, setCurrentProgram) apply
    // none, so the write never changes program half-way through.
    class ScopedProgramWrite
    {
    public:
        explicit ScopedProgramWrite (OstrilonAudioProcessor& processorToWrite);
        ~ScopedProgramWrite();
        ScopedProgramWrite (const ScopedProgramWrite&) = delete;
        ScopedProgramWrite& operator= (const ScopedProgramWrite&) = delete;

    private:
        OstrilonAudioProcessor& processor;
    };

    // Message thread: a change the user makes in our own window (the program
    // list, the stepping buttons, the program menu and its questions).
    // Program selections and recalls inside it tell the host at once. Anywhere
    // else on the message thread they come from a call of the host (its
    // program parameter, a state restore), and JUCE's VST3 client would call
    // the host back from inside that call: a host that holds a lock of its
    // own there waits for itself for ever. So the host hears of those from
    // the timer, after its call has returned (deliverDeferredProgramWork).
    class ScopedEditorChange
    {
    public:
        explicit ScopedEditorChange (OstrilonAudioProcessor& processorToChange);
        ~ScopedEditorChange();
        ScopedEditorChange (const ScopedEditorChange&) = delete;
        ScopedEditorChange& operator= (const ScopedEditorChange&) = delete;

    private:
        OstrilonAudioProcessor& processor;
    };

    // Any thread but the audio thread: hands over what the audio thread or a
    // host call had to leave (a waiting program change, the parameter values
    // and the program the host has not been told of yet). A timer calls it on
    // the message thread.
    void deliverDeferredProgramWork();

    // A program name field: written cut to at most 127 bytes without a partial
    // UTF-8 character and zero-filled; read up to its terminator (or 128 bytes).
    static void writeProgramName (char (&field)[128], const juce::String& text);
    static juce::String readProgramName (const char (&field)[128]);

    // Bank and program files (message thread).
    bool LoadProgramBankFromFile (juce::String path);
    bool SaveProgramBankToFile (juce::String path);
    void GetFactoryBank (bool force);
    bool LoadProgramFromFile (juce::String path);
    bool SaveProgramToFile (juce::String path);

    // Settings and MIDI map files (message thread).
    void SaveGlobals();
    void SaveMidiMapToFile (juce::String path);
    bool LoadMidiMapFromFile (juce::String path);

    // Update check (update-check thread, or message thread for the menu).
    void CheckUpdate();

    //==========================================================================
    // Engine access for parameter pushes, MIDI and the editor's meters. Any
    // thread; never waits. Returns null while the engine is built, rebuilt,
    // flushed or deleted; a non-null engine stays valid until releaseEngine().
    COstrilon* acquireEngine() noexcept;
    void releaseEngine() noexcept;

    // The push rule of a parameter change: converts, pushes into the engine
    // and queues the controller echo of a mapped parameter.
    void pushParameter (int index, float normalisedValue);

    //==========================================================================
    juce::String dataFolder;                      // set in the constructor; read-only afterwards
    PnxProgramStruct editBuffer;
    PnxProgramStruct programClipboard;            // message thread only
    PnxProgramStruct programs[numPrograms];
    bool clipboardValid = false;                  // message thread only
    std::atomic<int> currentProgram { -1 };
    juce::String bankFilePath;                    // set in the constructor
    std::array<PnxParameter*, Ostrilonparam::NumParams> params {};
    std::atomic<int32_t> globalSettings[NumSettings] { { 1 }, { 1 }, { 0 } }; // message writes, all read
    juce::String midiMapFilePath;                 // set in the constructor
    MidiMapEntry midiMap[Ostrilonparam::NumParams];
    std::atomic<int> midiLearnIndex { -1 };       // message writes, audio reads; stop with stopMidiLearn
    std::atomic<float> engineSampleRate { 44100.0f };
    std::atomic<bool> engineBusy { true };        // see acquireEngine
    float outputGain = 1.0f;
    ControllerEchoQueue midiOutBuffer;            // any thread pushes; the audio callback drains
    COstrilon* engine = nullptr;                  // replaced only while engineBusy is set and nobody holds it
    int decimationCounter = 0;                    // audio thread
    std::atomic<bool> decimationRestart { false }; // prepareToPlay sets, the audio callback restarts the counter
    float heldLeft = 0.0f;                        // audio thread
    float heldRight = 0.0f;                       // audio thread
    std::atomic<int> decimationFactor { 0 };      // prepareToPlay writes, audio reads
    std::atomic<int64_t> lastSetStateTime { 0 };

    // The update result lives in state shared with the check's thread, so a
    // check still running when the processor goes never writes into it.
    // The editor takes (reads and resets) a result with updateState->take().
    std::shared_ptr<UpdateCheckState> updateState;
    UpdateStatus getUpdateStatus() const;
    juce::String getUpdateMessage() const;

    // Wall-clock milliseconds; replaceable by tests.
    std::function<int64_t()> currentTimeMillis;

#if OSTRILON_TEST_SEAMS
    // Test builds only: runs inside a MIDI-learn capture, after it has read
    // midiLearnIndex and before it writes the entry. Set while no MIDI flows.
    std::function<void()> midiLearnCaptureHook;

    // Test builds only: runs when an outermost program write has taken
    // programLock, just before it applies a program change left waiting.
    // Set while no other thread writes programs.
    std::function<void()> programWriteStartHook;
#endif

private:
    void beginEngineWork();  // not the audio thread: sets engineBusy and waits until nobody holds the engine
    void endEngineWork();
    void queueEcho (int cc, int channel, int integerValue);
    void runDailyUpdateGate();
    void loadGlobals();
    void loadStartupBank();

    std::atomic<int> engineUsers { 0 };
    std::atomic<int> midiLearnCaptures { 0 }; // captures under way: ProcessMidiMessage counts them, stopMidiLearn waits for none

    // Program hand-over (ProcessorPrograms.cpp).
    struct DeferredProgramTimer : juce::Timer
    {
        explicit DeferredProgramTimer (OstrilonAudioProcessor& processorToUse);
        ~DeferredProgramTimer() override;
        void timerCallback() override;
        OstrilonAudioProcessor& processor;
    };

    bool isAudioThread() const noexcept;
    void applyPendingProgramChange() noexcept; // audio thread
    void beginProgramWrite();                  // not the audio thread
    void endProgramWrite();
    bool isInsideHostCall() const noexcept;     // see ScopedEditorChange
    void applyWaitingProgramLocked (bool fromAudioThread);
    void selectProgramLocked (int index, bool fromAudioThread);

    // How a recall tells the host of the parameter values it sets.
    enum class ParameterNotice
    {
        now,       // JUCE's notifying path (it hands over what comes off its message thread)
        afterwards // the timer tells the host, after the host's call has returned
    };
    // exactValues (a state restore): for each parameter a normalised value
    // to take instead of its entry's integer one, or -1.
    using ExactValues = std::array<float, Ostrilonparam::NumParams>;
    void recallProgramLocked (const PnxProgramStruct& program, ParameterNotice notice,
                              const ExactValues* exactValues = nullptr);
    ParameterNotice parameterNoticeHere() const noexcept;

    std::atomic<int> pendingProgram { -1 };                        // audio writes; whoever holds programLock takes it
    std::atomic<bool> hostDisplayDue { false };                    // audio thread and host calls set; the timer clears
    std::atomic<uint32_t> parametersDue { 0 };                     // bit p: host calls set; the timer clears
    int editorChangeDepth = 0;                                     // message thread only (ScopedEditorChange)
    std::atomic<juce::Thread::ThreadID> audioThreadId { nullptr }; // AudioThreadScope
    int programWriteDepth = 0;                                     // under programLock, never the audio thread

    // Last member: it starts after everything it reads and stops before any of it goes.
    DeferredProgramTimer deferredProgramTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrilonAudioProcessor)
};
