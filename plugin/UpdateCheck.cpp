#include "UpdateCheck.h"

#include "InputFile.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#ifndef OSTRILON_UPDATE_HOST
 #error "OSTRILON_UPDATE_HOST names the maker's web server (a CMake cache variable)"
#endif

namespace updatecheck
{
namespace
{
#ifdef JucePlugin_VersionString
const char* const installedVersion = JucePlugin_VersionString;
#else
const char* const installedVersion = "1.0.2";
#endif

const char* const requestPath = "/verifyversion.asp?PID=PQMW";

// A date file holds one short line; what lies beyond this is never read.
constexpr size_t maxDateFileBytes = 64;

// A reply is a version number; anything longer than this is not one.
constexpr size_t maxReplyBytes = 4096;

// Bounds the connection and a stalled transfer, so that neither the menu's
// check nor a cancelled one hangs for curl's default five minutes.
constexpr int connectionTimeoutMs = 10000;

#if OSTRILON_TEST_SEAMS
std::mutex seamLock;
juce::String baseUrlOverride;            // under seamLock
std::function<int64_t()> clockOverride;  // under seamLock
std::atomic<int> checksStarted { 0 };
#endif

juce::String baseUrl()
{
#if OSTRILON_TEST_SEAMS
    {
        const std::lock_guard<std::mutex> guard (seamLock);
        if (baseUrlOverride.isNotEmpty())
            return baseUrlOverride;
    }
    if (const char* fromEnvironment = std::getenv ("OSTRILON_UPDATE_BASE_URL"))
        if (*fromEnvironment != 0)
            return juce::String (fromEnvironment);
#endif
    return juce::String ("https://") + OSTRILON_UPDATE_HOST;
}

bool isDottedNumber (const juce::String& text)
{
    if (text.isEmpty() || text.startsWithChar ('.') || text.endsWithChar ('.') || text.contains (".."))
        return false;
    return text.containsOnly ("0123456789.");
}

// Compares two runs of decimal digits by value, whatever their length.
int compareDigitRuns (juce::String a, juce::String b)
{
    a = a.trimCharactersAtStart ("0");
    b = b.trimCharactersAtStart ("0");
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;
    return a.compare (b);
}
} // namespace

//==============================================================================
// A running background request that another thread may cancel.
class BackgroundCheck
{
public:
    // Any thread. Stops the request as soon as curl notices; never waits for
    // the network.
    void cancel()
    {
        const std::lock_guard<std::mutex> guard (lock);
        cancelled = true;
        if (stream != nullptr)
            stream->cancel();
    }

    bool isCancelled() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return cancelled;
    }

    // The check's thread, around the stream's life. attach is false once
    // cancelled.
    bool attach (juce::WebInputStream& streamToUse)
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (cancelled)
            return false;
        stream = &streamToUse;
        return true;
    }

    void detach()
    {
        const std::lock_guard<std::mutex> guard (lock);
        stream = nullptr;
    }

    // The check's thread: the stream's error state, read while no cancel runs
    // (JUCE's cancel frees the handle that isError looks at, without a lock
    // that isError takes).
    bool streamFailed (const juce::WebInputStream& streamToAsk) const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return streamToAsk.isError();
    }

    std::atomic<bool> finished { false }; // the check's thread sets it last

private:
    mutable std::mutex lock;
    juce::WebInputStream* stream = nullptr; // under lock
    bool cancelled = false;                 // under lock
};

