#include "engine/scan_ahead.h"

#include <system_error>
#include <utility>

#include "platform/signals.h"

namespace {

// Archives scanned ahead of the one the search takes, at most; fewer when
// each holds the text its follow-up made.
constexpr size_t AHEAD = 64;
constexpr size_t FOLLOWED_AHEAD = 32;

}   // namespace

ScanAhead::ScanAhead(std::vector<std::string> archives, const std::string& word, ScanSink& sink, WordSpelling spelling,
                     size_t placed, const ScanFollowUp* follow_up)
    : archives_(std::move(archives)),
      word_(word, spelling),
      sink_(sink),
      placed_(placed),
      follow_up_(follow_up),
      ahead_(follow_up ? FOLLOWED_AHEAD : AHEAD),
      done_(archives_.size()) {
    // The helper takes no signals (it starts with all of them blocked), so
    // Ctrl+C and the like are handled on the search's thread as before; only
    // a fault of its own reaches the handler that gives the terminal back.
    const SignalsHeld held;
    try {
        helper_ = std::thread(&ScanAhead::run, this);
    } catch (const std::system_error&) {
        // No thread to be had: the search's own thread scans every archive.
    }
}

ScanAhead::~ScanAhead() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (helper_.joinable()) helper_.join();
}

// Opens the next archive, under the lock so that archives are opened in
// order, and scans it without the lock, on the search's own thread or the
// helper's. False when there is nothing that may be opened now.
bool ScanAhead::work(std::unique_lock<std::mutex>& lock, bool own) {
    if (stop_ || held_ || next_open_ >= archives_.size() || next_open_ >= next_taken_ + ahead_) return false;
    const size_t index = next_open_++;
    ArchiveFile file(archives_[index]);
    if (!file.is_open()) {
        held_ = true;
        held_at_ = index;
        done_[index] = ScanDone{};
    } else {
        ScanSink* sink = own && index == next_taken_ ? &sink_ : nullptr;
        lock.unlock();
        const std::unique_ptr<FollowingScan> following = follow_up_ ? follow_up_->start(archives_[index]) : nullptr;
        ScanDone done{(own ? own_scanner_ : helper_scanner_).scan_placing(file, word_, sink, placed_, following.get()),
                      {}};
        if (following) done.followed = following->follow(done.scan);
        lock.lock();
        done_[index] = std::move(done);
    }
    changed_.notify_all();
    return true;
}

ScanDone ScanAhead::next() {
    go_on();
    ScanDone done = take();
    if (done.scan.compared && !done.scan.reported) sink_.progress();   // as after the blocks of a scan of its own
    return done;
}

ScanDone ScanAhead::take() {
    std::unique_lock lock(mutex_);
    const size_t index = next_taken_;
    while (!done_[index]) {
        if (!work(lock, true)) changed_.wait(lock);
    }
    ScanDone done = std::move(*done_[index]);
    done_[index].reset();
    ++next_taken_;
    changed_.notify_all();
    return done;
}

// An archive that could not be opened, once handed out, has been told by
// the time the next scan is asked for: the archives after it may be opened.
void ScanAhead::go_on() {
    {
        std::lock_guard lock(mutex_);
        if (!held_ || held_at_ >= next_taken_) return;
        held_ = false;
    }
    changed_.notify_all();
}

void ScanAhead::run() {
    std::unique_lock lock(mutex_);
    while (!stop_ && next_open_ < archives_.size()) {
        if (!work(lock, false)) changed_.wait(lock);
    }
}
