// Tests that need a process of their own (Linux only: it forks).
#pragma once
#include <functional>
#include <string>

// Runs the flow in a child process and gives back the text it returns, for
// faults that a test may bring only on a process of its own (limits,
// privileges given up); the child must end normally.
std::string report_from_child(const std::function<std::string()>& flow);

// A figure of this process's memory that /proc/self/status gives in kB
// ("VmSize:", "VmHWM:", ...), in bytes; 0 when it is not there.
long long status_bytes(const std::string& field);
