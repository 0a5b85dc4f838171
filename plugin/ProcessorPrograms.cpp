// Programs: selection, recall, names and the init program.
//
// Programs across threads
// -----------------------
// The bank (`programs`), the edit buffer and the selection are shared by the
// message thread (host, editor, files, state) and the audio thread (a MIDI
// program change calls setCurrentProgram from processBlock).
//
// - `programLock` guards them. Every thread but the audio thread holds it for
//   reads and writes; it is recursive, so a host that calls back into the
//   processor while a selection or recall notifies it (program names,
//   parameter texts) re-enters on the same thread.
// - The audio thread only tries the lock. When another thread holds it, the
//   requested index goes to `pendingProgram` and the call returns at once. A
//   later request from the audio thread replaces one still waiting (the newer
//   selection wins, as it would have had both been applied at once).
// - A waiting request is never dropped: whoever takes the lock next for a
//   write applies it before anything else (it is older than that write): the
//   next audio block (AudioThreadScope), any write on another thread, or the
//   timer that calls deliverDeferredProgramWork on the message thread when no
//   block follows.
// - A whole selection or recall runs under the lock, so no thread sees a
//   half-copied record or name and two recalls never interleave their
//   parameter changes.
// - On the audio thread nothing here allocates: entry IDs are compared as raw
//   bytes and the host notification is left to the timer.
//   updateHostDisplay is not safe there: JUCE's VST3 client answers it by
//   building strings for every parameter's title and by touching the edit
//   controller; and waking the message thread with an AsyncUpdater posts a
//   message, which takes a lock and may allocate. So the audio thread only
//   sets `hostDisplayDue`, and the message thread's timer (50 ms) polls it.
// - The audio thread is known by AudioThreadScope, the first statement of
//   processBlock, which notes the calling thread for the block's duration.
//
// Telling the host
// ----------------
// A call from the host into the plug-in never calls back into the host
// before it returns. Once a host has lent its run loop to our window, its GUI
// thread is JUCE's message thread, and there JUCE's VST3 client answers
// updateHostDisplay and every parameter notification by calling the host's
// component handler at once; a host that holds a lock of its own around its
// call (Ardour choosing a program from its Presets menu) then waits for
// itself. So on the message thread a selection or recall that does not come
// from our own window (ScopedEditorChange) sets `hostDisplayDue` and a bit of
// `parametersDue` for each parameter it sets, and the timer tells the host:
// first the parameters' current values, then the display, so a host that
// reads every value again on the display update reads the new ones. On other
// threads JUCE's client hands its notifications over itself.

#include "PluginProcessor.h"

#include "ProgramRecord.h"
#include "Utf8Text.h"

#include <cstdio>
#include <cstring>

using namespace Ostrilonparam;

namespace
{
// Within this time after a state restore a selection changes only the index.
constexpr int64_t restoreGuardMillis = 200;

constexpr int deferredWorkIntervalMillis = 50;

static_assert (NumParams <= 32, "parametersDue holds one bit per parameter");
} // namespace

//==============================================================================
OstrilonAudioProcessor::AudioThreadScope::AudioThreadScope (OstrilonAudioProcessor& processorToUse) noexcept
    : processor (processorToUse)
{
    processor.audioThreadId.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    processor.applyPendingProgramChange();
}

OstrilonAudioProcessor::AudioThreadScope::~AudioThreadScope() noexcept
{
    processor.audioThreadId.store (nullptr, std::memory_order_relaxed);
}

OstrilonAudioProcessor::DeferredProgramTimer::DeferredProgramTimer (OstrilonAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    startTimer (deferredWorkIntervalMillis);
}

OstrilonAudioProcessor::DeferredProgramTimer::~DeferredProgramTimer()
{
    stopTimer();
}

void OstrilonAudioProcessor::DeferredProgramTimer::timerCallback()
{
    processor.deliverDeferredProgramWork();
}

bool OstrilonAudioProcessor::isAudioThread() const noexcept
{
    // Only the audio thread itself can find its own ID here.
    return audioThreadId.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
}

void OstrilonAudioProcessor::applyPendingProgramChange() noexcept
{
    if (pendingProgram.load (std::memory_order_acquire) < 0)
        return;
    if (! programLock.tryEnter())
        return; // still held elsewhere: the next block, or the holder's next write, applies it
    applyWaitingProgramLocked (true);
    programLock.exit();
}

