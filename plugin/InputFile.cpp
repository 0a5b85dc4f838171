#include "InputFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inputfile
{
bool readStart (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data)
{
    data.reset();

    // Opened without blocking, so a pipe without a writer does not hold the
    // open; then anything but a regular file is left alone.
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return false;

    struct stat status {};
    bool ok = ::fstat (descriptor, &status) == 0 && S_ISREG (status.st_mode);
    if (ok)
    {
        // Read to the end or to maxBytes, whichever comes first: the file may
        // have changed size since fstat.
        juce::MemoryOutputStream out (data, false);
        char buffer[16384];
        while (out.getDataSize() < maxBytes)
        {
            const size_t wanted = juce::jmin (sizeof (buffer), maxBytes - out.getDataSize());
            const auto got = ::read (descriptor, buffer, wanted);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                ok = got == 0;
                break;
            }
            out.write (buffer, static_cast<size_t> (got));
        }
    }
    if (! ok)
        data.reset();

    ::close (descriptor);
    return ok;
}
} // namespace inputfile
