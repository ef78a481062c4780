/*
 * Builds the sentence a user reads when one of the program's files cannot be read or written, with
 * the system's or the platform's reason lowered to fit after a colon.
 */
#include "quarn/services/file_fault.h"

#include <system_error>

#include "platform/ascii.h"

namespace {

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

std::string AsWords(std::string_view reason) {
    // Only a capital followed by a lower-case letter is lowered, so an all-capital first word is
    // kept.
    std::string words(reason);
    // "Permission denied" reads "permission denied" after a colon; "ODBC" and the like stay.
    if (words.size() > 1 && IsUpper(words[0]) && !IsUpper(words[1]))
        words[0] = platform::AsciiLower(words[0]);
    return words;
}

}  // namespace

std::string FileFaultText(std::string_view file, std::string_view path, std::string_view done,
                          std::string_view reason) {
    return "The " + std::string(file) + " " + std::string(path) + " could not be " +
           std::string(done) + ": " + std::string(reason) + ".";
}

std::string ReasonInWords(int cause) {
    // std::generic_category() gives the standard text for an errno value, e.g. EACCES gives
    // "Permission denied", which becomes "permission denied".
    return AsWords(std::generic_category().message(cause));
}

std::string ReasonOfPlatformError(int cause, std::string_view error) {
    // A cause of 0 means the platform call set no error number, so its own text is used.
    return cause != 0 ? ReasonInWords(cause) : AsWords(error);
}
