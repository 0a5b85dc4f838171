// The host's state block as setStateInformation reads it. A block that is
// not JUCE's wrapper around a well-formed state document changes nothing;
// whatever a block restores, the state the processor then writes restores to
// itself.

#include "FuzzSupport.h"
#include "XmlAgreement.h"

#include <algorithm>
#include <cstring>

using namespace fuzzsupport;

namespace
{
// The XML text the block carries, as the reader takes it (without the
// reader's own limits, which only refuse more).
bool textOf (const uint8_t* data, size_t size, const char*& text, size_t& length)
{
    if (size < 9 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return false;
    const auto field = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (data + 4));
    if (field <= 0)
        return false;
    text = reinterpret_cast<const char*> (data + 8);
    length = strnlen (text, std::min (static_cast<size_t> (field), size - 8));
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t> (INT32_MAX))
        return 0;
    auto& processor = sharedProcessor();

    const char* text = nullptr;
    size_t length = 0;
    const bool wrapped = textOf (data, size, text, length);
    if (wrapped)
        xmlagreement::check (text, length);

    const Snapshot before (processor);
    processor.setStateInformation (data, static_cast<int> (size));

    const bool mayRestore = wrapped && isDocumentWithRoot (text, length, "OTLPRESET");
    if (! mayRestore)
        check (Snapshot (processor) == before, "a block that is not a state changed the processor");

    checkStateRestoresToItself (processor);
    return 0;
}
