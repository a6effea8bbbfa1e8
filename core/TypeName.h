#pragma once
// The class name of a type without namespace or template arguments ("KStore::Scheduler"
// gives "Scheduler"), for objects named after their type.
#include <string>
#include <typeinfo>

namespace KStore {

std::string ShortTypeName(const std::type_info& type);

template <typename T>
std::string ShortTypeName() {
    return ShortTypeName(typeid(T));
}

}  // namespace KStore
