/*
 * Passes saves and status values from the game to JavaScript hooks on the page's Module object,
 * skipping hooks the page does not define.
 */
#include "engine/app/Browser.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/core/Files.h"
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
namespace {

// Every save the game makes goes through the atomic writer: each one reaches the storage.
[[maybe_unused]] const bool kPersistsSaves = [] {
    // Set during static initialisation, so no start-up code has to call it.
    Files::SetWriteObserver([](const std::string&) { Browser::PersistData(); });
    return true;
}();

}  // namespace

void Browser::PersistData() {
    EM_ASM(if (Module.lfPersist) Module.lfPersist(););
}

void Browser::SetStatus(const char* field, double value) {
    EM_ASM(
        {
            if (Module.lfStatus) Module.lfStatus[UTF8ToString($0)] = $1;
        },
        field, value);
}

// JSON.parse throws on malformed text, so json must be valid. Both strings cross as addresses,
// hence UTF8ToString.
void Browser::SetStatusJson(const char* field, const std::string& json) {
    EM_ASM(
        {
            if (Module.lfStatus) Module.lfStatus[UTF8ToString($0)] = JSON.parse(UTF8ToString($1));
        },
        field, json.c_str());
}
#else
void Browser::PersistData() {}
void Browser::SetStatus(const char*, double) {}
void Browser::SetStatusJson(const char*, const std::string&) {}
#endif

}  // namespace engine
