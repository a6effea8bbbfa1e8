#pragma once
// The default of a link between subsystems that nothing has connected yet. Called, it logs
// once, at warning level, "[links] <Struct>.<link> not connected: <what it was asked>" and
// answers as failure: false, 0 or empty for a result, and for a link that answers through a
// callback whatever `answer` does (a request that was never sent is not a success). The
// client's start-up replaces it with the real operation; `Unconnected` lists what is left.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace links {

// Logs the warning line of an unconnected link (the caller logs it once).
void ReportUnconnected(const std::string& name, const std::string& asked);

// What a call asked, for the warning line: texts, numbers and switches as they are; a
// callback or another value as nothing.
template <typename T>
std::string DescribeArg(const T& v) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) return v ? "true" : "false";
    else if constexpr (std::is_arithmetic_v<D>) return std::to_string(v);
    else if constexpr (std::is_convertible_v<const D&, std::string>) return std::string(v);
    else return {};
}

template <typename... A>
std::string DescribeArgs(const A&... a) {
    std::string out;
    auto add = [&out](std::string part) {
        if (part.empty()) return;
        out += (out.empty() ? "" : ", ") + part;
    };
    (add(DescribeArg(a)), ...);
    (void)add;
    return out.empty() ? "called" : out;
}

template <typename Sig>
class Unconnected;

template <typename R, typename... A>
class Unconnected<R(A...)> {
public:
    explicit Unconnected(std::string name, std::function<R(A...)> answer = nullptr)
        : name_(std::move(name)), answer_(std::move(answer)), logged_(std::make_shared<bool>(false)) {}

    R operator()(A... a) const {
        if (!*logged_) {
            *logged_ = true;
            ReportUnconnected(name_, DescribeArgs(a...));
        }
        if (answer_) return answer_(std::forward<A>(a)...);
        if constexpr (!std::is_void_v<R>) return R{};
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::function<R(A...)> answer_;
    std::shared_ptr<bool> logged_;  // shared by the copies of one link's default
};

// The unconnected default of a link named "<Struct>.<link>".
template <typename Sig>
std::function<Sig> Missing(std::string name, std::function<Sig> answer = nullptr) {
    return Unconnected<Sig>(std::move(name), std::move(answer));
}

// A link of the callback form answered with failure: the callback gets `failure`.
template <typename... CbArgs, typename... V>
std::function<void(std::function<void(CbArgs...)>)> MissingRequest(std::string name, V... failure) {
    return Unconnected<void(std::function<void(CbArgs...)>)>(
        std::move(name), [failure...](std::function<void(CbArgs...)> cb) {
            if (cb) cb(failure...);
        });
}

// The name of a link still at its unconnected default, or none.
template <typename Sig>
const std::string* UnconnectedName(const std::function<Sig>& f) {
    const auto* u = f.template target<Unconnected<Sig>>();
    return u ? &u->name() : nullptr;
}

// Appends the names of the given links that are still at their unconnected default.
template <typename... F>
void CollectUnconnected(std::vector<std::string>& out, const F&... f) {
    auto one = [&out](const auto& link) {
        if (const std::string* n = UnconnectedName(link)) out.push_back(*n);
    };
    (one(f), ...);
}

}  // namespace links
