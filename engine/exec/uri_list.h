// File lists as the desktop exchanges them: text/uri-list, one file URI a line.
#pragma once

#include <string>

// The paths of the list's file URIs, one a line; comments, other schemes, malformed escapes and paths
// with control characters are left out.
std::string ZVPathsOfURIList(const std::string &p_list);
// Paths, one a line, as file URIs with every character outside the unreserved ones escaped.
std::string ZVURIListOfPaths(const std::string &p_paths);
