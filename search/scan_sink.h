// What a scan of archives tells whoever runs it. The scan itself neither
// draws nor reads keys: the search screen shows these on the console, a
// search without a console may print them or let them pass.
#pragma once
#include <cstddef>

class ScanSink {
public:
    virtual ~ScanSink() = default;
    // Between the read blocks of the archive that is taken next, and once
    // after an archive whose lines were compared. Called on the thread that
    // takes the scans, never on a helper's.
    virtual void progress() {}
    // The archive at this index of the list could not be opened. Nothing
    // more is opened until this returns.
    virtual void unopened(size_t archive) { (void)archive; }
};
