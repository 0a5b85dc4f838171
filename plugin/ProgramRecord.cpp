/*
 * Reads and rewrites the fixed-layout program record without allocating. findParameter matches an
 * entry's id against the parameter table; setEntry writes a table id and two values;
 * isInTableOrder and putEntriesInTableOrder both rely on findParameter to decide whether entry i
 * holds parameter i.
 */
#include "ProgramRecord.h"

#include <cstring>

using namespace Ostrilonparam;

namespace ProgramRecord
{
bool hasMagic (const Record& record) noexcept
{
    return std::memcmp (record.magic, magic, sizeof (magic)) == 0;
}

int findParameter (const Entry& entry) noexcept
{
    // Bounded by the id field because an id filling all 16 bytes has no terminating zero.
    const size_t length = strnlen (entry.id, sizeof (entry.id));
    if (length == 0)
        return -1;

    for (int i = 0; i < NumParams; ++i)
        if (std::strlen (FxParams[i].id) == length && std::memcmp (FxParams[i].id, entry.id, length) == 0)
            return i;
    return -1;
}

void setEntry (Entry& entry, int parameterIndex, int32_t valueMidi, float valueFloat) noexcept
{
    // Clearing first leaves zeros after a shorter id, so findParameter's strnlen stops where the
    // id ends.
    std::memset (entry.id, 0, sizeof (entry.id));
    std::memcpy (entry.id, FxParams[parameterIndex].id, std::strlen (FxParams[parameterIndex].id));
    entry.valueMidi = valueMidi;
    entry.valueFloat = valueFloat;
}

bool namesParametersBeyondTable (const Record& record) noexcept
{
    for (int e = NumParams; e < numEntries; ++e)
        if (findParameter (record.params[e]) >= 0)
            return true;
    return false;
}

bool isInTableOrder (const Record& record) noexcept
{
    for (int e = 0; e < NumParams; ++e)
    {
        const int p = findParameter (record.params[e]);
        if (p >= 0 && p != e)
            return false;
    }
    return ! namesParametersBeyondTable (record);
}

void putEntriesInTableOrder (Record& record) noexcept
{
    Entry ordered[NumParams];
    std::memset (ordered, 0, sizeof (ordered));

    // All 256 entries are scanned in order, so a later entry naming the same parameter overwrites
    // an earlier one.
    for (const auto& entry : record.params)
    {
        const int p = findParameter (entry);
        if (p >= 0)
            setEntry (ordered[p], p, entry.valueMidi, entry.valueFloat);
    }

    // The whole array is cleared because ordered covers only the first NumParams entries; entries
    // 20..255 end up zero.
    std::memset (record.params, 0, sizeof (record.params));
    std::memcpy (record.params, ordered, sizeof (ordered));
}
} // namespace ProgramRecord
