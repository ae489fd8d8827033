// "tree /f /a": the listing of the current folder's whole tree, files
// included, drawn with ASCII characters, in the form of the interpreter's
// command:
//
//   Elenco del percorso delle cartelle per il volume LABEL
//   Numero di serie del volume: 0E8D-35B5
//   .
//   |   a.txt
//   |
//   +---Foto
//   \---Musica
//           x.mp3
//
// Every line ends with CR LF and names are in code page 850. Hidden entries
// are left out; links to folders, and folders of other file systems, are
// listed but not entered; a folder that cannot be read has nothing under it.
// The walk holds a few descriptors whatever the depth and never recurses, so
// a tree of any depth is listed whole, even where its paths are longer than
// the system's path limit.
#pragma once
#include <iosfwd>
#include <string>

class ProgressSink;

// Writes the listing of the current folder, streaming it in large blocks,
// and tells `progress` of each line written; when `progress` asks it to
// stop, it ends with `out` failed, as on a full disk. The folder `left_out` (the
// program's private folder, shell/drive_c.h; empty for none) is not listed.
// Returns how many folders could not be read (each listed with nothing, or
// less than it holds, under it).
int tree_capture(std::ostream& out, const std::string& left_out, ProgressSink& progress);
