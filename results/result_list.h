// The results of the last search.
#pragma once
#include <vector>

#include "results/elemento.h"

// The media with hits of the last search, in listing order (list_res).
using ResultList = std::vector<Elemento>;

// The index of the last medium (counter), -1 while there is none.
inline int last_index(const ResultList& list_res) { return static_cast<int>(list_res.size()) - 1; }
