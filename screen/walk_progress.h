// A long reading's progress on one row of a screen, once it takes a while:
// what it is (drawn by whoever runs it), its percent and the key that stops
// it; and the keys typed meanwhile, kept for afterwards unless Esc stops it.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

class WalkProgress {
public:
    // `first_shown` draws the screen behind the progress and what is read,
    // on `row`, when the progress shows for the first time.
    WalkProgress(std::function<void()> first_shown, int row) : first_shown_(std::move(first_shown)), row_(row) {}

    // After each block read, `done` bytes of `total`; true once Esc was typed.
    bool stopped(uint64_t done, uint64_t total);

private:
    void show(uint64_t done, uint64_t total);

    std::function<void()> first_shown_;
    int row_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int shown_ = -1;
    bool stopped_ = false;
};
