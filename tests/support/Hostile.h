#pragma once
// Damaged copies of a valid input, for tests that feed outside input to a loader: cut at
// many points, bytes flipped at seeded places, 32-bit fields overwritten with huge,
// negative and overflowing values, invalid UTF-8 spliced in, the input doubled; for JSON
// also every member replaced by a value of every other type and the whole nested deeply.
// Every set is the same on every run (fixed seeds, a generator whose output the standard
// fixes). `Feed` runs a loader over a set and checks what the project asks of every loader
// of outside input: no exception out of it, and a refusal is logged.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace hostile {

struct Mutant {
    std::string name;
    std::string bytes;
};

// Byte-level damage of any format.
inline std::vector<Mutant> ByteMutants(std::string_view sample, uint32_t seed = 1) {
    std::vector<Mutant> out;
    const size_t n = sample.size();
    out.push_back({"empty", ""});
    // Cuts: every one of the first 16 lengths, then 32 points spread over the rest.
    for (size_t cut = 1; cut < n && cut <= 16; ++cut) out.push_back({"cut at " + std::to_string(cut), std::string(sample.substr(0, cut))});
    for (size_t k = 1; k < 32 && n > 16; ++k) {
        size_t cut = 16 + (n - 16) * k / 32;
        out.push_back({"cut at " + std::to_string(cut), std::string(sample.substr(0, cut))});
    }
    if (n == 0) return out;
    std::mt19937 rng(seed);
    auto at = [&](size_t room) { return static_cast<size_t>(rng() % room); };
    for (int k = 0; k < 48; ++k) {
        std::string b(sample);
        const int flips = 1 + k % 4;
        std::string name = "flip";
        for (int f = 0; f < flips; ++f) {
            size_t p = at(n);
            b[p] = static_cast<char>(b[p] ^ (1u << (rng() % 8)));
            name += " " + std::to_string(p);
        }
        out.push_back({name, std::move(b)});
    }
    const uint32_t words[] = {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x40000000u, 0x00FFFFFFu};
    for (int k = 0; k < 24 && n >= 4; ++k) {
        std::string b(sample);
        size_t p = at(n - 3);
        uint32_t w = words[k % 5];
        std::memcpy(b.data() + p, &w, 4);
        out.push_back({"word " + std::to_string(w) + " at " + std::to_string(p), std::move(b)});
    }
    const std::string_view invalid[] = {"\xFF", "\xC3\x28", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80", "\xC0\xAF", std::string_view("\0", 1)};
    for (int k = 0; k < 12; ++k) {
        std::string b(sample);
        size_t p = at(n + 1);
        b.insert(p, invalid[k % 6]);
        out.push_back({"bad utf-8 at " + std::to_string(p), std::move(b)});
    }
    out.push_back({"doubled", std::string(sample) + std::string(sample)});
    out.push_back({"all 0xFF", std::string(n, '\xFF')});
    return out;
}

// Paths of every member and element (up to `most`), outermost first, as JSON pointers.
inline void CollectPaths(const nlohmann::ordered_json& v, const nlohmann::json::json_pointer& at,
                         std::vector<nlohmann::json::json_pointer>& out, size_t most) {
    if (out.size() >= most) return;
    if (v.is_object()) {
        for (const auto& [key, member] : v.items()) {
            out.push_back(at / key);
            CollectPaths(member, at / key, out, most);
        }
    } else if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) {
            out.push_back(at / i);
            CollectPaths(v[i], at / i, out, most);
        }
    }
}

