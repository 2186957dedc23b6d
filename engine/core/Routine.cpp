#include "engine/core/Routine.h"

namespace engine {

bool Routine::Resume() {
    if (Done()) return false;
    handle_.resume();
    if (auto error = std::exchange(handle_.promise().error, nullptr)) std::rethrow_exception(error);
    return !handle_.done();
}

}  // namespace engine
