#include "text/document_display.h"

namespace talwnd {
namespace {

void nothing(TextConsole&) {}
bool never(const TextConsole&) { return false; }

void closeDocument(TextConsole& console) { giveSignalsBack(displayState<DocumentDisplay>(console.display).signals); }

// Standard error is not the document: the message goes out now.
int documentRefusal(const TextConsole& console) {
    return displayState<DocumentDisplay>(console.display).output.refusal;
}

const DisplayOperations documentOperations{
    .text = modelText,
    .lineEnd = modelLineEnd,
    .cleared = nothing,
    .update = nothing,
    .close = closeDocument,
    .keyWaitPossible = never,
    .awaitKey = nothing,
    .continueBelow = nothing,
    .refusal = documentRefusal,
    .note = noteAtOnce,
    .redrawAll = nothing,
};

}  // namespace

void writeDocument(TextConsole& console, std::string_view bytes) {
    writeToOutput(displayState<DocumentDisplay>(console.display).output, bytes.data(), bytes.size());
}

void openDocumentDisplay(TextConsole& console, DocumentDisplay& document, int outputFd) {
    openOutput(document.output, outputFd);
    takeDisplaySignals(document.signals, std::nullopt);
    console.display = {&documentOperations, &document};
}

}  // namespace talwnd
