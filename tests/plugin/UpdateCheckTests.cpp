// The update check against a server of the test's own on the loopback
// address, and the daily gate on "tmp.bin" with a clock the test sets.

#if ! OSTRILON_TEST_SEAMS
 #error "The processor tests need OSTRILON_TEST_SEAMS, or every processor they build would ask the maker's server"
#endif

#include "LoopbackHttpServer.h"
#include "TestHelpers.h"
#include "UpdateCheck.h"

#include <chrono>
#include <string>
#include <thread>

#include <sys/stat.h>

using namespace testing_support;
namespace seams = updatecheck::testseams;

namespace
{
// juce::Time counts months from zero, so December is passed as 11. The final true makes the fields
// local time, and the result is milliseconds since the epoch.
int64_t localNoon (int year, int month, int day)
{
    return juce::Time (year, month - 1, day, 12, 0, 0, 0, true).toMilliseconds();
}

// SetUp pins every test's clock here, so the date file is expected to hold "5 Dec 2026" after a
// check.
const int64_t today = localNoon (2026, 12, 5);

// The file that the daily gate reads and rewrites, inside the data folder.
juce::File dateFile()
{
    return dataFolder().getChildFile ("tmp.bin");
}

// Polls every 5 ms and returns false once the timeout has passed. A condition already true on the
// first call returns true without sleeping.
template <typename Condition>
bool waitFor (Condition condition, int timeoutMilliseconds = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}
} // namespace

class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With no date file, any processor built in the test sees a first run unless the test
        // writes today's date first.
        resetDataFolder();
        setToday (today);
    }

    void TearDown() override
    {
        // Clears the base URL and the clock, then waits up to 15 s for background checks still
        // running; the test fails if any remain.
        seams::setBaseUrl ({});
        seams::setClock (nullptr);
        EXPECT_TRUE (seams::waitForBackgroundChecks (15000));
    }

    static void setToday (int64_t millis)
    {
        // The clock returns the captured value on every call, so time stands still until the next
        // setToday.
        seams::setClock ([millis] { return millis; });
    }

    // A processor whose daily gate finds today's date, so it starts no check.
    static std::unique_ptr<OstrilonAudioProcessor> processorWithoutDailyCheck()
    {
        // resetDataFolder removed the folder, so it must exist again before replaceWithText can
        // write the date file.
        dataFolder().createDirectory();
        dateFile().replaceWithText (updatecheck::dateText (today));
        // Counting started checks before and after construction shows the constructor's gate found
        // today's date and started none.
        const int before = seams::backgroundChecksStarted();
        auto processor = std::make_unique<OstrilonAudioProcessor>();
        EXPECT_EQ (seams::backgroundChecksStarted(), before);
        return processor;
    }
};

