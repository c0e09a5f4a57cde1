#pragma once

#include "platform/proc_file.h"
#include "platform/smc_key_map.h"
#include "platform/smc_user_client.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace vantle::platform {

// The SMC of a Linux machine: the keys of SmcKeyMap, each value read from its
// sysfs file when asked for and presented in its key's data type.
class SysfsSmcUserClient : public SmcUserClient {
public:
    // None when the machine under `root` offers no sensor at all.
    static std::unique_ptr<SmcUserClient> open(const QString& root);
    explicit SysfsSmcUserClient(const std::vector<SmcKeyMap::Source>& sources);

    bool callStructMethod(std::uint32_t selector, const SMCKeyData& input, SMCKeyData& output) override;

    // A value in the data type's byte layout; false when the type cannot hold it.
    static bool encode(std::uint32_t dataType, double value, std::uint8_t* bytes, std::uint32_t& size);

private:
    struct Key {
        std::uint32_t code;
        std::uint32_t dataType;
        std::uint32_t dataSize;
        double divisor;
        ProcFile file;
    };
    std::optional<double> readValue(Key& key);

    std::vector<Key> m_keys;
    QHash<std::uint32_t, size_t> m_indexOf;
};

}  // namespace vantle::platform
