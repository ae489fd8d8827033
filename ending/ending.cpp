#include "ending/ending.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <new>

namespace {

// What the program leaves behind while it runs, undone on every abnormal end.
std::array<void (*)(), 8> undos{};

// Async-signal-safe.
void undo_everything() {
    for (void (*undo)() : undos) {
        if (undo) undo();
    }
}

void end_on_signal(int signal_number) { end_by_signal(signal_number); }

const char* fault_name(int signal_number) {
    for (const Fault& fault : faults()) {
        if (fault.signal_number == signal_number) return fault.name;
    }
    return "fatal signal";
}

// The program failed: the same, with a line on standard error.
void end_on_fault(int signal_number) {
    undo_everything();
    write_to_error("ombrev: ended by ");
    write_to_error(fault_name(signal_number));
    write_to_error("\n");
    die_by_signal(signal_number);
}

// Out of memory, or any other way to std::terminate, on whatever thread.
[[noreturn]] void end_on_terminate() {
    const char* what = "ombrev: internal error, the program cannot go on\n";
    if (std::current_exception()) {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            what = "ombrev: out of memory\n";
        } catch (...) {
        }
    }
    undo_everything();
    write_to_error(what);
    std::_Exit(2);
}

}   // namespace

void end_by_signal(int signal_number) {
    undo_everything();
    die_by_signal(signal_number);
}

void install_ending_handlers() {
    for (int signal_number : ending_signals()) {
        if (signal_left_at_default(signal_number)) on_signal(signal_number, end_on_signal);
    }
    for (const Fault& fault : faults()) on_signal(fault.signal_number, end_on_fault);
    std::set_terminate(end_on_terminate);
}

void at_abnormal_end(void (*undo)()) {
    for (auto& slot : undos) {
        if (!slot) {
            slot = undo;
            return;
        }
    }
}
