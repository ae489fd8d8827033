// The search screen and its cycles: the program's home screen.
#pragma once
#include "state/program_state.h"

class Shell;

// Runs search cycles over the state until the user leaves, carrying out its
// commands (the listings, the capture) with `shell`. Returns the exit
// status: 1 after Esc at the keyword prompt, 0 when the program ends after
// a search.
int ombrev_main(ProgramState& state, const Shell& shell);
