/*
 * Looks up the current engine's stream again on each call through Stream(), so a draw follows an
 * engine change and no stream pointer is kept between calls. Where asserts are compiled out, the
 * null checks turn a missing engine into a fallback value or a skipped seeding.
 */
#include "platform/scene/random.h"

#include <cassert>

#include "platform/scene/engine.h"

namespace plovane {

namespace {
RandomStream* Stream() {
    Engine* engine = Engine::CurrentOrNull();
    assert(engine && "random draw with no engine");
    return engine ? &engine->random() : nullptr;
}
}  // namespace

void Random::Seed(uint32_t seed) {
    if (RandomStream* s = Stream()) s->Seed(seed);
}

void Random::SeedFromClock() {
    if (RandomStream* s = Stream()) s->SeedFromClock();
}

uint32_t Random::NextUInt32() {
    RandomStream* s = Stream();
    return s ? s->NextUInt32() : 0;
}

int Random::Range(int minInclusive, int maxExclusive) {
    RandomStream* s = Stream();
    return s ? s->Range(minInclusive, maxExclusive) : minInclusive;
}

float Random::Range(float minInclusive, float maxInclusive) {
    RandomStream* s = Stream();
    return s ? s->Range(minInclusive, maxInclusive) : minInclusive;
}

}  // namespace plovane
