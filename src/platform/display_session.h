#pragma once

#include <QString>

namespace vantle::platform {

// Why no display can be reached for the Qt platform this launch would use
// (QT_QPA_PLATFORM, or -platform and -display among the arguments); empty
// when one can, or when the platform needs none. Runs before the
// application object exists, whose own failure is an abort with advice
// about reinstalling.
QString whyNoDisplay(int argc, char** argv);

}  // namespace vantle::platform
