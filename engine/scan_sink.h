// What a scan of archives tells whoever runs it while it works, through the
// sink of all long work (text/progress_sink.h): a step between the read
// blocks of the archive that is taken next, and once after an archive whose
// lines were compared. Called on the thread that takes the scans, never on a
// helper's. The search screen keeps the console live, a search without a
// console lets it pass.
#pragma once
#include "text/progress_sink.h"

using ScanSink = ProgressSink;
