// The externals host: installs the externals seam, through which stacks load the libraries their externals
// string names and offer them the messages they did not handle.
#pragma once

void ZVExternalsInstallSeams();
