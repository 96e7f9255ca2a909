#pragma once

// The size a benchmark runs at. KV_BENCH_SMALL=1 (scripts/benchsmoke.sh, run by CI) runs each one
// once on a small workload, to show that it still runs to its figures: such figures say nothing of
// speed, and a figure over its limit does not fail the run.

#include <QtGlobal>

namespace kvbench {

inline bool smallrun()
{
    static const bool small = qEnvironmentVariableIntValue("KV_BENCH_SMALL") != 0;
    return small;
}

// full in a real run, small in a small one.
template <typename T> T sized(T full, T small)
{
    return smallrun() ? small : full;
}

// Whether a folder's count of Brown texts will do: all 500, or in a small run a few (the smoke
// run gives one text of each genre).
inline bool enoughbrowntexts(qsizetype count)
{
    return smallrun() ? count > 1 : count == 500;
}

// The exit code of a benchmark that judges its figures against limits: 2 when one is over, in a
// real run only.
inline int verdict(bool within)
{
    return within || smallrun() ? 0 : 2;
}

} // namespace kvbench
