/*
 * Stores the function that supplies the parent for singletons made on demand; without one the
 * parent is null.
 */
#include "core/MonoSingleton.h"

namespace Common {
namespace {
engine::Transform* (*parentProvider)() = nullptr;
}

engine::Transform* SingletonParent() { return parentProvider ? parentProvider() : nullptr; }

void SetSingletonParentProvider(engine::Transform* (*provider)()) { parentProvider = provider; }

}  // namespace Common
