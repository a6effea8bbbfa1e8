#pragma once
// The message of a caught failure, for log lines.
#include <exception>
#include <string>

namespace KStore {

inline std::string ExceptionText(const std::exception_ptr& ex) {
    try {
        if (ex) std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
    return "";
}

}  // namespace KStore
