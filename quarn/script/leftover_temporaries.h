#pragma once
// Clearing what replacements of killed quarn processes left below an HTML root: a kill -9 while a
// page is written leaves its temporary ".quarn-PID-N.tmp" (file_replacement.h), which nothing
// else would ever remove.

#include <string>

// Removes, in the directory `root` and every folder below it (links are not followed), each
// replacement temporary whose process has ended. One of a process still running stays, and so
// does one of this process while one of its replacements is open. Best effort: what cannot be
// read or removed stays.
void RemoveLeftoverTemporaries(const std::string& root);
