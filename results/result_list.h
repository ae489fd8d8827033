// The results of the last search.
#pragma once
#include <vector>

#include "results/elemento.h"

// The media with hits of the last search, in listing order; counter is the
// index of the last one, -1 while there is none.
extern std::vector<Elemento> list_res;
extern int counter;
