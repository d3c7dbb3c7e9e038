#pragma once
// The one form of every line the program writes to standard error:
// "talwnd: " and the message, then a line end.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace talwnd {

inline constexpr std::string_view diagnosticPrefix = "talwnd: ";
// Room for the longest line; a longer message is cut to fit.
inline constexpr std::size_t diagnosticCapacity = 256;

// Writes "talwnd: ", the parts one after another, and "\n" to standard
// error with one write; false where standard error refuses it. Allocates
// nothing, so that it serves when memory is exhausted; safe in a signal
// handler.
bool writeDiagnostic(std::initializer_list<std::string_view> parts);
// The bytes left on a line beside the prefix, `parts` and the line end,
// for a part that must be cut to fit rather than cut the others.
std::size_t diagnosticRoomBeside(std::initializer_list<std::string_view> parts);

// Messages held back from standard error while a display covers the
// terminal, each one once, in the order they first came. They are the
// program's own texts, which last for the whole run.
struct HeldNotes {
    std::array<std::string_view, 4> messages{};
    std::size_t count = 0;
};

void holdNote(HeldNotes& notes, std::string_view message);
// Writes each held message as a line of its own, and holds none any more.
void writeHeldNotes(HeldNotes& notes);

}  // namespace talwnd
