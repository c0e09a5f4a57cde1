#pragma once

namespace vantle::platform {

// SIGINT, SIGTERM and SIGHUP quit the application through its event loop, so
// everything that saves at quit still saves, whatever dialog is open. SIGINT
// and SIGHUP stay ignored when they were ignored at start, as under nohup.
void quitOnTerminationSignals();

}  // namespace vantle::platform
