#pragma once
// The running totals of one run, with the precisions the report figures
// depend on: upload aborts and time are single precision, the download ones
// double.

#include <cmath>
#include <cstdint>

#include "base/whole_part.h"

namespace talwnd {

enum class Direction : std::uint8_t { upload, download };

struct UploadTotals {
    double transfers = 0;
    std::int32_t bytes = 0;
    float aborts = 0;
    double rateSum = 0;
    float minutes = 0;
    float seconds = 0;
};

struct DownloadTotals {
    double transfers = 0;
    std::int32_t bytes = 0;
    double aborts = 0;
    double rateSum = 0;
    double minutes = 0;
    double seconds = 0;
};

struct TransferTotals {
    UploadTotals uploads;
    DownloadTotals downloads;
    std::int32_t totalBytes = 0;
};

struct CompletedTransfer {
    std::int32_t bytes = 0;
    float minutes = 0;
    float seconds = 0;
    double rate = 0;
};

void resetTotals(TransferTotals& totals);
void countAbort(TransferTotals& totals, Direction direction);
void addCompletedTransfer(TransferTotals& totals, Direction direction, CompletedTransfer transfer);

// A whole number from +0 on (not -0, whose sums could keep its sign).
inline bool wholeFromZero(double value) { return !std::signbit(value) && value == truncated(value); }

// Completed transfers of one direction, one after another, whose minutes
// fields are whole numbers from 0 and whose seconds fields whole numbers
// from 0 to 60, with no negative zero: their count and sums.
struct WholeTimeRun {
    std::uint32_t transfers = 0;
    std::int64_t byteSum = 0;
    double minuteSum = 0;
    double secondSum = 0;
};

// Adds such a run, all but its rates, where none of the sums that adding its
// transfers one by one makes would round: then it is their sum. False, with
// nothing changed, where that cannot be told.
bool addWholeTimeRun(TransferTotals& totals, Direction direction, const WholeTimeRun& run);
// The rate of a completed transfer, added as addCompletedTransfer adds it.
void addTransferRate(TransferTotals& totals, Direction direction, double rate);

// The derived figures, computed anew at every call.
// rateSum / transfers, or 0 without transfers.
double averageRate(double rateSum, double transfers);
// The plain mean of two direction averages.
double combinedAverageOf(double uploadAverage, double downloadAverage);
double uploadAverageRate(const TransferTotals& totals);
double downloadAverageRate(const TransferTotals& totals);
double combinedTransfers(const TransferTotals& totals);
double combinedAborts(const TransferTotals& totals);
double combinedAverageRate(const TransferTotals& totals);

}  // namespace talwnd
