#include "support/own_x_server.h"

#include "platform/process_runner.h"
#include "support/artifacts.h"
#include "support/event_loop.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vantle::test {

OwnXServer::OwnXServer(QSize size) {
    // The server writes its display number to standard output once it listens.
    // No reset when its last client leaves: a program connecting just then
    // (after xdpyinfo below, or a grab) would find no server.
    m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(size.width()).arg(size.height()),
                            "-nolisten", "tcp", "-noreset"});
    if (!m_server.waitForStarted(5000)) return;
    QByteArray number;
    const bool answers = spinUntil(
        [&] {
            number += m_server.readAllStandardOutput();
            if (!number.endsWith('\n')) return false;
            return platform::ProcessRunner::run("/usr/bin/xdpyinfo", {"-display", ":" + number.trimmed()}).succeeded();
        },
        20000);
    if (answers) m_display = ":" + QString::fromLatin1(number.trimmed());
}

OwnXServer::~OwnXServer() {
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) m_server.kill();
    m_server.waitForFinished(5000);
}

QImage OwnXServer::grab() const {
    if (m_display.isEmpty()) return {};
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(m_display.toLatin1().constData(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()) != 0) return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    const auto release = [](void* reply) { std::free(reply); };
    const std::unique_ptr<xcb_get_image_reply_t, decltype(release)> image(
        xcb_get_image_reply(connection.get(),
                            xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0U),
                            nullptr),
        release);
    // 24 bits deep: each pixel 32 bits, blue first, as Qt's RGB32 on this byte order.
    if (!image || image->depth != 24 ||
        xcb_get_image_data_length(image.get()) < screen->width_in_pixels * screen->height_in_pixels * 4)
        return {};
    return QImage(xcb_get_image_data(image.get()), screen->width_in_pixels, screen->height_in_pixels,
                  QImage::Format_RGB32)
        .copy();
}

QString OwnXServer::saveScreenshot(const QString& name) const {
    const QString path = artifactPath(name);
    return grab().save(path) ? path : QString();
}

}  // namespace vantle::test
