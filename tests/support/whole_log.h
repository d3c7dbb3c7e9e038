#pragma once
// "bimodem.log" in the current directory read from its start to its end on
// this thread, block by block through a buffer of a given size, as the run
// reads a log that gives no helper threads a chance.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "log/transfer_totals.h"

namespace talwnd::testing {

// The kept part of every line.
std::vector<std::string> splitWholeLog(std::size_t bufferSize);

// The scan into `totals`, which start at zero, with `refresh` called after
// every completed transfer; a failure is thrown.
void scanWholeLog(std::size_t bufferSize, TransferTotals& totals,
                  const std::function<void(const TransferTotals&)>& refresh);

}  // namespace talwnd::testing
