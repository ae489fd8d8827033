// The search screen's side of the scan: its progress lets the console
// refresh itself.
#pragma once
#include "engine/scan_sink.h"

class SearchScreenSink : public ScanSink {
public:
    void progress() override;
};
