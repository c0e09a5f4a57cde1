#pragma once

namespace vantle::platform {

// SIGINT, SIGTERM and SIGHUP quit the application through its event loop, so
// everything that saves at quit still saves.
void quitOnTerminationSignals();

}  // namespace vantle::platform
