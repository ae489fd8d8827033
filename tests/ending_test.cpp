// std::terminate ends the program through the same undo as a fatal signal:
// what was registered is undone, one line says why, and the status is 2.
// Running out of memory is the cause it names.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>

#include "ending/ending.h"

namespace {

struct TerminateCase {
    const char* what;
    void (*cause)();
    const char* says;
};

TEST(EndingTest, TerminateUndoesAndSaysWhy) {
    const TerminateCase cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "ombrev: out of memory\n"},
        {"any other failure", [] { throw std::logic_error("x"); },
         "ombrev: internal error, the program cannot go on\n"},
    };
    for (const TerminateCase& c : cases) {
        char path[] = "/tmp/ombrev-ending-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(fd, STDERR_FILENO);
            install_ending_handlers();
            at_abnormal_end([] { static_cast<void>(write(STDERR_FILENO, "undone\n", 7)); });
            try {
                c.cause();
            } catch (...) {
                std::terminate();   // as an exception that nothing catches would
            }
            _exit(0);
        }
        close(fd);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        std::ifstream in(path);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        unlink(path);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.what;
        EXPECT_EQ(said, std::string("undone\n") + c.says) << c.what;
    }
}

}   // namespace
