/*
 * Draws from the engine's shared generator, then counts and logs each draw through CountUp. Draws
 * made directly on the engine advance the same sequence without raising count.
 */
#include "core/MyRandom.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"

namespace MyGame::Core {

ENGINE_REGISTER_COMPONENT(MyRandom, "MyGame.Core.MyRandom");

void MyRandom::Init() {
    count = 0;
    engine::Random::InitState(12345);
}

int MyRandom::GetRandom_Int(int maxvalue) {
    const int v = engine::Random::Range(0, maxvalue);
    // The float is only for the log: integers beyond 2^24 may be rounded there, while the returned
    // value stays exact.
    CountUp(static_cast<float>(v));
    return v;
}

int MyRandom::Range(int minvalue, int maxvalue) {
    const int v = engine::Random::Range(minvalue, maxvalue);
    CountUp(static_cast<float>(v));
    return v;
}

float MyRandom::GetRandom_Float(float maxvalue) {
    const float v = engine::Random::Range(0.0f, maxvalue);
    CountUp(v);
    return v;
}

float MyRandom::GetRandom_Float(float minvalue, float maxvalue) {
    const float v = engine::Random::Range(minvalue, maxvalue);
    CountUp(v);
    return v;
}

void MyRandom::CountUp(float num) {
    const int old = count;
    count = old + 1;
    // old excludes the current draw, so 34 means the 35th since Init.
    if (old == 34) engine::Log::Info("bingo");
    // fmt prints the shortest form that reads back, without a point for whole values.
    engine::Log::Info("count:{}num:{}", count, num);
}

}  // namespace MyGame::Core
