#pragma once
// What a user reads when one of quarn's own files cannot be written or read: which file, where,
// and why in plain words, e.g. "The settings file /opt/quarn/Quarn.ini could not be written:
// permission denied."

#include <string>
#include <string_view>

// `file` names the kind of file ("settings file"), `done` what failed ("written", "read").
std::string FileFaultText(std::string_view file, std::string_view path, std::string_view done,
                          std::string_view reason);
// The system's reason for the error number `cause`, as words within a sentence.
std::string ReasonInWords(int cause);
// Why a platform call failed, as words within a sentence: the system's reason for `cause`, or the
// call's own `error` text when it refused without one (`cause` 0).
std::string ReasonOfPlatformError(int cause, std::string_view error);
