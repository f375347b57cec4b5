// Costs of the tween engine on the frame: stepping many running move tweens, and starting and
// finishing tweens and sequences over and over. Goal: 500 running tweens step in about 0.1 ms.
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "platform/tween/TweenEngine.h"
#include "platform/tween/Tweens.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace shoreline;

constexpr float kFrame = 1.f / 60.f;

std::vector<Transform*> MakeObjects(Engine& engine, int count, bool parented) {
    std::vector<Transform*> out;
    Transform* parent = parented ? &engine.CreateGameObject("stack").transform() : nullptr;
    for (int i = 0; i < count; ++i)
        out.push_back(&engine.CreateGameObject("item", parent).transform());
    return out;
}

// range(0): running tweens; range(1): 1 when the targets sit under a parent (world moves cost more).
void BM_StepRunningMoves(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    const auto objects = MakeObjects(engine, static_cast<int>(state.range(0)), state.range(1) != 0);
    for (size_t i = 0; i < objects.size(); ++i)
        Tweens::Move(objects[i], {1.f + i * 0.01f, 2.f, 3.f}, 0.5f + (i % 7) * 0.1f)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
    TweenEngine& tweens = TweenEngine::Get();
    Time::BeginFrame(kFrame);
    for (auto _ : state)
        tweens.Step(FramePhase::Tweens, kFrame);
    state.counters["tweens"] = static_cast<double>(Tweens::ActiveCount());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepRunningMoves)
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({2000, 0})
    ->Unit(benchmark::kMicrosecond);

// Start range(0) short tweens (a coin hop: three axis moves, one chained on completion) and a pop-in
// sequence, then frames until all are done: the churn of a busy cash counter.
void BM_StartFinishChurn(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    const auto coins = MakeObjects(engine, count, false);
    Transform* holder = MakeObjects(engine, 1, false)[0];
    TweenEngine& tweens = TweenEngine::Get();
    Time::BeginFrame(kFrame);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            Transform* coin = coins[i];
            Tweens::MoveX(coin, 2.f, 2 * kFrame).SetEase(Ease::InOutSine).SetId("CoinHop");
            Tweens::MoveZ(coin, 1.f, 2 * kFrame).SetEase(Ease::InOutSine);
            Tweens::MoveY(coin, 4.f, kFrame).OnComplete([coin] { Tweens::MoveY(coin, 0.f, kFrame); });
        }
        Tweens::Sequence()
            .Append(Tweens::Scale(holder, 1.2f, kFrame))
            .Append(Tweens::Scale(holder, 1.f, kFrame))
            .SetId("PopIn");
        for (int f = 0; f < 3; ++f)
            tweens.Step(FramePhase::Tweens, kFrame);
    }
    if (Tweens::ActiveCount() != 0) state.SkipWithError("tweens left running");
    state.SetItemsProcessed(state.iterations() * (count * 4 + 3));
}
BENCHMARK(BM_StartFinishChurn)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
