#pragma once
// The process priority of the settings key priority, as nice values: Linux keeps one per
// thread, and a thread starts with its creator's, so the main thread sets it before it starts
// the others (the idle threads then lower their own).

#include <optional>
#include <string>

// The nice value for a value of the key priority, for a program started at `startNice`: 0 high
// (-10, never less than it started with), 1 normal (the nice value it started with: a niced
// shell, a cron job or a service's Nice= stays in force), 2 idle (19); none for any other
// value, which leaves the priority as it is.
std::optional<int> NiceForPriorityClass(int priorityClass, int startNice);

// The nice value of the idle priority that the task thread and the scheduler run at.
inline constexpr int kIdleNice = 19;

// The nice value the main thread had when the program started, read on the first call (which
// the main thread makes before it changes its own).
int StartNice();

// Sets the calling thread's nice value (Linux keeps one per thread). 0 with the system's reason
// in `reason` when it refuses.
int SetThreadNice(int nice, std::string* reason);

// Sets the calling thread's nice value for a value of the key priority (any other value changes
// nothing, nor does a value the thread has already). Returns 0 with `message` when the system
// refuses it (a lower nice value needs a privilege); the priority then stays.
int SetProcessPriorityClass(int priorityClass, std::string* message);

// Sets the calling thread's nice value from the global key priority. Returns 0 with `message`
// when the system refuses it; the priority then stays.
int SetProcessPriorityFromSettings(std::string* message);

// Says a refused priority (`message`) where it does not mix with a job's status lines: on
// standard error and, when logging is on (logen), in the event log.
void ReportPriorityRefusal(const std::string& message);
