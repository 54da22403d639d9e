// gesturetune: chooses the twenty trick gesture templates on the recorded
// stroke corpus, all of them together, by a seeded annealing. It is run by
// scripts/tune-gestures --anneal, which codes every stroke as the window
// delivers it to game::Gesture and hands the codes over in a file:
//   stroke TRICK TIME_COLUMN RATE_COLUMN CODES   (one per stroke; CODES "-"
//                                                 when the stroke codes none)
//   shape TRICK CODES                            (each trick's hint shape)
//   start CODES CODES ...                        (the templates to start from)
// and prints the chosen templates, one line of comma-separated codes.
//
// A template is any run of up to six codes, a code written twice included
// (the match normalises by the longer length, so a repeat stretches a
// template over a longer stroke), that matches at least a fifth of its own
// trick's strokes. A stroke is matched as game::Gesture matches it: the
// lowest normalised cost in template order wins when it is at most 800 and
// more than 256 under the best cost before it. Every (trick, drawing time)
// and (trick, rate) cell short of 8 in 10, every trick taken for another
// more than CONFUSIONS_ALLOWED times and every hint shape not recognised as
// its own trick costs SHORT_WEIGHT a stroke; then recognitions count,
// confusions twice. The seeds anneal side by side on the cores, each from
// the start templates with a generator of its own; the best by shortfall,
// then by recognitions less twice the confusions, then the lowest seed, is
// printed, so a run with the same arguments prints the same templates.
//   gesturetune CODES_FILE [SEEDS] [STEPS]
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Codes = std::vector<int>;

constexpr int COLUMNS = 5;
constexpr int MAX_TEMPLATE_LENGTH = 6;
constexpr double LEAST_OWN_MATCHED = 0.2;
constexpr int CONFUSIONS_ALLOWED = 2;  // of a trick's 50 strokes: under 1 in 20
constexpr double SHORT_WEIGHT = 10;
constexpr double START_TEMPERATURE = 5;
constexpr double END_TEMPERATURE = 0.05;

struct Stroke {
    int trick = 0;
    int time = 0;
    int rate = 0;
    Codes codes;
};

struct Corpus {
    std::vector<Stroke> strokes;
    std::vector<Codes> shapes;
    std::vector<Codes> start;
};

// One candidate template and its normalised cost to every stroke and shape.
struct Candidate {
    Codes codes;
    std::vector<int> strokeCost;
    std::vector<int> shapeCost;
};

Codes parseCodes(const std::string& text) {
    Codes out;
    if (text == "-") {
        return out;
    }
    for (char c : text) {
        if (c < '0' || c > '7') {
            throw std::runtime_error("not a direction code: " + text);
        }
        out.push_back(c - '0');
    }
    return out;
}

Corpus readCorpus(const char* path) {
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error(std::string("cannot read ") + path);
    }
    Corpus corpus;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::string kind, text;
        in >> kind;
        if (kind == "stroke") {
            Stroke s;
            in >> s.trick >> s.time >> s.rate >> text;
            s.codes = parseCodes(text);
            corpus.strokes.push_back(s);
        } else if (kind == "shape") {
            int trick = 0;
            in >> trick >> text;
            corpus.shapes.push_back(parseCodes(text));
        } else if (kind == "start") {
            while (in >> text) {
                corpus.start.push_back(parseCodes(text));
            }
        }
    }
    if (corpus.start.empty() || corpus.shapes.size() != corpus.start.size()) {
        throw std::runtime_error("the codes file needs a start line and a shape a trick");
    }
    return corpus;
}

int angularDistance(int a, int b) {
    const int d = std::abs(a - b);
    return d > 4 ? 8 - d : d;
}

// game::Gesture's edit distance of angular costs, normalised by the lengths.
int normalisedCost(const Codes& stroke, const Codes& templ) {
    const int n = std::min<int>(stroke.size(), 64);
    const int m = std::min<int>(templ.size(), 64);
    if (n == 0) {
        return INT_MAX;
    }
    std::vector<int> above(n + 1), row(n + 1);
    for (int j = 0; j <= n; ++j) {
        above[j] = j;
    }
    for (int i = 1; i <= m; ++i) {
        row[0] = i;
        for (int j = 1; j <= n; ++j) {
            row[j] = std::min({row[j - 1], above[j], above[j - 1]}) +
                     angularDistance(stroke[j - 1], templ[i - 1]);
        }
        std::swap(above, row);
    }
    const int longer = std::max(n, m);
    const int shorter = std::min(n, m);
    return int(int64_t(above[n]) * ((longer * 1024) / shorter) / longer);
}