// Arrays nested `depth` deep.
inline std::string Nested(int depth, std::string_view open = "[", std::string_view close = "]") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// Type and range damage of a JSON text: each member (of the first `most`) replaced by each
// value of the table, removed, and the whole text wrapped or nested deeply.
inline std::vector<Mutant> JsonMutants(std::string_view sample, size_t most = 200) {
    using OJ = nlohmann::ordered_json;
    const OJ doc = OJ::parse(sample);
    std::vector<nlohmann::json::json_pointer> paths;
    CollectPaths(doc, nlohmann::json::json_pointer(), paths, most);
    const std::pair<const char*, OJ> values[] = {
        {"null", nullptr},
        {"true", true},
        {"-1", -1},
        {"int max + 1", 2147483648LL},
        {"int min - 1", -2147483649LL},
        {"2^32 (0 in 32 bits)", 4294967296LL},
        {"u64 max", UINT64_MAX},
        {"1e308", 1e308},
        {"-0.5", -0.5},
        {"text", "x"},
        {"bad utf-8 text", OJ::binary_t{}},  // replaced below by a raw text
        {"empty array", OJ::array()},
        {"empty object", OJ::object()},
        {"long text", std::string(70000, 'a')},
        {"deep array", OJ::parse(Nested(40))},
    };
    std::vector<Mutant> out;
    for (const auto& path : paths) {
        for (const auto& [label, value] : values) {
            OJ copy = doc;
            if (std::string_view(label) == "bad utf-8 text") {
                copy[path] = "@@BAD@@";
                std::string text = copy.dump();
                size_t p = text.find("@@BAD@@");
                text.replace(p, 7, "\xFF\xFE\xC3\x28");
                out.push_back({path.to_string() + " = " + label, std::move(text)});
                continue;
            }
            copy[path] = value;
            out.push_back({path.to_string() + " = " + label, copy.dump()});
        }
        OJ removed = doc;
        removed[path.parent_pointer()].erase(removed[path.parent_pointer()].is_object()
                                                  ? removed[path.parent_pointer()].find(path.back())
                                                  : removed[path.parent_pointer()].begin() + std::stoi(path.back()));
        out.push_back({path.to_string() + " removed", removed.dump()});
    }
    for (const auto& [label, value] : values) {
        if (std::string_view(label) == "bad utf-8 text") continue;
        out.push_back({std::string("whole = ") + label, value.dump()});
    }
    out.push_back({"wrapped in an array", "[" + std::string(sample) + "]"});
    out.push_back({"nested 100000 deep", Nested(100000)});
    out.push_back({"objects nested 100000 deep", Nested(100000, "{\"a\":", "}")});
    out.push_back({"number 1e999", "1e999"});
    out.push_back({"unterminated", std::string(sample) + "{\"a\":"});
    return out;
}

// The first `head` mutants (the empty input and the shortest cuts) and every `step`-th of
// the rest, for loaders slow enough per input that the whole set would cost seconds.
inline std::vector<Mutant> Sampled(std::vector<Mutant> all, size_t head, size_t step) {
    std::vector<Mutant> out;
    for (size_t i = 0; i < all.size(); ++i)
        if (i < head || (i - head) % step == 0) out.push_back(std::move(all[i]));
    return out;
}

enum class Outcome { Refused, Accepted };

struct Tally {
    int refused = 0;
    int accepted = 0;
};

// Feeds every mutant to `load`; fails the test for an exception out of it and for a refusal
// that logged nothing at warning level or above.
inline Tally Feed(const std::vector<Mutant>& mutants, const std::function<Outcome(const std::string&)>& load) {
    Tally tally;
    engine::Log::SetConsoleEnabled(false);
    for (const Mutant& m : mutants) {
        SCOPED_TRACE(m.name);
        engine::LogCapture log;
        Outcome outcome = Outcome::Accepted;
        try {
            outcome = load(m.bytes);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "exception out of the loader: " << e.what();
            continue;
        } catch (...) {
            ADD_FAILURE() << "exception out of the loader";
            continue;
        }
        if (outcome == Outcome::Refused) {
            ++tally.refused;
            bool logged = false;
            for (const auto& e : log.Entries()) logged = logged || e.level != engine::LogLevel::Info;
            EXPECT_TRUE(logged) << "refused without a logged reason";
        } else {
            ++tally.accepted;
        }
    }
    engine::Log::SetConsoleEnabled(true);
    return tally;
}

inline Outcome RefusedIf(bool failed) { return failed ? Outcome::Refused : Outcome::Accepted; }

}  // namespace hostile