namespace
{
// The whole reply as text, or empty on any failure: no connection, an HTTP
// status other than 2xx, a broken transfer, an oversized reply, a cancel.
juce::String fetchReply (const juce::String& url, BackgroundCheck* check)
{
    juce::WebInputStream stream (juce::URL (url), false);
    stream.withConnectionTimeout (connectionTimeoutMs);
    stream.withNumRedirectsToFollow (5);

    if (check != nullptr && ! check->attach (stream))
        return {};

    const auto failed = [&stream, check] { return check != nullptr ? check->streamFailed (stream) : stream.isError(); };

    juce::MemoryBlock body;
    bool ok = stream.connect (nullptr) && ! failed()
              && stream.getStatusCode() >= 200 && stream.getStatusCode() < 300;

    while (ok && ! stream.isExhausted())
    {
        char buffer[512];
        const int got = stream.read (buffer, static_cast<int> (sizeof (buffer)));
        if (got <= 0)
            break;
        body.append (buffer, static_cast<size_t> (got));
        ok = body.getSize() <= maxReplyBytes;
    }
    ok = ok && ! failed();

    if (check != nullptr)
        check->detach();

    if (! ok || body.isEmpty())
        return {};
    return juce::String::createStringFromData (body.getData(), static_cast<int> (body.getSize()));
}

void runBackgroundCheck (BackgroundCheck& check, const std::weak_ptr<UpdateCheckState>& target, const juce::String& url)
{
    const auto reply = fetchReply (url, &check);
    if (check.isCancelled())
        return;
    if (auto state = target.lock())
        state->publish (interpretReply (reply));
}

//==============================================================================
// Every background check of this module, so that none outlives its code.
class RunningChecks
{
public:
    static RunningChecks& instance()
    {
        static RunningChecks checks;
        return checks;
    }

    // Message thread. False when the thread cannot be started.
    bool start (const std::shared_ptr<UpdateCheckState>& state, const juce::String& url)
    {
        auto check = std::make_shared<BackgroundCheck>();
        const std::weak_ptr<UpdateCheckState> target = state;

        const std::lock_guard<std::mutex> guard (lock);
        joinFinished();
        try
        {
            entries.reserve (entries.size() + 1);
            std::thread thread ([check, target, url] {
                runBackgroundCheck (*check, target, url);
                check->finished.store (true, std::memory_order_release);
            });
            entries.push_back ({ std::move (thread), check });
        }
        catch (...)
        {
            return false;
        }
        state->backgroundCheck = std::move (check);
        return true;
    }

    bool waitUntilIdle (int timeoutMilliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
        for (;;)
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                joinFinished();
                if (entries.empty())
                    return true;
            }
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    // Module unload or process end: cancel whatever still runs, then join it.
    ~RunningChecks()
    {
        const std::lock_guard<std::mutex> guard (lock);
        for (auto& entry : entries)
            entry.check->cancel();
        for (auto& entry : entries)
            if (entry.thread.joinable())
                entry.thread.join();
    }

    RunningChecks (const RunningChecks&) = delete;
    RunningChecks& operator= (const RunningChecks&) = delete;

private:
    RunningChecks()
    {
        // Makes JUCE set up its curl state (and the lock that guards it) before
        // this object exists, so that it is torn down after this object.
        const juce::WebInputStream probe (juce::URL ("http://127.0.0.1/"), false);
    }

