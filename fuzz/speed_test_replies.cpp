// What the speed test reads of the service's answers: a status line's code
// (or none), the transport's error text, the byte counts and the time, from
// the input's fields; each reading must give a finite figure or a message.
#include "support/fuzz_input.h"
#include "tools/speed_test_run.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

template <typename T>
T take(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    const std::size_t n = std::min(size, sizeof(T));
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

void check(const vantle::SpeedTestRun::Outcome& outcome) {
    if (const auto* figure = std::get_if<double>(&outcome)) {
        if (!std::isfinite(*figure) || *figure < 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantle::SpeedTestRun::Reply reply;
    const auto status = take<std::int32_t>(data, size);
    if (status >= 0) reply.httpStatus = status % 1000;
    reply.bytesReceived = take<std::uint32_t>(data, size);
    reply.bytesSent = take<std::uint32_t>(data, size);
    const double seconds = take<double>(data, size);
    reply.seconds = std::isfinite(seconds) ? std::abs(seconds) : 0;
    std::vector<double> samples;
    for (int i = take<std::uint8_t>(data, size) % 8; i > 0 && size >= 2; --i) {
        samples.push_back(take<std::uint16_t>(data, size) / 10.0);
    }
    reply.transportError = vantle::fuzz::text(data, size);
    check(vantle::SpeedTestRun::readDownload(reply));
    check(vantle::SpeedTestRun::readUpload(reply));
    vantle::SpeedTestRun::probeAnswered(reply);

    if (const auto latency = vantle::SpeedTestRun::latencyOf(samples)) {
        if (!std::isfinite(latency->pingMs) || !std::isfinite(latency->jitterMs) || latency->jitterMs < 0) std::abort();
    }
    return 0;
}
