#pragma once
// The scan's rule (stepScan) followed by a thread that does not know where
// the scan stands: from the set of places it may stand at, the places it may
// stand at after a line, and whether the line may count an abort. Made from
// the rule itself, at compile time, so that the workers' counts and bounds
// follow any change of it. What the workers rely on is checked here too: a
// line that is neither a skip nor an abort line adds a transfer wherever the
// scan stands, and leaves it at the top, so that after one the place is
// known again.

#include <array>
#include <cstdint>

#include "log/log_scanner.h"

namespace talwnd {

// A set of places, one bit for each.
using ScanPlaces = std::uint8_t;

inline constexpr std::array<ScanPlace, 4> everyScanPlace = {ScanPlace::top, ScanPlace::afterAbort,
                                                            ScanPlace::afterAbortSkip, ScanPlace::countsNext};

constexpr ScanPlaces placeBit(ScanPlace place) { return static_cast<ScanPlaces>(1u << static_cast<unsigned>(place)); }

inline constexpr ScanPlaces anyPlace = [] {
    ScanPlaces places = 0;
    for (const ScanPlace place : everyScanPlace) places |= placeBit(place);
    return places;
}();

struct PlacesStep {
    ScanPlaces after;  // where the scan may stand after the line
    bool mayCount;     // the line may count an abort; where one place was possible, it does
};

constexpr PlacesStep stepPlaces(ScanPlaces places, bool skipLine, bool abortLine) {
    PlacesStep step{0, false};
    for (const ScanPlace from : everyScanPlace) {
        if ((places & placeBit(from)) == 0) continue;
        ScanPlace place = from;
        step.mayCount = stepScan(place, skipLine, abortLine).countsAbort || step.mayCount;
        step.after |= placeBit(place);
    }
    return step;
}

namespace detail {

constexpr bool transferLinesAreKnown() {
    for (const ScanPlace from : everyScanPlace) {
        ScanPlace place = from;
        if (!stepScan(place, false, false).addsTransfer || place != ScanPlace::top) return false;
        for (const bool skip : {false, true}) {
            for (const bool abort : {false, true}) {
                if (!skip && !abort) continue;
                place = from;
                if (stepScan(place, skip, abort).addsTransfer) return false;
            }
        }
    }
    return true;
}

}  // namespace detail

static_assert(detail::transferLinesAreKnown(),
              "the scan on several threads takes every line that is neither a skip nor an abort line as a "
              "completed transfer, after which the scan stands at the top");

// Every step from every set, for the lookup of one per line of a chunk.
inline constexpr auto placesSteps = [] {
    std::array<std::array<PlacesStep, 4>, 16> steps{};
    for (unsigned places = 0; places < 16; ++places)
        for (unsigned kind = 0; kind < 4; ++kind)
            steps[places][kind] = stepPlaces(static_cast<ScanPlaces>(places), (kind & 1) != 0, (kind & 2) != 0);
    return steps;
}();

// stepPlaces, looked up.
inline PlacesStep lookUpPlaces(ScanPlaces places, bool skipLine, bool abortLine) {
    return placesSteps[places][(skipLine ? 1u : 0u) | (abortLine ? 2u : 0u)];
}

}  // namespace talwnd
