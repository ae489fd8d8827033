// The results viewer: pages through the media of the last search.
#pragma once
#include "results/result_list.h"

// How the viewer ended; the values are the codes it answers with.
enum class ViewerEnd {
    empty = 0,         // there was nothing to show
    new_search = 13,   // Enter
    left = 27,         // Esc
};

// Shows list_res from its medium `last` (counter: the index of its last
// record); nothing when that is -1.
ViewerEnd visual_res(const ResultList& list_res, int last);
