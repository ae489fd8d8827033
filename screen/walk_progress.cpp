/*
 * Reports a reading's progress as a percentage on the row `row_` once it has run past QUIET_TIME,
 * adding the Esc hint the first time; stopped() checks for Esc first and draws only while not
 * stopped.
 */
#include "screen/walk_progress.h"

#include <algorithm>

#include "screen/conio.h"
#include "text/messages.h"

namespace {

// A reading that takes longer than this shows its progress.
constexpr auto QUIET_TIME = std::chrono::milliseconds(300);
constexpr int PERCENT_COLUMN = 46;
constexpr int STOP_HINT_COLUMN = 56;

}   // namespace

bool WalkProgress::stopped(uint64_t done, uint64_t total) {
    // The short-circuit keeps stopped_ true once Esc is seen, with no further key checks.
    stopped_ = stopped_ || console_esc_typed();
    if (!stopped_) show(done, total);
    return stopped_;
}

void WalkProgress::show(uint64_t done, uint64_t total) {
    if (std::chrono::steady_clock::now() - start_ < QUIET_TIME) return;
    // A total of 0 counts as done, and done is clamped to total: 50 of 200 gives 25.
    const int percent = total == 0 ? 100 : static_cast<int>(std::min(done, total) * 100 / total);
    if (percent == shown_) return;
    // A negative shown_ means nothing is drawn yet, so first_shown_ and the hint run only once.
    if (shown_ < 0) {
        first_shown_();
        gotoxy(STOP_HINT_COLUMN, row_);
        cprintf("%s", STOP_WITH_ESC);
    }
    shown_ = percent;
    gotoxy(PERCENT_COLUMN, row_);
    cprintf("%3d %%", percent);
    console_idle();
}
