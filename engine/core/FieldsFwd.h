#pragma once
// The light face of reflection for headers: a type declares its field list with
//     static void Reflect(engine::Fields<T>& f);
// and defines it in its source file, which includes engine/core/Reflection.h. Enumerations are
// named with ENGINE_ENUM here too; neither pulls in the JSON library.
#include "engine/core/EnumInfo.h"

namespace engine {

template <class T>
class Fields;
// Specialised by asset types so that std::shared_ptr<T> fields load the asset a path names.
template <class T>
struct AssetLoader;

}  // namespace engine
