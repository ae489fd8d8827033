/*
 * Holds the last search's media with hits, and counter, the index of the last one, which is -1
 * while there are none.
 */
#include "results/result_list.h"

std::vector<Elemento> list_res;
int counter = -1;
