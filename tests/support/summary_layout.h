#pragma once
// The summary frame and the history block as the program lays them out,
// built row by row in code page 437, for comparing with what it writes.

#include <array>
#include <string>
#include <vector>

namespace talwnd::testing {

// The frame characters as code page 437 bytes.
namespace cp437 {
inline constexpr char topLeft = '\xC9';
inline constexpr char horizontal = '\xCD';
inline constexpr char topRight = '\xBB';
inline constexpr char vertical = '\xBA';
inline constexpr char teeRight = '\xCC';
inline constexpr char teeUp = '\xCA';
inline constexpr char teeLeft = '\xB9';
inline constexpr char thinTeeRight = '\xC7';
inline constexpr char thin = '\xC4';
inline constexpr char thinTeeLeft = '\xB6';
inline constexpr char bottomLeft = '\xC8';
inline constexpr char bottomRight = '\xBC';
}  // namespace cp437

// Today's local date as "MM-DD-YYYY".
std::string todaysDate();

// The nineteen rows of the empty screen frame, without line ends.
std::vector<std::string> frameRows(const std::string& date);

// The fourteen report texts of a history block, in the order uploads
// (transfers, bytes, aborts, average), downloads (same), combined (same),
// upload time, download time.
using ReportFigures = std::array<std::string, 14>;

// The sample log's (examples/bimodem.log) figures: 17 uploads, 20
// downloads; the download aborts are the two abort lines plus the transfer
// line that follows the upload abort across a "D" and a "C" line. The
// averages 1501.647…, 1582.96 and 1542.303… are cut, not rounded, to one
// decimal.
extern const ReportFigures sampleLogFigures;

// The nineteen lines of one history block, without line ends.
std::vector<std::string> historyRows(const std::string& date, const ReportFigures& figures);

// The rows joined, each followed by CR LF.
std::string crlfLines(const std::vector<std::string>& rows);

// The code page 437 text shown in UTF-8 (for terminal captures).
std::string toUtf8(const std::string& cp437Text);

}  // namespace talwnd::testing
