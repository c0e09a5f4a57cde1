#pragma once

#include <exception>
#include <string>

namespace vantle::platform {

// Before the process ends on an exception nobody caught, one line
// "Vantle uncaught: <name> <reason>" goes to the system log and to stderr.
void installUncaughtExceptionLogger();

// The line for an exception (the reason is empty when it has none).
std::string uncaughtExceptionLine(const std::exception_ptr& exception);

}  // namespace vantle::platform
