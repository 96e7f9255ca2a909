#pragma once

// Enumerations and records shared by every subsystem.

#include <array>
#include <cstdint>

// Which sides show lines of a DIY corpus.
enum TResultSource : std::uint8_t { rsNeitherDIY, rsLeftDIY, rsRightDIY, rsBothDIY };

// The marking and filter state of the two line grids.
enum TLinesFilterState : std::uint8_t {
    lfsUnfilteredNoCheckboxes,
    lfsUnfiltered,
    lfsLeftfiltered,
    lfsLeftFilteredRightNoCheckboxes,
    lfsRightfiltered,
    lfsRightfilteredLeftNoCheckboxes,
    lfsBothfiltered,
    lfsComparemode,
};

// Entry 0: the lines counted; entry k (1..51): those of them with priming feature k.
using featurearrayset = std::array<std::int32_t, 52>;
