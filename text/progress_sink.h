// What long work tells whoever runs it while it goes on: a step at a time,
// each step the work's own unit (a read block of an archive, a line of a
// capture). The work itself neither draws nor reads keys: its runner shows
// the progress, or lets it pass, and may ask the work to stop. Every kind
// of long work reports this way.
#pragma once

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // One step more is done. Called on the thread that does the work.
    virtual void progress() {}
    // Whether the runner asks the work to stop; asked after each step by
    // work that can stop (a capture, which then saves nothing).
    virtual bool stop_asked() { return false; }
};
