/*
 * Produces a gesture as a short list of direction codes, one byte each. The codes are either
 * written out in the entry or derived from a named polyline: readPolyline checks the points,
 * samplePolyline spreads samples along the lines, and codesOf reduces those to directions. Both
 * routes meet in validate before anything is written, so the helpers may pass on an empty list or
 * a bad code and leave the refusal to it.
 */
#include "kinds/GestureKind.h"

#include <cmath>
#include <cstdlib>

#include "packformat/GestureDirections.h"

namespace tools::respack {

using dir = packformat::GestureDirections;

namespace {

constexpr int DEFAULT_SPACING = 4;

std::vector<GestureKind::Point> readPolyline(const nlohmann::json& shape, const std::string& who) {
    if (!shape.is_array() || shape.size() < 2) {
        throw BuildError(who + ": a gesture shape is an array of at least two [x, y] points");
    }
    std::vector<GestureKind::Point> points;
    for (const nlohmann::json& p : shape) {
        // The bound also protects the integer arithmetic in samplePolyline. The longest segment is
        // about 28285 pixels, so at spacing 1 the largest product is 20000 * 28285, about 566
        // million, which fits 32 bits.
        if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() ||
            !p[1].is_number_integer() || std::abs(p[0].get<int64_t>()) > 10000 ||
            std::abs(p[1].get<int64_t>()) > 10000) {
            throw BuildError(who + ": point " + std::to_string(points.size()) +
                             " is not [x, y] with integers from -10000 to 10000");
        }
        points.emplace_back(p[0].get<int32_t>(), p[1].get<int32_t>());
    }
    return points;
}

std::vector<int> readCodes(const nlohmann::json& codes, const std::string& who) {
    if (!codes.is_array()) {
        throw BuildError(who + ": \"codes\" is an array of direction codes");
    }
    std::vector<int> out;
    for (const nlohmann::json& c : codes) {
        if (!c.is_number_integer()) {
            throw BuildError(who + ": \"codes\" holds a non-integer");
        }
        int64_t v = c.get<int64_t>();
        // Values far out of range become -1 before narrowing, since a 64-bit number could
        // otherwise shrink into a valid code. validate then refuses the -1 by its position.
        out.push_back(v < -1 || v > 99 ? -1 : static_cast<int>(v));
    }
    return out;
}

}  // namespace

bool GestureKind::serves(const std::string& typeWord) const {
    return typeWord == "gesture";
}

std::vector<GestureKind::Point> GestureKind::samplePolyline(const std::vector<Point>& polyline,
                                                            int spacing) {
    std::vector<Point> samples;
    if (polyline.empty()) {
        return samples;
    }
    samples.push_back(polyline.front());
    for (size_t s = 1; s < polyline.size(); ++s) {
        auto [ax, ay] = polyline[s - 1];
        auto [bx, by] = polyline[s];
        double length = std::hypot(double(bx - ax), double(by - ay));
        // Rounding up keeps the steps no longer than the spacing, and the minimum of 1 makes a
        // zero-length segment repeat its point. From (0, 0) to (10, 0) at spacing 4 there are 3
        // steps, with samples at x = 3, 6 and 10.
        int steps = std::max(1, static_cast<int>(std::ceil(length / spacing)));
        // Starting at 1 avoids repeating the corner shared with the previous segment; the last
        // step lands exactly on the end point.
        for (int k = 1; k <= steps; ++k) {
            samples.emplace_back(ax + (bx - ax) * k / steps, ay + (by - ay) * k / steps);
        }
    }
    return samples;
}

std::vector<int> GestureKind::codesOf(const std::vector<Point>& samples) {
    std::vector<int> codes;
    if (samples.empty()) {
        return codes;
    }
    // The recogniser's track, on the same grid and with the same steps.
    auto [x0, y0] = samples.front();
    int32_t remainderX = x0 % dir::GRID;
    int32_t remainderY = y0 % dir::GRID;
    int32_t lastGridX = x0 / dir::GRID;
    int32_t lastGridY = y0 / dir::GRID;
    int32_t sumX = 0;
    int32_t sumY = 0;
    int32_t count = 0;
    int32_t last = -1;
    // Stops at the code limit, so a longer shape is cut there rather than refused.
    for (size_t k = 1; k < samples.size() && codes.size() < size_t(dir::MAX_CODES); ++k) {
        int32_t gx = (samples[k].first + remainderX) / dir::GRID;
        int32_t gy = (samples[k].second + remainderY) / dir::GRID;
        // The grid reference moves only when a step ends, so the sums add up each sample's offset
        // from the step's start, not from the sample before.
        sumX += gx - lastGridX;
        sumY += gy - lastGridY;
        // Samples left over after the last full step give no code. A shape too short for one step
        // therefore ends with none, and validate refuses it.
        if (++count < dir::STEP_SAMPLES) {
            continue;
        }
        int32_t s = dir::stepSector(sumX, sumY);
        // Equal neighbours merge, but a direction may return later: steps 0, 0, 2, 0 give the
        // codes 0, 2, 0.
        if (s != last) {
            codes.push_back(s);
            last = s;
        }
        lastGridX = gx;
        lastGridY = gy;
        sumX = sumY = count = 0;
    }
    return codes;
}

void GestureKind::validate(const std::vector<int>& codes, const std::string& who) {
    if (codes.empty() || codes.size() > size_t(dir::MAX_CODES)) {
        throw BuildError(who + ": a gesture holds 1 to 64 codes, this one " +
                         std::to_string(codes.size()));
    }
    for (size_t k = 0; k < codes.size(); ++k) {
        if (codes[k] < 0 || codes[k] > 7) {
            throw BuildError(who + ": code " + std::to_string(k) + " is not a direction 0 to 7");
        }
    }
}

Encoded GestureKind::encode(const nlohmann::json& entry, const SourceContext& source,
                            const std::string& who) const {
    std::vector<int> codes;
    if (entry.contains("codes") == entry.contains("file")) {
        throw BuildError(who + ": a gesture takes exactly one of \"codes\" and \"file\"");
    }
    if (entry.contains("codes")) {
        codes = readCodes(entry.at("codes"), who);
    } else {
        if (!entry.contains("gesture") || !entry.at("gesture").is_string()) {
            throw BuildError(who + ": \"gesture\" names the shape in the file");
        }
        std::string name = entry.at("gesture").get<std::string>();
        std::vector<uint8_t> raw = source.readFile(entry.at("file").get<std::string>(), who);
        // With exceptions turned off, malformed JSON comes back as a discarded value, which the
        // next test turns into a BuildError.
        nlohmann::json shapes = nlohmann::json::parse(raw.begin(), raw.end(), nullptr, false);
        if (shapes.is_discarded() || !shapes.is_object()) {
            throw BuildError(who + ": the gesture file is not a JSON object");
        }
        if (!shapes.contains(name)) {
            throw BuildError(who + ": the gesture file has no shape \"" + name + "\"");
        }
        int spacing = entry.value("spacing", DEFAULT_SPACING);
        if (spacing < 1 || spacing > 64) {
            throw BuildError(who + ": \"spacing\" must be 1 to 64 pixels");
        }
        codes = codesOf(samplePolyline(
            readPolyline(shapes.at(name), who + " shape \"" + name + "\""), spacing));
    }
    // Must come before the writing below, which narrows each code to a byte unchecked.
    validate(codes, who);

    Encoded out;
    out.elementType = TYPE_BYTES;
    appendShort(out.header, static_cast<int>(codes.size()));
    appendShort(out.header, 1);
    for (int c : codes) {
        out.body.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

}  // namespace tools::respack
