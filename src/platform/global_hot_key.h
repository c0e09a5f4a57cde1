#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <optional>

namespace vantle::platform {

// One key combination grabbed on the X11 root window, so it reaches us while
// another program has the focus. Only that combination is grabbed (with the
// lock-key variants), never the whole keyboard. Without X11 (Wayland,
// offscreen) or when another program holds the combination, it stays inactive.
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum Modifier : std::uint16_t { Shift = 1 << 0, Control = 1 << 2, Alt = 1 << 3 };  // X11 Mod1 is Alt

    // `keysym` is the X11 keysym of an unshifted key, e.g. 0x6f for "o".
    GlobalHotKey(std::uint32_t keysym, std::uint16_t modifiers, QObject* parent = nullptr);
    ~GlobalHotKey() override;

    bool isActive() const { return m_keycode.has_value(); }
    void release();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void activated();

private:
    std::optional<std::uint8_t> m_keycode;
    std::uint16_t m_modifiers;
    std::uint32_t m_root = 0;
};

}  // namespace vantle::platform