void OstrilonAudioProcessor::deliverDeferredProgramWork()
{
    jassert (! isAudioThread());

    if (pendingProgram.load (std::memory_order_acquire) >= 0)
    {
        beginProgramWrite(); // applies it
        endProgramWrite();
    }

    const uint32_t due = parametersDue.exchange (0, std::memory_order_acq_rel);
    for (int p = 0; p < NumParams; ++p)
        if ((due & (1u << p)) != 0)
            params[(size_t) p]->sendValueChangedMessageToListeners (params[(size_t) p]->getValue());

    if (hostDisplayDue.exchange (false, std::memory_order_acq_rel))
        updateHostDisplay();
}

bool OstrilonAudioProcessor::isInsideHostCall() const noexcept
{
    // The depth is the message thread's own: read it only there.
    return juce::MessageManager::existsAndIsCurrentThread() && editorChangeDepth == 0;
}

OstrilonAudioProcessor::ParameterNotice OstrilonAudioProcessor::parameterNoticeHere() const noexcept
{
    return ! isAudioThread() && isInsideHostCall() ? ParameterNotice::afterwards : ParameterNotice::now;
}

OstrilonAudioProcessor::ScopedEditorChange::ScopedEditorChange (OstrilonAudioProcessor& processorToChange)
    : processor (processorToChange)
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++processor.editorChangeDepth;
}

OstrilonAudioProcessor::ScopedEditorChange::~ScopedEditorChange()
{
    --processor.editorChangeDepth;
}

void OstrilonAudioProcessor::beginProgramWrite()
{
    jassert (! isAudioThread());
    programLock.enter();
    if (++programWriteDepth == 1)
    {
#if OSTRILON_TEST_SEAMS
        if (programWriteStartHook)
            programWriteStartHook();
#endif
        applyWaitingProgramLocked (false);
    }
}

void OstrilonAudioProcessor::endProgramWrite()
{
    --programWriteDepth;
    programLock.exit();
}

OstrilonAudioProcessor::ScopedProgramWrite::ScopedProgramWrite (OstrilonAudioProcessor& processorToWrite)
    : processor (processorToWrite)
{
    processor.beginProgramWrite();
}

OstrilonAudioProcessor::ScopedProgramWrite::~ScopedProgramWrite()
{
    processor.endProgramWrite();
}

void OstrilonAudioProcessor::applyWaitingProgramLocked (bool fromAudioThread)
{
    const int waiting = pendingProgram.exchange (-1, std::memory_order_acq_rel);
    if (waiting >= 0)
        selectProgramLocked (waiting, fromAudioThread);
}

//==============================================================================
int OstrilonAudioProcessor::getNumPrograms() { return numPrograms; }
int OstrilonAudioProcessor::getCurrentProgram() { return currentProgram.load(); }

void OstrilonAudioProcessor::setCurrentProgram (int index)
{
    // Every caller keeps to 0..127; anything else would leave the bank.
    if (index < 0 || index >= numPrograms)
        return;

    if (isAudioThread())
    {
        if (! programLock.tryEnter())
        {
            pendingProgram.store (index, std::memory_order_release);
            return;
        }
        applyWaitingProgramLocked (true);
        selectProgramLocked (index, true);
        programLock.exit();
        return;
    }

    beginProgramWrite();
    selectProgramLocked (index, false);
    endProgramWrite();
}

void OstrilonAudioProcessor::selectProgramLocked (int index, bool fromAudioThread)
{
    if (index == currentProgram.load())
        return;

    currentProgram.store (index);

    if (fromAudioThread || isInsideHostCall())
        hostDisplayDue.store (true, std::memory_order_release);
    else
        updateHostDisplay();

    // Right after a state restore a host may select a program; the restored
    // values stay.
    if (currentTimeMillis() - lastSetStateTime.load() < restoreGuardMillis)
        return;

    recallProgramLocked (programs[index], fromAudioThread ? ParameterNotice::now : parameterNoticeHere());
}

const juce::String OstrilonAudioProcessor::getProgramName (int index)
{
    if (index < 0 || index >= numPrograms)
        return {};
    const juce::ScopedLock lock (programLock);
    return readProgramName (programs[index].name);
}

void OstrilonAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (index < 0 || index >= numPrograms)
        return;
    beginProgramWrite();
    writeProgramName (programs[index].name, newName);
    endProgramWrite();
}