// Every run of 1 to MAX_TEMPLATE_LENGTH codes, in lexicographic order.
std::vector<Codes> allTemplates() {
    std::vector<Codes> out;
    Codes codes;
    auto grow = [&](auto& self) -> void {
        if (!codes.empty()) {
            out.push_back(codes);
        }
        if (codes.size() == MAX_TEMPLATE_LENGTH) {
            return;
        }
        for (int d = 0; d < 8; ++d) {
            codes.push_back(d);
            self(self);
            codes.pop_back();
        }
    };
    grow(grow);
    return out;
}

// Runs body(k) for k in [0, count) on every core.
template <typename Body>
void forEachOnCores(int count, Body body) {
    const int cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (int c = 0; c < cores; ++c) {
        threads.emplace_back([&, c] {
            for (int k = c; k < count; k += cores) {
                body(k);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
}

// Per trick: its start template first, then every template matching enough
// of its own strokes.
std::vector<std::vector<Candidate>> candidatePools(const Corpus& corpus) {
    const int tricks = int(corpus.start.size());
    auto costed = [&](const Codes& codes) {
        Candidate c{codes, {}, {}};
        for (const Stroke& s : corpus.strokes) {
            c.strokeCost.push_back(normalisedCost(s.codes, codes));
        }
        for (const Codes& shape : corpus.shapes) {
            c.shapeCost.push_back(normalisedCost(shape, codes));
        }
        return c;
    };
    std::vector<int> own(tricks, 0);
    for (const Stroke& s : corpus.strokes) {
        own[s.trick] += 1;
    }
    const std::vector<Codes> all = allTemplates();
    std::vector<std::vector<std::vector<Candidate>>> found(all.size());
    forEachOnCores(int(all.size()), [&](int k) {
        Candidate c = costed(all[k]);
        std::vector<int> matched(tricks, 0);
        for (size_t i = 0; i < corpus.strokes.size(); ++i) {
            matched[corpus.strokes[i].trick] += c.strokeCost[i] <= 800;
        }
        found[k].resize(tricks);
        for (int t = 0; t < tricks; ++t) {
            if (matched[t] >= LEAST_OWN_MATCHED * own[t] && all[k] != corpus.start[t]) {
                found[k][t].push_back(c);
            }
        }
    });
    std::vector<std::vector<Candidate>> pools(tricks);
    for (int t = 0; t < tricks; ++t) {
        pools[t].push_back(costed(corpus.start[t]));
        for (auto& perTemplate : found) {
            for (Candidate& c : perTemplate[t]) {
                pools[t].push_back(std::move(c));
            }
        }
    }
    return pools;
}

// The trick game::Gesture recognises from the costs in template order, or -1.
template <typename CostOf>
int recognised(int tricks, CostOf costOf) {
    int best = INT_MAX, runnerUp = INT_MAX, index = -1;
    for (int t = 0; t < tricks; ++t) {
        const int c = costOf(t);
        if (c < best) {
            runnerUp = best;
            best = c;
            index = t;
        }
    }
    return best <= 800 && int64_t(runnerUp) - best > 256 ? index : -1;
}

struct Outcome {
    int shortfall = 0;  // strokes missing from short cells, excess confusions, lost shapes
    int recognised = 0;
    int confused = 0;
    double score() const { return -SHORT_WEIGHT * shortfall + recognised - 2.0 * confused; }
    bool betterThan(const Outcome& o) const {
        if (shortfall != o.shortfall) {
            return shortfall < o.shortfall;
        }
        return recognised - 2 * confused > o.recognised - 2 * o.confused;
    }
};

class Evaluator {
  public:
    Evaluator(const Corpus& corpus, const std::vector<std::vector<Candidate>>& pools)
        : corpus_(corpus), pools_(pools), tricks_(int(pools.size())) {
        std::vector<int> byTime(tricks_ * COLUMNS, 0), byRate(tricks_ * COLUMNS, 0);
        for (const Stroke& s : corpus.strokes) {
            byTime[s.trick * COLUMNS + s.time] += 1;
            byRate[s.trick * COLUMNS + s.rate] += 1;
        }
        for (int k = 0; k < tricks_ * COLUMNS; ++k) {
            needByTime_.push_back((byTime[k] * 8 + 9) / 10);
            needByRate_.push_back((byRate[k] * 8 + 9) / 10);
        }
    }

    Outcome evaluate(const std::vector<int>& choice) const {
        std::vector<int> byTime(tricks_ * COLUMNS, 0), byRate(tricks_ * COLUMNS, 0);
        std::vector<int> confusedOf(tricks_, 0);
        Outcome out;
        for (size_t i = 0; i < corpus_.strokes.size(); ++i) {
            const Stroke& s = corpus_.strokes[i];
            if (s.codes.empty()) {
                continue;
            }
            const int got =
                recognised(tricks_, [&](int t) { return pools_[t][choice[t]].strokeCost[i]; });
            if (got == s.trick) {
                out.recognised += 1;
                byTime[s.trick * COLUMNS + s.time] += 1;
                byRate[s.trick * COLUMNS + s.rate] += 1;
            } else if (got >= 0) {
                out.confused += 1;
                confusedOf[s.trick] += 1;
            }
        }
        for (int k = 0; k < tricks_ * COLUMNS; ++k) {
            out.shortfall += std::max(0, needByTime_[k] - byTime[k]);
            out.shortfall += std::max(0, needByRate_[k] - byRate[k]);
        }
        for (int t = 0; t < tricks_; ++t) {
            out.shortfall += std::max(0, confusedOf[t] - CONFUSIONS_ALLOWED);
            const int shape =
                recognised(tricks_, [&](int u) { return pools_[u][choice[u]].shapeCost[t]; });
            out.shortfall += shape != t;
        }
        return out;
    }

  private:
    const Corpus& corpus_;
    const std::vector<std::vector<Candidate>>& pools_;
    int tricks_;
    std::vector<int> needByTime_, needByRate_;
};

struct Result {
    std::vector<int> choice;
    Outcome outcome;
};

Result anneal(const Evaluator& evaluator, const std::vector<std::vector<Candidate>>& pools,
              unsigned seed, long steps) {
    std::mt19937 rng(seed);
    const int tricks = int(pools.size());
    std::vector<int> choice(tricks, 0);
    Outcome current = evaluator.evaluate(choice);
    Result best{choice, current};
    for (long step = 0; step < steps; ++step) {
        const double temperature =
            START_TEMPERATURE * (1.0 - double(step) / steps) + END_TEMPERATURE;
        const int t = int(rng() % tricks);
        const int before = choice[t];
        choice[t] = int(rng() % pools[t].size());
        const Outcome trial = evaluator.evaluate(choice);
        const double gain = trial.score() - current.score();
        const double draw = double(rng() % 100000) / 100000.0;
        if (gain >= 0 || std::exp(gain / temperature) > draw) {
            current = trial;
            if (trial.betterThan(best.outcome)) {
                best = {choice, trial};
            }
        } else {
            choice[t] = before;
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gesturetune CODES_FILE [SEEDS] [STEPS]\n");
        return 2;
    }
    try {
        const Corpus corpus = readCorpus(argv[1]);
        const int seeds = argc > 2 ? std::atoi(argv[2]) : 8;
        const long steps = argc > 3 ? std::atol(argv[3]) : 3000000;
        const std::vector<std::vector<Candidate>> pools = candidatePools(corpus);
        const Evaluator evaluator(corpus, pools);
        std::vector<Result> results(seeds);
        forEachOnCores(seeds, [&](int k) { results[k] = anneal(evaluator, pools, k + 1, steps); });
        const Result* best = &results[0];
        for (const Result& r : results) {
            if (r.outcome.betterThan(best->outcome)) {
                best = &r;
            }
        }
        std::fprintf(stderr, "shortfall %d, recognised %d, taken for another %d\n",
                     best->outcome.shortfall, best->outcome.recognised, best->outcome.confused);
        for (size_t t = 0; t < pools.size(); ++t) {
            std::string codes;
            for (int c : pools[t][best->choice[t]].codes) {
                codes += char('0' + c);
            }
            std::printf("%s%s", t ? ", " : "", codes.c_str());
        }
        std::printf("\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gesturetune: %s\n", e.what());
        return 1;
    }
}
