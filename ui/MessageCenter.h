#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvel {

// A key and a value sent between forms.
class KeyValuesUpdate {
public:
    KeyValuesUpdate(std::string key, std::any valueObj)
        : _Key(std::move(key)), _Values(std::move(valueObj)) {}
    const std::string& Key() const { return _Key; }
    const std::any& Values() const { return _Values; }

private:
    std::string _Key;
    std::any _Values;
};

// Key-value messages between forms by message type.
class MessageCenter {
public:
    using DelMessageDelivery = std::function<void(const KeyValuesUpdate&)>;
    // A listener's handle; removing by it stands in for removing the same delegate.
    using ListenerId = uint64_t;

    static ListenerId AddMsgListener(const std::string& messageType, DelMessageDelivery handler);
    static void RemoveMsgListener(const std::string& messageType, ListenerId handler);
    static void RemoveAllMsgListener();
    // Calls the listeners of the type in the order they were added.
    static void SendMessage(const std::string& messageType, const KeyValuesUpdate& kv);

    struct Entry {
        ListenerId id = 0;
        DelMessageDelivery call;
    };
    static inline std::unordered_map<std::string, std::vector<Entry>> dicMessages;

private:
    static inline ListenerId nextId_ = 0;
};

}  // namespace Quorvel
