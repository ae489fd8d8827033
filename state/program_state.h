// What the program keeps from one screen to the next, owned by its main
// screen loop and handed to the screens that need it.
#pragma once
#include "archives/nuovo_archivio.h"
#include "results/result_list.h"

struct ProgramState {
    ResultList list_res;   // the last search's media with hits
    Creation creation;     // the archive creation's folders and choice
};
