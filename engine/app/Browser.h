#pragma once
#include <string>

namespace engine {

// The page around the browser build: the data folder kept in the browser's storage, and a
// status object (window.lanternfall.status) that the page and its tests read. Outside a browser
// every call does nothing.
class Browser {
public:
    // Copies the data folder to the browser's storage soon (a burst of saves makes one copy);
    // installed as the file writer's observer by the browser build.
    static void PersistData();
    // Sets a number field of the status object.
    static void SetStatus(const char* field, double value);
    // Sets the status object's field to a JSON value given as text.
    static void SetStatusJson(const char* field, const std::string& json);
};

}  // namespace engine
