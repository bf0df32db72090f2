#include "cli/linereader.h"

#include <streambuf>

namespace relam::cli {

const char kStatementPrompt[] = "relam> ";
const char kContinuationPrompt[] = "  ...> ";

std::string continuationPrompt(const std::string& open) {
    if (open.empty()) return kContinuationPrompt;
    return "  " + open + "...> ";
}

std::optional<std::string> StreamLineReader::read(Prompt prompt) {
    if (prompts != nullptr && !midLine) {
        *prompts << promptText(prompt);
        prompts->flush();
    }
    std::string piece;
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr || !in.good()) return std::nullopt;
    // Byte by byte from the buffer, so that reading stops at the line end and a program that
    // feeds the shell through a pipe gets each answer before it writes the next statement.
    while (piece.size() < kPieceBytes) {
        const int c = buffer->sbumpc();
        if (c == std::streambuf::traits_type::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        piece.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    midLine = !piece.empty() && piece.back() != '\n' && in.good();
    if (piece.empty()) return std::nullopt;
    return piece;
}

}  // namespace relam::cli
