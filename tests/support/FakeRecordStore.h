#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/util/Value.h"
#include "services/save/RecordStore.h"
#include "services/save/WolpVO.h"

namespace testsupport {

// Header-only: the support library does not link the services.
//
// A record store in memory: `records` are what getLocalFile finds, a record held as null standing
// for one that exists but cannot be read; registrations are kept in order, and save() writes every
// registered value object's save object back into `records`; a record set aside is kept under its
// new name.
class FakeRecordStore : public services::RecordStore {
public:
    bool hasLocalFile(std::string_view name) override { return records.count(std::string(name)) == 1; }

    platform::Value getLocalFile(std::string_view name) override {
        reads.emplace_back(name);
        const auto found = records.find(std::string(name));
        return found == records.end() ? platform::Value::null() : found->second;
    }

    void addWolpVO(std::shared_ptr<services::WolpVO> vo, std::string_view name) override {
        for (auto& entry : registered) {
            if (entry.first == name) {
                entry.second = std::move(vo);
                return;
            }
        }
        registered.emplace_back(std::string(name), std::move(vo));
    }

    void setAside(std::string_view name, std::string_view suffix, const std::string&) override {
        const auto found = records.find(std::string(name));
        if (found == records.end()) return;
        records[std::string(name) + std::string(suffix)] = found->second;
        records.erase(found);
    }

    // The names registered, in order.
    std::vector<std::string> registeredNames() const {
        std::vector<std::string> names;
        for (const auto& entry : registered) names.push_back(entry.first);
        return names;
    }

    // The value object registered under the name, or null.
    std::shared_ptr<services::WolpVO> registeredVO(std::string_view name) const {
        for (const auto& entry : registered) {
            if (entry.first == name) return entry.second;
        }
        return nullptr;
    }

    void save() {
        for (const auto& [name, vo] : registered) records[name] = vo->getSaveObject();
    }

    std::map<std::string, platform::Value> records;
    std::vector<std::string> reads;
    std::vector<std::pair<std::string, std::shared_ptr<services::WolpVO>>> registered;
};

}  // namespace testsupport
