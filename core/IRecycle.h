#pragma once
// Components of pooled objects: the object pool calls RecycleInit on every IRecycle of an
// object (and its children) when it hands the object out, and Recycled when it takes it back.
namespace KStore {

class IRecycle {
public:
    virtual ~IRecycle() = default;
    virtual void RecycleInit() = 0;
    virtual void Recycled() = 0;
};

}  // namespace KStore
