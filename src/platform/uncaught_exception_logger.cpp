/*
 * Turns the exception that is ending the process into one line of text, which the terminate
 * handler writes to stderr and the system log before it aborts.
 */
#include "platform/uncaught_exception_logger.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <syslog.h>
#include <typeinfo>

namespace vantle::platform {

namespace {

std::string demangled(const char* name) {
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence free as the deleter. If it fails, the
    // mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? readable.get() : name;
}

[[noreturn]] void logAndAbort() {
    // Terminate can also be reached without an exception; the pointer is then null and the name
    // stays "unknown".
    const std::string line = uncaughtExceptionLine(std::current_exception());
    std::fprintf(stderr, "%s\n", line.c_str());
    syslog(LOG_USER | LOG_ERR, "%s", line.c_str());
    std::abort();
}

}  // namespace

std::string uncaughtExceptionLine(const std::exception_ptr& exception) {
    std::string name = "unknown";
    std::string reason;
    if (exception) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            name = demangled(typeid(e).name());
            reason = e.what();
        } catch (...) {
            // Reached for types not derived from std::exception: throw 42 gives the name int and
            // no reason.
            if (const std::type_info* type = abi::__cxa_current_exception_type()) name = demangled(type->name());
        }
    }
    return "Vantle uncaught: " + name + " " + reason;
}

void installUncaughtExceptionLogger() { std::set_terminate(logAndAbort); }

}  // namespace vantle::platform