//==============================================================================
void OstrilonAudioProcessor::RecallProgram (PnxProgramStruct& program)
{
    beginProgramWrite();
    recallProgramLocked (program, parameterNoticeHere());
    endProgramWrite();
}

void OstrilonAudioProcessor::recallProgramLocked (const PnxProgramStruct& program, ParameterNotice notice,
                                                  const ExactValues* exactValues)
{
    // Resolve the entries before anything changes; the record may be the edit
    // buffer itself. Values outside the parameter's range are brought into it.
    struct Assignment
    {
        int index;
        float value;
    };
    Assignment assignments[ProgramRecord::numEntries];
    int numAssignments = 0;

    for (const auto& entry : program.params)
    {
        const int p = ProgramRecord::findParameter (entry);
        if (p < 0)
            continue;
        const int maxValue = FxParams[p].maxValue;
        const int integerValue = entry.valueMidi < 0 ? 0 : (entry.valueMidi > maxValue ? maxValue : entry.valueMidi);
        const float exact = exactValues != nullptr ? (*exactValues)[(size_t) p] : -1.0f;
        assignments[numAssignments++] = { p, exact >= 0.0f ? exact : toNormalised (integerValue, maxValue) };
    }

    if (&program != &editBuffer)
        std::memcpy (&editBuffer, &program, sizeof (editBuffer));

    const auto set = [this, notice] (int index, float value)
    {
        auto& parameter = *params[(size_t) index];
        if (notice == ParameterNotice::now)
        {
            parameter.setValueNotifyingHost (value);
            return;
        }
        parameter.setValue (value);
        parametersDue.fetch_or (1u << index, std::memory_order_acq_rel);
    };

    for (int i = 0; i < NumParams; ++i)
        set (i, toNormalised (FxParams[i].defaultValue, FxParams[i].maxValue));

    for (int a = 0; a < numAssignments; ++a)
        set (assignments[a].index, assignments[a].value);
}

OstrilonAudioProcessor::PnxProgramStruct OstrilonAudioProcessor::GenerateInitProgram (int number)
{
    PnxProgramStruct program;
    std::memset (&program, 0, sizeof (program));

    std::memcpy (program.magic, ProgramRecord::magic, sizeof (program.magic));
    program.version = ProgramRecord::currentVersion;

    std::snprintf (program.name, sizeof (program.name), "Init Program %d", number);
    std::memcpy (program.nameCopy, program.name, sizeof (program.name));
    std::memcpy (program.category, ProgramRecord::category, sizeof (ProgramRecord::category));

    for (int i = 0; i < NumParams; ++i)
        ProgramRecord::setEntry (program.params[i], i, FxParams[i].defaultValue,
                                 static_cast<float> (FxParams[i].defaultValue) / 127.0f);
    return program;
}

//==============================================================================
void OstrilonAudioProcessor::writeProgramName (char (&field)[128], const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    size_t length = std::strlen (utf8);
    if (length > sizeof (field) - 1)
    {
        length = sizeof (field) - 1;
        // The byte after the cut continues a character: drop that character whole.
        while (length > 0 && (static_cast<unsigned char> (utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memset (field, 0, sizeof (field));
    std::memcpy (field, utf8, length);
}

juce::String OstrilonAudioProcessor::readProgramName (const char (&field)[128])
{
    // Names from files may hold anything. Each byte that starts no
    // well-formed UTF-8 character, and each character that XML cannot carry
    // (control characters, U+FFFE, U+FFFF), becomes '?': the name then goes
    // into the host's state and back unchanged.
    const auto* bytes = reinterpret_cast<const unsigned char*> (field);
    const size_t length = strnlen (field, sizeof (field));
    char text[sizeof (field)] = {};
    size_t used = 0;
    for (size_t i = 0; i < length;)
    {
        uint32_t codePoint = 0;
        const size_t characterBytes = utf8text::decode (bytes + i, length - i, codePoint);
        if (characterBytes == 0 || ! utf8text::isXmlCharacter (codePoint))
        {
            text[used++] = '?';
            i += characterBytes == 0 ? 1 : characterBytes;
            continue;
        }
        std::memcpy (text + used, bytes + i, characterBytes);
        used += characterBytes;
        i += characterBytes;
    }

    return juce::String::fromUTF8 (text, static_cast<int> (used));
}
