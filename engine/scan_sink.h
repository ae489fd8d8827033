// What a scan of archives tells whoever runs it while it works. The scan
// itself neither draws nor reads keys: the search screen keeps the console
// live, a search without a console lets it pass.
#pragma once

class ScanSink {
public:
    virtual ~ScanSink() = default;
    // Between the read blocks of the archive that is taken next, and once
    // after an archive whose lines were compared. Called on the thread that
    // takes the scans, never on a helper's.
    virtual void progress() {}
};
