// The media host: sound and movies over GStreamer, above the engine's classes and reached only through the
// media seam (engine/media/media_services.h) that it installs at start-up. GStreamer is opened when the
// first sound or movie plays; without it, playing fails with an error naming what is missing.
#pragma once

struct ZVMediaServices;

void ZVMediaHostInstallSeams();
// The table it installs, for tests that put it in for a scope.
const ZVMediaServices &ZVMediaHostGetServices();
