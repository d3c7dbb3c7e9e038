#include "text/diagnostic.h"

#include <unistd.h>

#include <algorithm>

#include "text/full_write.h"

namespace talwnd {

bool writeDiagnostic(std::initializer_list<std::string_view> parts) {
    char line[diagnosticCapacity];
    std::size_t length = 0;
    const auto put = [&](std::string_view text) {
        // The line end always has its place.
        const std::size_t taken = std::min(text.size(), diagnosticCapacity - 1 - length);
        std::copy_n(text.data(), taken, line + length);
        length += taken;
    };
    put(diagnosticPrefix);
    for (const std::string_view part : parts) put(part);
    line[length++] = '\n';
    return writeAll(STDERR_FILENO, line, length);
}

std::size_t diagnosticRoomBeside(std::initializer_list<std::string_view> parts) {
    std::size_t used = diagnosticPrefix.size() + 1;
    for (const std::string_view part : parts) used += part.size();
    return used < diagnosticCapacity ? diagnosticCapacity - used : 0;
}

void holdNote(HeldNotes& notes, std::string_view message) {
    for (std::size_t i = 0; i < notes.count; ++i)
        if (notes.messages[i] == message) return;
    if (notes.count < notes.messages.size()) notes.messages[notes.count++] = message;
}

void writeHeldNotes(HeldNotes& notes) {
    for (std::size_t i = 0; i < notes.count; ++i) writeDiagnostic({notes.messages[i]});
    notes.count = 0;
}

}  // namespace talwnd