    // Under lock: joins threads that are done (join returns at once).
    void joinFinished()
    {
        for (auto it = entries.begin(); it != entries.end();)
        {
            if (it->check->finished.load (std::memory_order_acquire))
            {
                it->thread.join();
                it = entries.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    struct Entry
    {
        std::thread thread;
        std::shared_ptr<BackgroundCheck> check;
    };

    std::mutex lock;
    std::vector<Entry> entries; // under lock
};
} // namespace

//==============================================================================
juce::String dateText (int64_t millisecondsSinceEpoch)
{
    return juce::Time (static_cast<juce::int64> (millisecondsSinceEpoch)).toString (true, false);
}

bool passDailyGate (const juce::File& dateFile, const juce::String& today)
{
    // Only the start of the file can matter: a first line longer than a date
    // differs from today's whatever follows, so reading it no further gives
    // the answer reading the whole file would.
    jassert (today.getNumBytesAsUTF8() + 4 < maxDateFileBytes);

    bool due = true;
    juce::MemoryBlock start;
    if (inputfile::readStart (dateFile, maxDateFileBytes, start))
    {
        // Zero bytes behind the data end a character cut off at its end.
        const auto size = start.getSize();
        start.ensureSize (size + 4, true);
        juce::StringArray lines;
        lines.addLines (juce::String::createStringFromData (start.getData(), static_cast<int> (size)));
        due = lines.isEmpty() || lines[0] != today;
    }
    else if (! dateFile.exists())
    {
        dateFile.create(); // with the data folder
    }

    // Replaced whole (temporary file and rename), with no byte-order mark.
    dateFile.replaceWithText (today, false, false, nullptr);
    return due;
}

bool isNewerVersion (const juce::String& version, const juce::String& installed)
{
    if (! isDottedNumber (version) || ! isDottedNumber (installed))
        return version.compareNatural (installed) > 0;

    const auto ours = juce::StringArray::fromTokens (installed, ".", "");
    const auto theirs = juce::StringArray::fromTokens (version, ".", "");
    for (int i = 0; i < juce::jmax (ours.size(), theirs.size()); ++i)
    {
        const int order = compareDigitRuns (i < theirs.size() ? theirs[i] : "0", i < ours.size() ? ours[i] : "0");
        if (order != 0)
            return order > 0;
    }
    return false;
}

Result interpretReply (const juce::String& reply)
{
    const auto version = reply.trim();
    if (version.isEmpty())
        return { UpdateStatus::NetworkError, {} };
    if (isNewerVersion (version, installedVersion))
        return { UpdateStatus::Available, "A new update is available (version: " + version + ")." };
    return { UpdateStatus::UpToDate, "You're up to date.\nVersion: " + version };
}

juce::String requestUrl()
{
    return baseUrl() + requestPath;
}

#if OSTRILON_TEST_SEAMS
namespace testseams
{
void setBaseUrl (const juce::String& url)
{
    const std::lock_guard<std::mutex> guard (seamLock);
    baseUrlOverride = url;
}

void setClock (std::function<int64_t()> newClock)
{
    const std::lock_guard<std::mutex> guard (seamLock);
    clockOverride = std::move (newClock);
}

std::function<int64_t()> clock()
{
    const std::lock_guard<std::mutex> guard (seamLock);
    return clockOverride;
}

int backgroundChecksStarted()
{
    return checksStarted.load();
}

bool waitForBackgroundChecks (int timeoutMilliseconds)
{
    return RunningChecks::instance().waitUntilIdle (timeoutMilliseconds);
}
} // namespace testseams
#endif
} // namespace updatecheck

//==============================================================================
UpdateCheckState::~UpdateCheckState()
{
    if (backgroundCheck != nullptr)
        backgroundCheck->cancel();
}

UpdateStatus UpdateCheckState::status() const noexcept
{
    return static_cast<UpdateStatus> (statusValue.load (std::memory_order_acquire));
}

updatecheck::Result UpdateCheckState::read() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return { static_cast<UpdateStatus> (statusValue.load (std::memory_order_relaxed)), message };
}

updatecheck::Result UpdateCheckState::take()
{
    const std::lock_guard<std::mutex> guard (lock);
    updatecheck::Result result { static_cast<UpdateStatus> (statusValue.load (std::memory_order_relaxed)), message };
    statusValue.store (static_cast<int> (UpdateStatus::None), std::memory_order_release);
    return result;
}

void UpdateCheckState::setStatus (UpdateStatus newStatus)
{
    const std::lock_guard<std::mutex> guard (lock);
    statusValue.store (static_cast<int> (newStatus), std::memory_order_release);
}

void UpdateCheckState::publish (const updatecheck::Result& result)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (result.status != UpdateStatus::NetworkError)
        message = result.message;
    statusValue.store (static_cast<int> (result.status), std::memory_order_release);
}

//==============================================================================
void OstrilonAudioProcessor::runDailyUpdateGate()
{
    updateState = std::make_shared<UpdateCheckState>();

    auto now = currentTimeMillis ? currentTimeMillis() : static_cast<int64_t> (juce::Time::currentTimeMillis());
#if OSTRILON_TEST_SEAMS
    if (auto clock = updatecheck::testseams::clock())
        now = clock();
#endif

    const juce::File dateFile (dataFolder + "tmp.bin");
    if (! updatecheck::passDailyGate (dateFile, updatecheck::dateText (now)))
        return;

    // When no thread can be started the status stays None.
    if (updatecheck::RunningChecks::instance().start (updateState, updatecheck::requestUrl()))
    {
#if OSTRILON_TEST_SEAMS
        updatecheck::checksStarted.fetch_add (1);
#endif
    }
}

void OstrilonAudioProcessor::CheckUpdate()
{
    updateState->publish (updatecheck::interpretReply (updatecheck::fetchReply (updatecheck::requestUrl(), nullptr)));
}

UpdateStatus OstrilonAudioProcessor::getUpdateStatus() const
{
    return updateState->status();
}

juce::String OstrilonAudioProcessor::getUpdateMessage() const
{
    return updateState->read().message;
}
