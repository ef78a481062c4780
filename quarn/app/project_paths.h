#pragma once
// Where the active project's files are, as full paths, so that no job needs to change the
// current directory.

#include <string>
#include <string_view>

// The process's current directory, or "" when it cannot be read.
std::string CurrentDirectory();

// g_szProjectDir, or "." while it is not set.
std::string ProjectDirectory();

// ProjectDirectory() + "/" + name.
std::string ProjectFile(std::string_view name);

// Makes the project directory `dir` the current directory: 1, or 0 with `error` naming it and
// the system's reason ("Unable to enter the project directory DIR: No such file or directory").
int EnterProjectDirectory(const std::string& dir, std::string& error);

// True when `path` is a directory this process can open.
bool IsOpenableDirectory(const std::string& path);

// Puts the empty "Script1.scp" that a new project starts with (and Publish runs) into
// `projectDir`; one that is there already is kept.
void MakeFirstScript(const std::string& projectDir);
