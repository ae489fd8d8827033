// The main menu's walk through the media: the catalogue's media in a list,
// then the chosen one's tree.
#pragma once

// Lists the media of the catalogue (the current folder's archives, in the
// search's order) and walks the one chosen with Enter; Esc on a medium's
// tree comes back to the list, Esc on the list ends the walk.
void browse_media();