TEST_F (UpdateCheckTest, ServerRepliesBecomeStatusAndMessage)
{
    struct Case
    {
        const char* name;
        std::string body;
        int httpStatus;
        bool serverRuns;
        UpdateStatus status;
        const char* message; // after a message "earlier" was standing
    };
    // Each case first publishes UpToDate with "earlier". An expected message of "earlier"
    // therefore means that a failed, empty or oversized reply set the status to NetworkError but
    // kept the standing message. Replies of 1.0.2 or older give UpToDate, and newer ones give
    // Available with the trimmed version.
    const Case cases[] = {
        { "newer", "1.0.3", 200, true, UpdateStatus::Available, "A new update is available (version: 1.0.3)." },
        { "newer by number", "1.0.10", 200, true, UpdateStatus::Available, "A new update is available (version: 1.0.10)." },
        { "the same", "1.0.2", 200, true, UpdateStatus::UpToDate, "You're up to date.\nVersion: 1.0.2" },
        { "the same with a line break", "1.0.2\n", 200, true, UpdateStatus::UpToDate, "You're up to date.\nVersion: 1.0.2" },
        { "padded", " \t1.1\r\n", 200, true, UpdateStatus::Available, "A new update is available (version: 1.1)." },
        { "older", "0.9.9", 200, true, UpdateStatus::UpToDate, "You're up to date.\nVersion: 0.9.9" },
        { "empty", "", 200, true, UpdateStatus::NetworkError, "earlier" },
        { "only white space", "\r\n", 200, true, UpdateStatus::NetworkError, "earlier" },
        { "not found", "1.0.3", 404, true, UpdateStatus::NetworkError, "earlier" },
        { "server error", "1.0.3", 500, true, UpdateStatus::NetworkError, "earlier" },
        { "oversized", std::string (5000, '9'), 200, true, UpdateStatus::NetworkError, "earlier" },
        { "no server", "", 200, false, UpdateStatus::NetworkError, "earlier" },
    };

    // Built with today's date already stored, so the only checks in this test are the CheckUpdate
    // calls below.
    auto processor = processorWithoutDailyCheck();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<LoopbackHttpServer> server;
        if (c.serverRuns)
        {
            server = std::make_unique<LoopbackHttpServer> (c.body, c.httpStatus);
            ASSERT_FALSE (server->baseUrl().empty());
            seams::setBaseUrl (server->baseUrl());
        }
        else
        {
            // No server listens at this address, so the request fails to connect.
            seams::setBaseUrl (LoopbackHttpServer::addressWithNoServer());
        }
        processor->updateState->publish ({ UpdateStatus::UpToDate, "earlier" });

        // The status is read right after this call with no waiting, so CheckUpdate must have
        // finished before it returns.
        processor->CheckUpdate();

        EXPECT_EQ (processor->getUpdateStatus(), c.status);
        EXPECT_EQ (processor->getUpdateMessage(), juce::String (c.message));
        if (server != nullptr)
        {
            // Exactly one request line per case, in this form, shows that each check makes a
            // single GET.
            EXPECT_EQ (server->requestLines(), std::vector<std::string> { "GET /verifyversion.asp?PID=PQMW HTTP/1.1" });
        }
    }
}

