#pragma once
// The update check: the daily gate on "tmp.bin", the request to the maker's
// server and the result the editor shows.
//
// Threads
// - The gate runs in the processor's constructor (host's message thread) and
//   may start one background check on a thread of its own.
// - The background check writes its result into the processor's
//   UpdateCheckState, which it holds only weakly: once the processor is gone
//   the result is dropped. Destroying the state (with its processor) cancels
//   the request without waiting for it.
// - CheckUpdate (the menu's "Check for updates") runs the request on the
//   message thread and blocks it until the reply or the failure.
// - The editor reads and resets the result on the message thread.
// - When the module is unloaded (or the process ends), checks still running
//   are cancelled and joined, so no thread runs code that is gone.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "PluginProcessor.h"

namespace updatecheck
{
class BackgroundCheck;

// "5 Dec 2026": the local date of the given time, as JUCE's Time::toString
// writes the date alone.
juce::String dateText (int64_t millisecondsSinceEpoch);

// The daily gate on the date file: true when a check is due (the file is
// missing or unreadable, or its first line differs from today). Reads no
// more than the file's first bytes (a date is short) and never waits on a
// pipe. Always leaves today's date in the file, without a line break.
bool passDailyGate (const juce::File& dateFile, const juce::String& today);

// The server's reply turned into the result: an empty reply (after trimming
// white space) is a network error; otherwise Available when the version is
// newer than this build's, else UpToDate. The message goes with the status.
struct Result
{
    UpdateStatus status = UpdateStatus::None;
    juce::String message;
};
Result interpretReply (const juce::String& reply);

// True when the version text is newer than the installed one. Dotted numbers
// compare numerically component by component (missing components count as
// 0); other texts by JUCE's natural comparison.
bool isNewerVersion (const juce::String& version, const juce::String& installed);

// The request URL: the server's base address and the product's query.
juce::String requestUrl();
} // namespace updatecheck

// Result of the update check, shared by a processor and the check it started.
// Status and message are published together under one lock, the message
// first; the status alone can also be read without the lock.
struct UpdateCheckState
{
    UpdateCheckState() = default;
    ~UpdateCheckState(); // cancels a background check still running
    UpdateCheckState (const UpdateCheckState&) = delete;
    UpdateCheckState& operator= (const UpdateCheckState&) = delete;

    // Any thread; no lock.
    UpdateStatus status() const noexcept;

    // Any thread but the audio thread.
    updatecheck::Result read() const;        // status and the message that belongs to it
    updatecheck::Result take();              // read, then back to None (the editor shows it once)
    void setStatus (UpdateStatus newStatus); // the message stays
    void publish (const updatecheck::Result& result); // NetworkError keeps the message

    // The check the daily gate started: written once by the gate in the
    // constructor, read by the destructor above.
    std::shared_ptr<updatecheck::BackgroundCheck> backgroundCheck;

private:
    std::atomic<int> statusValue { static_cast<int> (UpdateStatus::None) };
    mutable std::mutex lock;
    juce::String message; // under lock
};

#if OSTRILON_TEST_SEAMS
// Test builds only. Release builds have none of these: they always ask
// "https://" + OSTRILON_UPDATE_HOST and use the system clock.
namespace updatecheck::testseams
{
// Base address ("http://127.0.0.1:port"); empty goes back to the environment
// variable OSTRILON_UPDATE_BASE_URL, then to the build's host.
void setBaseUrl (const juce::String& baseUrl);

// The clock the daily gate uses; null goes back to the processor's own.
void setClock (std::function<int64_t()> clock);
std::function<int64_t()> clock();

// Background checks started by daily gates in this process so far.
int backgroundChecksStarted();

// Waits until no background check runs; false on time-out.
bool waitForBackgroundChecks (int timeoutMilliseconds);
} // namespace updatecheck::testseams
#endif
