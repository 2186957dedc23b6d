/*
 * Delivers messages by type through one static table of listener lists. AddMsgListener returns the
 * id that RemoveMsgListener needs, and SendMessage calls the listeners registered for the type.
 */
#include "ui/MessageCenter.h"

#include <algorithm>

namespace Quorvel {

MessageCenter::ListenerId MessageCenter::AddMsgListener(const std::string& messageType,
                                                        DelMessageDelivery handler) {
    // Counting starts at 1 and runs across all types, so the default id 0 of an Entry belongs to
    // no added listener.
    const ListenerId id = ++nextId_;
    dicMessages[messageType].push_back({id, std::move(handler)});
    return id;
}

void MessageCenter::RemoveMsgListener(const std::string& messageType, ListenerId handler) {
    auto it = dicMessages.find(messageType);
    if (it == dicMessages.end()) return;
    auto& list = it->second;
    // The list stays in the table even when it becomes empty; sending to that type then calls
    // nobody.
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.id == handler; }),
        list.end());
}

void MessageCenter::RemoveAllMsgListener() {
    dicMessages.clear();
}

void MessageCenter::SendMessage(const std::string& messageType, const KeyValuesUpdate& kv) {
    auto it = dicMessages.find(messageType);
    if (it == dicMessages.end()) return;
    // A listener may add or remove listeners; the ones present when the message left are called.
    const std::vector<Entry> listeners = it->second;
    for (const Entry& e : listeners)
        if (e.call) e.call(kv);
}

}  // namespace Quorvel
