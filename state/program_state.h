// What the program keeps from one screen to the next, owned by its main
// screen loop and handed to the screens that need it.
#pragma once
#include <string>

#include "results/result_list.h"

struct ProgramState {
    ResultList list_res;         // the last search's media with hits
    std::string browser_start;   // where the creation's browser opens: the folder the
                                 // program was started from; empty (or gone) for the
                                 // current folder
};