TEST_F (UpdateCheckTest, VersionsCompareNumberByNumber)
{
    struct Case
    {
        const char* version;
        bool newer;
    };
    const Case cases[] = {
        { "1.0.3", true },     { "1.0.10", true },  { "1.1", true },       { "2", true },
        { "1.0.2", false },    { "1.0.1", false },  { "0.9.9", false },    { "1.0", false },
        { "1.0.2.0", false },  { "1.0.02", false }, { "01.0.2", false },   { "1.0.2.1", true },
        { "1.0.0010", true },  { "1.00.3", true },  { "1.0.99999999999999999999", true },
        // Not a plain version: JUCE's natural comparison decides.
        { "1.0.3-beta", true }, { "1.0.1b", false }, { "<html>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (updatecheck::isNewerVersion (c.version, "1.0.2"), c.newer) << c.version;
}

TEST_F (UpdateCheckTest, DateTextIsDayShortMonthAndYear)
{
    // The output has the day without a leading zero, the short English month and a four-digit
    // year. The July pair, with months counted from 6, checks one minute before local midnight and
    // midnight itself.
    EXPECT_EQ (updatecheck::dateText (localNoon (2026, 12, 5)), "5 Dec 2026");
    EXPECT_EQ (updatecheck::dateText (localNoon (2027, 1, 1)), "1 Jan 2027");
    EXPECT_EQ (updatecheck::dateText (localNoon (2028, 2, 29)), "29 Feb 2028");
    EXPECT_EQ (updatecheck::dateText (juce::Time (2026, 6, 14, 23, 59, 0, 0, true).toMilliseconds()), "14 Jul 2026");
    EXPECT_EQ (updatecheck::dateText (juce::Time (2026, 6, 15, 0, 0, 0, 0, true).toMilliseconds()), "15 Jul 2026");
}

TEST_F (UpdateCheckTest, DailyGateDecidesFromTheDateFile)
{
    struct Case
    {
        const char* name;
        const char* stored; // nullptr: no file
        bool due;
    };
    // The gate is due whenever the first line, without a trailing LF or CR LF, differs from
    // today's text. This includes a later date, an empty file and a zero-padded day such as "05
    // Dec 2026".
    const Case cases[] = {
        { "first run", nullptr, true },
        { "same day", "5 Dec 2026", false },
        { "next day", "4 Dec 2026", true },
        { "date set back", "6 Dec 2026", true },
        { "trailing line break", "5 Dec 2026\n", false },
        { "trailing CR LF", "5 Dec 2026\r\n", false },
        { "empty file", "", true },
        { "first line only counts", "4 Dec 2026\n5 Dec 2026", true },
        { "other text", "05 Dec 2026", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetDataFolder();
        if (c.stored != nullptr)
        {
            dataFolder().createDirectory();
            ASSERT_TRUE (dateFile().replaceWithText (c.stored));
        }
        EXPECT_EQ (updatecheck::passDailyGate (dateFile(), "5 Dec 2026"), c.due);

        juce::MemoryBlock bytes;
        // Whatever the gate decided, it leaves the file holding exactly today's text.
        ASSERT_TRUE (dateFile().loadFileAsData (bytes));
        EXPECT_EQ (bytes.toString(), "5 Dec 2026"); // no line break, no byte-order mark
    }
}

TEST_F (UpdateCheckTest, DailyGateReadsOnlyTheStartOfALargeDateFile)
{
    struct Case
    {
        const char* name;
        std::string head; // followed by 20 MB of line breaks
        bool due;
    };
    // A 100-character first line is due even when it begins with today's date, because the whole
    // first line must match.
    const Case cases[] = {
        { "line breaks only", "", true },
        { "today first", "5 Dec 2026", false },
        { "another day first", "4 Dec 2026", true },
        { "a long first line", std::string (100, 'x'), true },
        { "today inside a long first line", "5 Dec 2026" + std::string (100, ' '), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetDataFolder();
        dataFolder().createDirectory();
        {
            juce::FileOutputStream out (dateFile());
            ASSERT_TRUE (out.openedOk());
            out.write (c.head.data(), c.head.size());
            // 20u << 20 is 20 × 1,048,576 = 20,971,520 line-break bytes, so finishing within the
            // budget shows that only the start of the file is read.
            out.writeRepeatedByte ('\n', 20u << 20);
        }

        // Starts opposite to the expected answer, so a gate that never assigns it fails the check.
        bool due = ! c.due;
        const auto taken = millisecondsTaken ([&] { due = updatecheck::passDailyGate (dateFile(), "5 Dec 2026"); });
        EXPECT_EQ (due, c.due);
        EXPECT_LT (taken, (double) timeBudget (std::chrono::milliseconds (250)).count());
        EXPECT_EQ (dateFile().loadFileAsString(), "5 Dec 2026");
    }
}

TEST_F (UpdateCheckTest, DailyGateDoesNotWaitOnAPipe)
{
    dataFolder().createDirectory();
    // A POSIX open of a named pipe for reading blocks until a writer appears. The gate must
    // neither block on it nor keep it: afterwards the path reads as today's date.
    ASSERT_EQ (mkfifo (dateFile().getFullPathName().toRawUTF8(), 0600), 0);
    bool due = false;
    // If the gate blocks, the 20-second watchdog ends the test program.
    expectFinishesWithin (std::chrono::seconds (20), [&] { due = updatecheck::passDailyGate (dateFile(), "5 Dec 2026"); });
    EXPECT_TRUE (due);
    EXPECT_EQ (dateFile().loadFileAsString(), "5 Dec 2026");
}

TEST_F (UpdateCheckTest, FirstProcessorOfEachDayStartsOneCheck)
{
    // A server answering 1.0.2 makes this check's result UpToDate.
    LoopbackHttpServer server ("1.0.2");
    seams::setBaseUrl (server.baseUrl());

    const int before = seams::backgroundChecksStarted();
    // SetUp removed the data folder, so this constructor finds no date file, starts exactly one
    // check and writes today's date at once.
    auto first = std::make_unique<OstrilonAudioProcessor>(); // fresh data folder
    EXPECT_EQ (seams::backgroundChecksStarted(), before + 1);
    EXPECT_EQ (dateFile().loadFileAsString(), "5 Dec 2026");

    // The result reaches the processor that is still alive.
    EXPECT_TRUE (waitFor ([&] { return first->getUpdateStatus() != UpdateStatus::None; }));
    EXPECT_EQ (first->getUpdateStatus(), UpdateStatus::UpToDate);
    EXPECT_EQ (first->getUpdateMessage(), "You're up to date.\nVersion: 1.0.2");
    EXPECT_EQ (server.requestLines().size(), 1u);

    struct Step
    {
        int64_t now;
        int checks;
        const char* stored;
    };
    // Each step builds a processor at a set time. A stored date that differs, later or earlier,
    // starts one check and stores the new date. The same day, even an hour later, starts none.
    const Step steps[] = {
        { today, 0, "5 Dec 2026" },                  // same day, another instance
        { today + 3600 * 1000, 0, "5 Dec 2026" },    // an hour later
        { localNoon (2026, 12, 6), 1, "6 Dec 2026" }, // next day
        { localNoon (2026, 12, 6), 0, "6 Dec 2026" },
        { localNoon (2026, 12, 2), 1, "2 Dec 2026" }, // clock set back
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.stored);
        setToday (step.now);
        const int started = seams::backgroundChecksStarted();
        // Only the constructor's start count is checked. TearDown waits for the check that this
        // processor starts.
        OstrilonAudioProcessor another;
        EXPECT_EQ (seams::backgroundChecksStarted(), started + step.checks);
        EXPECT_EQ (dateFile().loadFileAsString(), step.stored);
    }
}

TEST_F (UpdateCheckTest, DestructionNeverWaitsForTheServer)
{
    LoopbackHttpServer slowServer ("1.0.3", 200, 20000);
    seams::setBaseUrl (slowServer.baseUrl());

    auto processor = std::make_unique<OstrilonAudioProcessor>();
    // Waiting for the request line puts the check in flight before the processor is destroyed.
    ASSERT_TRUE (waitFor ([&] { return ! slowServer.requestLines().empty(); }));
    // A weak_ptr observes the shared state without keeping it alive.
    const std::weak_ptr<UpdateCheckState> state = processor->updateState;

    const auto start = std::chrono::steady_clock::now();
    processor.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    // The processor's destructor returns in under a second although the check is still waiting on
    // the server.
    EXPECT_LT (took, std::chrono::milliseconds (1000));

    // The cancelled check ends well before the server would answer, and
    // nothing keeps the shared state alive afterwards.
    EXPECT_TRUE (seams::waitForBackgroundChecks (5000));
    // Expiry shows that the background check dropped its reference too, not just the processor.
    EXPECT_TRUE (state.expired());
}

TEST_F (UpdateCheckTest, ReaderAlwaysSeesTheMessageOfTheStatusItRead)
{
    UpdateCheckState state;
    std::atomic<bool> running { true };
    std::thread writer ([&] {
        // The writer cycles through publish Available, publish UpToDate and setStatus None as fast
        // as it can, so each take races every kind of write.
        for (int i = 0; running; ++i)
        {
            if (i % 3 == 0)
                state.publish ({ UpdateStatus::Available, "A new update is available (version: 9." + juce::String (i) + ")." });
            else if (i % 3 == 1)
                state.publish ({ UpdateStatus::UpToDate, "You're up to date.\nVersion: " + juce::String (i) });
            else
                state.setStatus (UpdateStatus::None);
        }
    });

    int seen = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (200);
    while (std::chrono::steady_clock::now() < end)
    {
        // take returns status and message as one pair. A message belonging to the other status
        // would show they were read at different moments.
        const auto result = state.take();
        if (result.status == UpdateStatus::Available)
        {
            ASSERT_TRUE (result.message.startsWith ("A new update")) << result.message;
        }
        else if (result.status == UpdateStatus::UpToDate)
        {
            ASSERT_TRUE (result.message.startsWith ("You're up to date.")) << result.message;
        }
        // Counting non-None results makes sure the race produced at least one status to check.
        seen += result.status != UpdateStatus::None ? 1 : 0;
    }
    running = false;
    writer.join();
    EXPECT_GT (seen, 0);

    state.publish ({ UpdateStatus::UpToDate, "kept" });
    // Publishing an empty message keeps the previous one, so NetworkError comes with "kept". The
    // take then resets the status to None.
    state.publish ({ UpdateStatus::NetworkError, {} });
    const auto taken = state.take();
    EXPECT_EQ (taken.status, UpdateStatus::NetworkError);
    EXPECT_EQ (taken.message, "kept");
    EXPECT_EQ (state.status(), UpdateStatus::None);
}
