#pragma once
#include "core/MonoSingleton.h"

namespace MyGame::Core {

// Counting wrapper of the engine's global generator. Its Init reseeds that generator with
// 12345, so every later draw by any part follows the same fixed sequence.
class MyRandom : public Common::MonoSingleton<MyRandom> {
public:
    // count = 0; seeds the engine's generator with 12345.
    void Init() override;
    // Integer in [0, maxvalue).
    int GetRandom_Int(int maxvalue);
    // Integer in [minvalue, maxvalue).
    int Range(int minvalue, int maxvalue);
    // Float in [0, maxvalue], both ends included.
    float GetRandom_Float(float maxvalue);
    // Float in [minvalue, maxvalue], both ends included.
    float GetRandom_Float(float minvalue, float maxvalue);
    // Counts a draw and logs it; the 35th draw also logs "bingo".
    void CountUp(float num);

    int count = 0;
};

}  // namespace MyGame::Core
