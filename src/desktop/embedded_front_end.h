// The front end's built files, embedded by the build (see tools/embed_files.cpp).
#pragma once

#include "config/embedded_files.h"

namespace cobblestrand::desktop {

config::EmbeddedFiles embedded_front_end();

}  // namespace cobblestrand::desktop
