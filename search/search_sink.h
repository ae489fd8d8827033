// The search screen's side of the scan: progress lets the console refresh
// itself, an archive that cannot be opened is reported at the cursor.
#pragma once
#include "search/scan_sink.h"

class SearchScreenSink : public ScanSink {
public:
    void progress() override;
    void unopened(size_t archive) override;
};
