// The file system interface of a build without util-linux's libraries (the
// arm64 build of the unit tests, whose cross tools have none): no folder
// lies on a file system with an identity, so records hold the folder alone
// and updates use it.
#include "platform/volume.h"

VolumeIdentity volume_of(const std::string&) { return {}; }

std::string folder_on_volume(const std::string&, const std::string&) { return ""; }
