/*
 * Lets a test run code in a forked child and get its text back through a pipe, and reads a memory
 * figure of this process from /proc/self/status.
 */
#include "tests/child_report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

std::string report_from_child(const std::function<std::string()>& flow) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const std::string text = flow();
        // The child exits 0 only when the whole text went out in one write.
        _exit(write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 3);
    }
    // Closing the write end here lets read see end of file once the child exits.
    close(channel[1]);
    std::string text;
    char block[4096];
    for (ssize_t got; (got = read(channel[0], block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not end normally";
    return text;
}

long long status_bytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // For example, a line "VmHWM:  2048 kB" gives 2097152.
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(field.size())) * 1024;
    }
    return 0;
}
