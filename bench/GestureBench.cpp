// The trick stroke recogniser in the frame that takes the finger's release:
// track per touch sample, and match of a 64-code stroke against 20 templates
// of 16 codes, beside a plain edit distance over the same strings with int
// cells (vs_plain: match's time over the plain one's, from this run). Our
// goal for match: under 0.1 ms, a fifth of a percent of a 48 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "game/Gesture.h"

namespace {

constexpr int TEMPLATES = 20;
constexpr int TEMPLATE_CODES = 16;
constexpr int STROKE_CODES = 64;

int codeAt(int t, int k) {
    return (t * 5 + k * 3 + k / 4) % 8;
}

JavaPtr<game::Gesture> recogniserWithStroke() {
    JavaPtr<game::Gesture> g = jnew<game::Gesture>(TEMPLATES);
    for (int t = 0; t < TEMPLATES; ++t) {
        JavaPtr<JArray<signed char>> codes(new JArray<signed char>(TEMPLATE_CODES));
        for (int k = 0; k < TEMPLATE_CODES; ++k) {
            (*codes)[k] = static_cast<signed char>(codeAt(t, k));
        }
        (*g->templates)[t] = codes;
    }
    return g;
}

void fillStroke(game::Gesture& g) {
    g.reset();
    for (int k = 0; k < STROKE_CODES; ++k) {
        (*g.codes)[k] = static_cast<signed char>(codeAt(TEMPLATES, k));
    }
    g.codeCount = STROKE_CODES;
}

// A textbook edit distance with the same step costs, int cells, no reuse.
int plainCost(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> cell((a.size() + 1) * (b.size() + 1));
    size_t w = a.size() + 1;
    for (size_t j = 0; j <= a.size(); ++j)
        cell[j] = static_cast<int>(j);
    for (size_t i = 0; i <= b.size(); ++i)
        cell[i * w] = static_cast<int>(i);
    for (size_t i = 1; i <= b.size(); ++i) {
        for (size_t j = 1; j <= a.size(); ++j) {
            int d = std::abs(a[j - 1] - b[i - 1]);
            int c = d > 4 ? 8 - d : d;
            cell[i * w + j] = c + std::min({cell[i * w + j - 1], cell[(i - 1) * w + j],
                                            cell[(i - 1) * w + j - 1]});
        }
    }
    return cell.back();
}

void BM_PlainEditDistance20x64(benchmark::State& state) {
    std::vector<int> stroke;
    for (int k = 0; k < STROKE_CODES; ++k)
        stroke.push_back(codeAt(TEMPLATES, k));
    std::vector<std::vector<int>> templates(TEMPLATES);
    for (int t = 0; t < TEMPLATES; ++t) {
        for (int k = 0; k < TEMPLATE_CODES; ++k)
            templates[t].push_back(codeAt(t, k));
    }
    for (auto _ : state) {
        int best = 1 << 30;
        for (const auto& t : templates)
            best = std::min(best, plainCost(stroke, t));
        benchmark::DoNotOptimize(best);
    }
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainEditDistance20x64);

void BM_Match20x64(benchmark::State& state) {
    JavaPtr<game::Gesture> g = recogniserWithStroke();
    for (auto _ : state) {
        fillStroke(*g);
        benchmark::DoNotOptimize(g->match());
    }
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Match20x64);

void BM_TrackPerSample(benchmark::State& state) {
    JavaPtr<game::Gesture> g = recogniserWithStroke();
    int k = 0;
    for (auto _ : state) {
        if ((k & 255) == 0) {
            g->start(0, 0);
        }
        g->track(k * 5 % 480, k * 3 % 320);
        ++k;
    }
}
BENCHMARK(BM_TrackPerSample);

}  // namespace
