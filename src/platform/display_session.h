#pragma once

#include <QString>

namespace vantle::platform {

// Why no display can be reached for the Qt platform this launch would use
// (QT_QPA_PLATFORM, or -platform and -display among the arguments), naming
// for each platform tried what is missing where the environment names it: an
// X display that does not answer, a Wayland compositor whose socket is absent
// or answers nobody. Empty when one can be reached, or when the platform needs
// none. Runs before the application object exists, whose own failure is an
// abort with advice about reinstalling.
QString whyNoDisplay(int argc, char** argv);

}  // namespace vantle::platform
