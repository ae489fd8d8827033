// The main menu's update of the catalogue: every medium with a record whose
// medium is connected now captured again, one line per medium.
#pragma once

class Shell;

// Updates the media of the catalogue (the current folder) in their names'
// order, with `shell` carrying out the captures: each line shows a
// medium's progress while it is captured, then the entries added and
// removed, that it is not connected, or why it failed. At the end the page
// keys turn the pages and any other key ends the screen; Esc ends it at
// any moment, a capture under way abandoned and its archive left as it was.
void update_connected_media(const Shell& shell);
