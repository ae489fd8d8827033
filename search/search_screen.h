// The search screen and its cycles: the program's home screen.
#pragma once
#include "state/program_state.h"

// Runs search cycles over the state until the user leaves. Returns the exit
// status: 1 after Esc at the keyword prompt, 0 when the program ends after
// a search.
int ombrev_main(ProgramState& state);
