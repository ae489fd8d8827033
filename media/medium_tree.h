// A medium's tree, walked offline from its archive one folder at a time.
#pragma once
#include <string>
#include <vector>

#include "engine/folder_index.h"
#include "engine/search_run.h"

// The medium's name as the screens show it: its archive's name (code page
// 850) without ".txt".
std::string medium_shown(const std::string& archive_shown);

// Shows the medium's folder `folder` (its names from the medium's top, in
// code page 850) with the cursor on its entry named `lit` (on the first
// when none is), read through `indexes` (made for code page 850); Enter
// enters a folder, Backspace goes to the folder above, Esc ends the walk.
void walk_medium(FolderIndexes& indexes, const ListedArchive& medium, std::vector<std::string> folder,
                 const std::string& lit);
