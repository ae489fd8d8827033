// The catalogue shown as a read-only file system (Linux, libfuse3): each
// medium a folder named as --ls names it, its folders inside, its files as
// empty read-only files.
#pragma once
#include <cstdio>
#include <string>

// Mounts the catalogue (the current folder) on the folder `where` and
// serves it in the foreground until Ctrl+C, SIGTERM, SIGHUP or
// `fusermount3 -u`, then unmounts; any other signal or fault unmounts too
// before the program ends. Archives added, changed or removed show within
// a second. Returns 0 after a normal end, 2 when it cannot mount (FUSE
// missing, no permission, not a folder), told on err.
int command_mount(const std::string& where, FILE* err);
